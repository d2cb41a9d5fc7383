#pragma once
// The rooms of one game version, oldest first, and the choice of a room for a random join.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "server/Room.h"

namespace vh::server {

class Lobby {
public:
    // A matching room chosen by the request's mode, or nullptr when none matches.
    Room* Find(const protocol::JoinRandomRoom& request, std::mt19937& random);
    Room& Add(std::unique_ptr<Room> room);
    void Remove(const Room& room);
    bool Empty() const { return rooms.empty(); }

private:
    std::vector<std::unique_ptr<Room>> rooms;  // ascending Sequence()
    uint64_t lastSerial = 0;                   // the room the last serial join was handed
};

}  // namespace vh::server
