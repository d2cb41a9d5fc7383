/*
 * Files the joinable rooms in buckets sorted by age and picks one of them for a random join.
 * Refresh files or unfiles a room by its present state; Find narrows the search to the smallest
 * bucket among the request's criteria, then picks from it by mode. The buckets hold plain pointers
 * to rooms the lobby owns, so a room leaves them before it is destroyed.
 */
#include "server/Lobby.h"

#include <algorithm>

#include "protocol/WireStream.h"

namespace vh::server {

using protocol::MatchmakingMode;

namespace {

bool Older(const Room* a, const Room* b) { return a->Sequence() < b->Sequence(); }

// Filing a room that is already there changes nothing, so Refresh may be called at any time.
void Insert(std::vector<Room*>& bucket, Room* room) {
    auto at = std::lower_bound(bucket.begin(), bucket.end(), room, Older);
    if (at == bucket.end() || *at != room) bucket.insert(at, room);
}

void Erase(std::vector<Room*>& bucket, const Room* room) {
    auto at = std::lower_bound(bucket.begin(), bucket.end(), room, Older);
    if (at != bucket.end() && *at == room) bucket.erase(at);
}

}  // namespace

std::string Lobby::PropertyKey(const protocol::Property& property) {
    // The key, then the value as it travels (its kind byte first), so that kinds never collide.
    std::vector<uint8_t> bytes(property.key.begin(), property.key.end());
    // Marks where the key ends, so that its last characters cannot pass for the first bytes of a
    // value.
    bytes.push_back(0);
    protocol::Value value = property.value;
    protocol::WireStream(bytes).Any(value);
    return std::string(bytes.begin(), bytes.end());
}

// The length 5 is needed because the literal starts with a zero byte, at which a plain C string
// would end.
std::string Lobby::SizeKey(int maxPlayers) { return std::string("\0size", 5) + std::to_string(maxPlayers); }

// Size and lobby properties are set when a room is built and stay as they are, so Unfile finds the
// same keys that File used.
std::vector<std::string> Lobby::KeysOf(const Room& room) const {
    std::vector<std::string> keys{SizeKey(room.MaxPlayers())};
    for (const protocol::Property& property : room.LobbyProperties()) keys.push_back(PropertyKey(property));
    return keys;
}

Room* Lobby::Find(const protocol::JoinRandomRoom& request, std::mt19937& random) {
    // The candidates: the smallest bucket among the request's criteria.
    const Bucket* candidates = &joinable;
    size_t criteria = request.expected.size() + (request.maxPlayers != 0 ? 1 : 0);
    auto narrow = [&](const std::string& key) {
        auto it = buckets.find(key);
        // Empty buckets are erased, so a missing one means that no joinable room meets this
        // criterion and the search can end.
        if (it == buckets.end()) return false;
        // With 40 rooms of the wanted size and 3 with the wanted map, only those 3 are looked at.
        if (candidates == &joinable || it->second.size() < candidates->size()) candidates = &it->second;
        return true;
    };
    if (request.maxPlayers != 0 && !narrow(SizeKey(request.maxPlayers))) return nullptr;
    for (const protocol::Property& expected : request.expected)
        if (!narrow(PropertyKey(expected))) return nullptr;
    const Bucket& bucket = *candidates;
    // The random pick below subtracts one from the size, which needs at least one room.
    if (bucket.empty()) return nullptr;
    // With one criterion or none, every candidate matches.
    bool allMatch = criteria <= 1;
    auto matches = [&](Room* room) { return allMatch || room->Matches(request); };

    switch (request.mode) {
        case MatchmakingMode::Fill: {
            auto it = std::find_if(bucket.begin(), bucket.end(), matches);
            return it == bucket.end() ? nullptr : *it;
        }
        case MatchmakingMode::Serial: {
            // The first room after the one handed out last, wrapping around to the oldest.
            auto after = std::upper_bound(bucket.begin(), bucket.end(), lastSerial,
                                          [](uint64_t sequence, const Room* room) { return sequence < room->Sequence(); });
            // With rooms 2, 5 and 9 and lastSerial 5, the search tries 9, then 2 and 5. A number
            // is kept rather than a pointer, so this works even when room 5 is gone.
            auto it = std::find_if(after, bucket.end(), matches);
            if (it == bucket.end()) {
                it = std::find_if(bucket.begin(), after, matches);
                if (it == after) return nullptr;
            }
            lastSerial = (*it)->Sequence();
            return *it;
        }
        case MatchmakingMode::Random: {
            if (allMatch) return bucket[std::uniform_int_distribution<size_t>(0, bucket.size() - 1)(random)];
            std::vector<Room*> matching;
            std::copy_if(bucket.begin(), bucket.end(), std::back_inserter(matching), matches);
            if (matching.empty()) return nullptr;
            return matching[std::uniform_int_distribution<size_t>(0, matching.size() - 1)(random)];
        }
    }
    return nullptr;
}

Room& Lobby::Add(std::unique_ptr<Room> room) {
    rooms.push_back(std::move(room));
    Room& added = *rooms.back();
    Refresh(added);
    return added;
}

void Lobby::Remove(const Room& room) {
    // Must come first: the room's sequence and properties are read to find its buckets.
    Unfile(room);
    std::erase_if(rooms, [&](const std::unique_ptr<Room>& r) { return r.get() == &room; });
}

void Lobby::Refresh(Room& room) {
    if (room.Joinable())
        File(room);
    else
        Unfile(room);
}

void Lobby::File(Room& room) {
    Insert(joinable, &room);
    for (const std::string& key : KeysOf(room)) Insert(buckets[key], &room);
}

void Lobby::Unfile(const Room& room) {
    Erase(joinable, &room);
    for (const std::string& key : KeysOf(room)) {
        auto it = buckets.find(key);
        if (it == buckets.end()) continue;
        Erase(it->second, &room);
        if (it->second.empty()) buckets.erase(it);
    }
}

}  // namespace vh::server
