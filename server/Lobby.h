#pragma once
// The rooms of one game version, oldest first, and the choice of a room for a random join.
// The joinable rooms are indexed by each matchmaking property and by size, so that a join
// looks only at the rooms of its rarest criterion, not at every room.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Room.h"

namespace vh::server {

class Lobby {
public:
    // A matching room chosen by the request's mode, or nullptr when none matches.
    Room* Find(const protocol::JoinRandomRoom& request, std::mt19937& random);
    Room& Add(std::unique_ptr<Room> room);
    void Remove(const Room& room);
    // Files the room again after a change that may make it joinable or not (a player came or
    // went, the room was opened or closed).
    void Refresh(Room& room);
    bool Empty() const { return rooms.empty(); }

private:
    using Bucket = std::vector<Room*>;  // ascending Sequence()

    static std::string PropertyKey(const protocol::Property& property);
    static std::string SizeKey(int maxPlayers);
    std::vector<std::string> KeysOf(const Room& room) const;
    void File(Room& room);
    void Unfile(const Room& room);

    std::vector<std::unique_ptr<Room>> rooms;  // ascending Sequence()
    Bucket joinable;                           // every joinable room
    std::unordered_map<std::string, Bucket> buckets;  // joinable rooms by property and by size
    uint64_t lastSerial = 0;                   // the room the last serial join was handed
};

}  // namespace vh::server
