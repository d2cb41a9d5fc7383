/*
 * Holds the state of one room and judges what its players send. A request passes its checks before
 * anything is changed, so a refused one leaves no trace. Spawns, kept calls and destructions of
 * scene objects go into a cache in order of arrival, and when an object goes, its entries go with
 * it. The object table, the cache and cacheBytes therefore have to change together.
 */
#include "server/Room.h"

#include <algorithm>

#include "protocol/Protocol.h"

namespace vh::server {

using namespace protocol;

Room::Room(std::string name, uint64_t sequence, const CreateRoom& request)
    : name(std::move(name)),
      sequence(sequence),
      maxPlayers(request.maxPlayers),
      properties(request.properties) {
    for (const Property& property : properties)
        if (std::find(request.lobbyKeys.begin(), request.lobbyKeys.end(), property.key) != request.lobbyKeys.end())
            lobbyProperties.push_back(property);
}

bool Room::Joinable() const {
    // Actor numbers are not used twice, so a room can run out of them while it still has free
    // seats.
    return open && static_cast<int>(players.size()) < maxPlayers && nextActor <= kMaxActorNumber;
}

bool Room::Matches(const JoinRandomRoom& request) const {
    if (!Joinable() || (request.maxPlayers != 0 && request.maxPlayers != maxPlayers)) return false;
    for (const Property& expected : request.expected) {
        // Only lobby properties count: one that the creator left out of lobbyKeys does not match,
        // even when its value is equal.
        const Value* value = FindProperty(lobbyProperties, expected.key);
        if (!value || !(*value == expected.value)) return false;
    }
    return true;
}

// Checks neither seats nor actor numbers; that is up to the caller. Numbers only rise, so
// appending keeps the players in order.
int32_t Room::AddPlayer(PeerId peer) {
    int32_t actor = nextActor++;
    players.push_back({actor, peer});
    if (players.size() == 1) master = actor;
    return actor;
}

bool Room::RemovePlayer(int32_t actor) {
    std::erase_if(players, [&](const Player& p) { return p.actor == actor; });
    // Without this, later joiners would be sent the spawns of a player who is gone.
    Forget(objects.RemoveOwnedBy(actor));
    if (master != actor || players.empty()) return false;
    // The lowest actor number left takes over: when master 2 leaves players 2, 5 and 7, the new
    // master is 5.
    master = players.front().actor;
    return true;
}

JoinedRoom Room::Describe(int32_t actor) const {
    JoinedRoom joined;
    joined.roomName = name;
    joined.actor = actor;
    joined.master = master;
    joined.maxPlayers = static_cast<uint8_t>(maxPlayers);
    joined.open = open;
    joined.properties = properties;
    // The new player is in this list too, since it is added before it is described.
    for (const Player& p : players) joined.players.push_back(p.actor);
    return joined;
}

Refusal Room::SetOpen(int32_t actor, bool value) {
    if (actor != master) return Refusal::NotMaster;
    open = value;
    return Refusal::None;
}

Refusal Room::Spawn(int32_t actor, const protocol::Spawn& spawn, std::span<const uint8_t> bytes, CacheLimits limits) {
    // Only the master may spawn for the room; anyone else must name itself as owner, so actor 3
    // naming owner 4 gets NotOwner.
    if (spawn.owner == kRoomOwner ? actor != master : spawn.owner != actor)
        return spawn.owner == kRoomOwner ? Refusal::NotMaster : Refusal::NotOwner;
    if (!ObjectTable::InOwnerRange(spawn.owner, spawn.id, spawn.viewCount)) return Refusal::IdOutOfRange;
    if (!objects.IsFree(spawn.id, spawn.viewCount)) return Refusal::IdInUse;
    // The last check before the object is added, so that no object exists without its cached
    // spawn.
    if (!CacheHasRoom(bytes.size(), limits)) return Refusal::CacheFull;
    objects.Add({spawn.id, spawn.owner, spawn.viewCount});
    Keep(spawn.owner, spawn.id, bytes);
    return Refusal::None;
}

Refusal Room::Destroy(int32_t actor, int32_t id, std::span<const uint8_t> bytes, CacheLimits limits) {
    if (IsSceneId(id)) {
        // A scene object: every client built it with the scene, so its destruction is kept for
        // later joiners in place of the calls addressed to it.
        if (!IsLiveSceneObject(id)) return Refusal::UnknownObject;
        if (actor != master) return Refusal::NotMaster;
        if (!CacheHasRoom(bytes.size(), limits)) return Refusal::CacheFull;
        destroyedSceneObjects.insert(id);
        // Has to run before Keep: the new entry carries the same id and would be dropped as well.
        Forget(std::span(&id, 1));
        Keep(kRoomOwner, id, bytes);
        return Refusal::None;
    }
    const ObjectTable::Entry* object = objects.Find(id);
    if (!object) return Refusal::UnknownObject;
    if (!MayControl(actor, object->owner)) return Refusal::NotOwner;
    objects.Remove(id);
    // The cached spawn goes too, so later joiners never hear of the object and the destruction
    // itself need not be kept.
    Forget(std::span(&id, 1));
    return Refusal::None;
}

// Any player may call any live object, whoever owns it. Calls that are not kept pass without being
// recorded.
Refusal Room::Call(int32_t actor, const Rpc& rpc, std::span<const uint8_t> bytes, CacheLimits limits) {
    int32_t objectId = 0;
    if (OwnerOfView(rpc.targetId, &objectId) < 0) return Refusal::UnknownObject;
    if (!rpc.kept) return Refusal::None;
    if (!CacheHasRoom(bytes.size(), limits)) return Refusal::CacheFull;
    // The target may be a further view of an object; filed under the object's own id, the call is
    // found when that object goes.
    Keep(actor, objectId, bytes);
    return Refusal::None;
}

Refusal Room::CheckStream(int32_t actor, int32_t id) const {
    int32_t owner = OwnerOfView(id);
    if (owner < 0) return Refusal::UnknownObject;
    return MayControl(actor, owner) ? Refusal::None : Refusal::NotOwner;
}

bool Room::IsLiveSceneObject(int32_t id) const {
    return IsSceneId(id) && !destroyedSceneObjects.contains(id);
}

int32_t Room::OwnerOfView(int32_t id, int32_t* objectId) const {
    if (objectId) *objectId = id;
    if (IsLiveSceneObject(id)) return kRoomOwner;
    const ObjectTable::Entry* object = objects.FindView(id);
    if (!object) return -1;
    if (objectId) *objectId = object->id;
    return object->owner;
}

bool Room::MayControl(int32_t actor, int32_t owner) const {
    return owner == kRoomOwner ? actor == master : owner == actor;
}

bool Room::CacheHasRoom(size_t bytes, CacheLimits limits) const {
    // With a limit of 1000 bytes and 900 in use, a packet of 100 still fits and one of 101 does
    // not.
    return cache.size() < limits.entries && cacheBytes + bytes <= limits.bytes;
}

void Room::Keep(int32_t actor, int32_t objectId, std::span<const uint8_t> bytes) {
    cache.push_back({actor, objectId, {bytes.begin(), bytes.end()}});
    cacheBytes += bytes.size();
}

void Room::Forget(std::span<const int32_t> objectIds) {
    if (objectIds.empty()) return;
    std::erase_if(cache, [&](const CacheEntry& entry) {
        bool gone = std::find(objectIds.begin(), objectIds.end(), entry.objectId) != objectIds.end();
        // The predicate runs once for each entry, so its bytes are subtracted exactly once.
        if (gone) cacheBytes -= entry.bytes.size();
        return gone;
    });
}

}  // namespace vh::server
