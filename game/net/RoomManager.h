#pragma once
// The room set-up of an online gameplay scene: once this client is in a room it chooses a free
// start slot, spawns the player's gun there as a networked object owned by this client, and
// announces slot and name to the room (kept for later joiners). While the match controller waits
// for players it counts the filled slots; when they reach the room size it starts the match and
// compacts the list of players to the room's guns in slot order.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/net/NetCallbacks.h"
#include "engine/net/RpcReceiver.h"

namespace vh {

class NetworkView;
class Player;

class RoomManager : public Component, public RpcReceiver, public NetCallbacks {
public:
    // Which online scene this is; Gameplay5 spawns no gun.
    enum class TypeGameplay : int { Gameplay1 = 0, Gameplay2 = 1, Gameplay3 = 2, Gameplay4 = 3, Gameplay5 = 4 };

    // The manager of the current scene.
    static Ref<RoomManager>& Instance() { return InstanceOf<RoomManager>(); }

    RoomManager();

    // The gun template to spawn (the chosen skin's), without the scene's folder prefix; set at start.
    std::string Player;
    TypeGameplay typeGameplay = TypeGameplay::Gameplay1;
    // Start slot positions, slot i at entry i (authored; slots 0 and 1 replaced at start from the
    // gun template in the shooting and racing scenes).
    std::vector<Vector3> startPositionPlayer;
    // Start rotation of every gun, Euler degrees.
    Vector3 startRotationPlayer;
    // Slot i holds the gun that took start slot i (authored with one empty entry per slot).
    std::vector<Ref<vh::Player>> listPlayer;
    // This client's chosen start slot.
    int currentID = 0;
    // The manager's own networked object (a scene object).
    NetworkView* netView = nullptr;
    // A spawn of this client's gun is pending.
    bool onceTime = false;
    // Filled slots, counted each frame while waiting for players.
    int countPlayer = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnJoinedRoom() override;

    // On the master client: spawns the goal template as a room object at the pose that `place`
    // gives from the template's own position, slot 0's start position and the match's road
    // distance. Nothing before the start positions are known.
    void SpawnGoal(const std::string& goalTemplate, Quaternion rotation,
                   const std::function<Vector3(Vector3 stored, Vector3 start, float distance)>& place);

    // Sends "SetActivePositionPlayer" to all, kept.
    void SetActivePositionPlayer_RPC();
    // Handler: currentID = the first empty slot; unchanged when every slot is filled.
    void SetActivePositionPlayer();

    // The gun's slot announcement, from its handler: puts `gun` into slot `idStart`. False (with a
    // log line) for a slot outside the list or an overlong name. Two guns that claimed one slot
    // at once keep it for the owner with the lower actor number, on every client alike; the
    // other one's owner claims the next free slot.
    bool TakeSlot(vh::Player& gun, int idStart, const std::string& name);

    // The joined-room routine: the slot choice half a second after joining, the spawn just after.
    Routine JoinedRoom();

    // Longest player name a slot announcement may carry, bytes.
    static constexpr size_t kMaxNameBytes = 48;

private:
    std::optional<int> FirstEmptySlot() const;
    void ClaimAnotherSlot(vh::Player& gun, const std::string& name);
    // Where the gun of `slot` starts: its start position, or in survival a random point of its
    // own part of the attackers' box.
    std::optional<Vector3> SpawnPoint(int slot);
    void SpawnPlayer();
    void CountPlayers();
};

}  // namespace vh
