#pragma once
// One room: its players in actor order, the master client, the networked objects and the event
// cache that later joiners receive. Fed decoded messages, it decides what is allowed; the
// RoomServer does the sending.
#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "protocol/Messages.h"
#include "protocol/ObjectTable.h"
#include "server/Refusal.h"

namespace vh::server {

using PeerId = uint32_t;

// How much a room's event cache may hold.
struct CacheLimits {
    size_t entries = 0;
    size_t bytes = 0;
};

class Room {
public:
    struct Player {
        int32_t actor;
        PeerId peer;
    };
    // A spawn, a kept call or a scene object's destruction, as it was received.
    struct CacheEntry {
        int32_t actor;     // the sender of a call; the owner of a spawn (kRoomOwner for room objects)
        int32_t objectId;  // the object it concerns (a spawn's id, a call's target object)
        std::vector<uint8_t> bytes;
    };

    Room(std::string name, uint64_t sequence, const protocol::CreateRoom& request);

    const std::string& Name() const { return name; }
    // Creation order within the server; older rooms have smaller numbers.
    uint64_t Sequence() const { return sequence; }
    bool Open() const { return open; }
    int MaxPlayers() const { return maxPlayers; }
    int32_t Master() const { return master; }
    const std::vector<Player>& Players() const { return players; }
    const std::vector<CacheEntry>& Cache() const { return cache; }
    // The bytes of every packet in the cache.
    size_t CacheBytes() const { return cacheBytes; }
    size_t ObjectCount() const { return objects.Size(); }

    // Open, not full and with actor numbers left: a random join may pick it.
    bool Joinable() const;
    // Joinable, of the expected size, and every expected property among the matchmaking
    // properties with the same kind and value.
    bool Matches(const protocol::JoinRandomRoom& request) const;
    // The matchmaking properties (those named by the room's lobby keys).
    const protocol::Properties& LobbyProperties() const { return lobbyProperties; }
    // Adds a player and returns its actor number; the first player becomes the master.
    int32_t AddPlayer(PeerId peer);
    // Removes a player, its objects and the cache entries of those objects (their spawns and the
    // calls addressed to them); room objects and the calls kept for objects that stay remain.
    // True when the master client changed.
    bool RemovePlayer(int32_t actor);
    // What a player that just joined is told.
    protocol::JoinedRoom Describe(int32_t actor) const;

    // The checks of what a player sends. On None the message is recorded (cache, objects) and
    // may be relayed; `bytes` is the packet as received.
    Refusal SetOpen(int32_t actor, bool value);
    Refusal Spawn(int32_t actor, const protocol::Spawn& spawn, std::span<const uint8_t> bytes, CacheLimits limits);
    Refusal Destroy(int32_t actor, int32_t id, std::span<const uint8_t> bytes, CacheLimits limits);
    Refusal Call(int32_t actor, const protocol::Rpc& rpc, std::span<const uint8_t> bytes, CacheLimits limits);
    Refusal CheckStream(int32_t actor, int32_t id) const;

private:
    bool IsLiveSceneObject(int32_t id) const;
    // The owner of the object behind a view id (kRoomOwner for scene objects), or -1.
    int32_t OwnerOfView(int32_t id, int32_t* objectId = nullptr) const;
    bool MayControl(int32_t actor, int32_t owner) const;
    bool CacheHasRoom(size_t bytes, CacheLimits limits) const;
    void Keep(int32_t actor, int32_t objectId, std::span<const uint8_t> bytes);
    // Drops the cache entries of these objects.
    void Forget(std::span<const int32_t> objectIds);

    std::string name;
    uint64_t sequence;
    int maxPlayers;
    bool open = true;
    protocol::Properties properties;
    protocol::Properties lobbyProperties;
    std::vector<Player> players;  // ascending actor numbers
    int32_t master = 0;
    int32_t nextActor = 1;
    protocol::ObjectTable objects;
    std::set<int32_t> destroyedSceneObjects;
    std::vector<CacheEntry> cache;  // in the order received
    size_t cacheBytes = 0;
};

}  // namespace vh::server
