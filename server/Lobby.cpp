#include "server/Lobby.h"

#include <algorithm>

namespace vh::server {

using protocol::MatchmakingMode;

Room* Lobby::Find(const protocol::JoinRandomRoom& request, std::mt19937& random) {
    std::vector<Room*> matching;
    for (auto& room : rooms)
        if (room->Matches(request)) matching.push_back(room.get());
    if (matching.empty()) return nullptr;
    switch (request.mode) {
        case MatchmakingMode::Fill:
            return matching.front();
        case MatchmakingMode::Serial: {
            // The first room after the one handed out last, wrapping around to the oldest.
            auto next = std::find_if(matching.begin(), matching.end(),
                                     [&](Room* room) { return room->Sequence() > lastSerial; });
            Room* room = next != matching.end() ? *next : matching.front();
            lastSerial = room->Sequence();
            return room;
        }
        case MatchmakingMode::Random:
            return matching[std::uniform_int_distribution<size_t>(0, matching.size() - 1)(random)];
    }
    return nullptr;
}

Room& Lobby::Add(std::unique_ptr<Room> room) {
    rooms.push_back(std::move(room));
    return *rooms.back();
}

void Lobby::Remove(const Room& room) {
    std::erase_if(rooms, [&](const std::unique_ptr<Room>& r) { return r.get() == &room; });
}

}  // namespace vh::server
