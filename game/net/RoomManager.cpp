/*
 * Brings this client's gun into an online match and keeps the list of who holds which start slot.
 * Start picks the gun template and fills in the start poses; joining a room then runs a routine
 * that has the slot chosen by remote call and raises `onceTime`, on which the next Update spawns
 * the gun and has it announce its slot. The announcements come back through TakeSlot, which fills
 * `listPlayer` and settles clashes. Update counts that list until the room is full, so slot
 * choice, clash handling and match start all depend on it.
 */
#include "game/net/RoomManager.h"

#include <algorithm>

#include <fmt/core.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/ListSkinGameplay.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/SpawnEnemy2.h"

namespace vh {

namespace {
// The distance between the two racing start slots, and half the distance between the two climbing ones.
constexpr float kRaceSlotGap = 1.5f;
constexpr float kClimbSlotOffset = 0.65f;

bool Empty(const Ref<Player>& slot) { return !slot; }

// Gives -1 for a gun without a view, which TakeSlot's comparison ranks ahead of an owner numbered
// 0 or more.
int OwnerOf(const Player& gun) { return gun.netView ? gun.netView->ownerActor() : -1; }
}  // namespace

RoomManager::RoomManager() { RegisterRpc("SetActivePositionPlayer", &RoomManager::SetActivePositionPlayer); }

void RoomManager::Awake() {
    Instance() = this;
    netView = GetComponent<NetworkView>();
}

void RoomManager::Start() {
    auto& manager = GameManager::Instance();
    if (!manager || manager->statusNetwork != GameManager::StatusNetwork::Online) return;
    auto& skins = ListSkinGameplay::Instance();
    int skin = app().store().GetInt(Keys::MainIDSkin);
    if (!skins || skin < 0 || skin >= static_cast<int>(skins->listSkin.size())) {
        app().log.Error(fmt::format("[room] no gun template for skin index {}", skin));
        return;
    }
    // Inside this class `Player` names the string member, which is why the gun's type is written
    // `vh::Player` throughout.
    Player = skins->listSkin[skin];

    Ref<GameObject> peek = app().PeekTemplate(Player);
    const vh::Player* pose = peek ? peek->GetComponent<vh::Player>() : nullptr;
    auto type = GameTypeOfScene(scene().name());
    // A missing pose or an unknown scene keeps the authored start poses, but the template is
    // already chosen, so a gun can still spawn. The size check covers the writes to entries 0 and
    // 1 below.
    if (!pose || !type || startPositionPlayer.size() < 2) return;
    switch (*type) {
        case GameType::Shoot:
            // Only slot 0 is replaced in this scene; slot 1 keeps its authored position.
            startPositionPlayer[0] = pose->startPositionOnline1;
            startRotationPlayer = pose->startRotationOnline1;
            break;
        case GameType::Racing1:
            startPositionPlayer[0] = pose->startPositionOnline2;
            startPositionPlayer[1] = pose->startPositionOnline2 - Vector3{0, 0, kRaceSlotGap};
            startRotationPlayer = pose->startRotationOnline2;
            break;
        case GameType::Racing2:
            // The two slots lie on either side of the stored point: a stored z of 10 gives 10.65
            // and 9.35.
            startPositionPlayer[0] = pose->startPositionOnline4 + Vector3{0, 0, kClimbSlotOffset};
            startPositionPlayer[1] = pose->startPositionOnline4 - Vector3{0, 0, kClimbSlotOffset};
            startRotationPlayer = pose->startRotationOnline4;
            break;
        case GameType::Survival: break;
    }
}

void RoomManager::OnJoinedRoom() { StartRoutine(JoinedRoom()); }

Routine RoomManager::JoinedRoom() {
    // The wait gives the kept announcements of guns already in the room time to fill `listPlayer`,
    // which the slot choice reads. `onceTime` goes up last, so that the spawn uses the slot chosen
    // here.
    co_await WaitSeconds{0.5f};
    SetActivePositionPlayer_RPC();
    co_await WaitSeconds{0.04f};
    onceTime = true;
}

void RoomManager::SpawnGoal(const std::string& goalTemplate, Quaternion rotation,
                            const std::function<Vector3(Vector3, Vector3, float)>& place) {
    // The template is only looked at for its stored position, not spawned. Without a match manager
    // the road distance passed to `place` is 0.
    Ref<GameObject> goal = app().PeekTemplate(goalTemplate);
    if (!goal || startPositionPlayer.empty()) return;
    float distance = GameManager::Instance() ? GameManager::Instance()->roadDistance : 0;
    app().Service<NetService>().Spawn(goalTemplate, place(goal->transform().position(), startPositionPlayer[0], distance),
                                      rotation, true);
}

void RoomManager::SetActivePositionPlayer_RPC() {
    if (netView) SendRpc(*netView, "SetActivePositionPlayer", RpcTarget::AllKept);
}

void RoomManager::SetActivePositionPlayer() {
    // Each client that receives the call reads its own `listPlayer`, so `currentID` can also
    // change on a client whose gun already has a slot.
    if (auto slot = FirstEmptySlot()) currentID = *slot;
}

std::optional<int> RoomManager::FirstEmptySlot() const {
    auto it = std::find_if(listPlayer.begin(), listPlayer.end(), Empty);
    if (it == listPlayer.end()) return std::nullopt;
    return static_cast<int>(it - listPlayer.begin());
}

void RoomManager::ClaimAnotherSlot(vh::Player& gun, const std::string& name) {
    auto slot = FirstEmptySlot();
    if (!slot) {
        app().log.Warn("[room] no free slot is left for this client's gun");
        return;
    }
    currentID = *slot;
    // The gun moves to its new slot's start point, so that it does not stand on the other one's.
    if (std::optional<Vector3> position = SpawnPoint(currentID)) gun.transform().SetPosition(*position);
    // The list is not written here: the announcement leads back to TakeSlot, which enters the gun
    // in its new slot.
    gun.SetIDStartPositionAndSkin_RPC(currentID, name);
}

bool RoomManager::TakeSlot(vh::Player& gun, int idStart, const std::string& name) {
    if (idStart < 0 || idStart >= static_cast<int>(listPlayer.size())) {
        app().log.Warn(fmt::format("[room] slot {} refused: the room has slots 0 to {}", idStart,
                                   static_cast<int>(listPlayer.size()) - 1));
        return false;
    }
    if (name.size() > kMaxNameBytes) {
        app().log.Warn(fmt::format("[room] slot {} refused: a name of {} bytes (at most {})", idStart, name.size(),
                                   kMaxNameBytes));
        return false;
    }
    Ref<vh::Player>& slot = listPlayer[idStart];
    if (slot && slot.Get() != &gun)
        app().log.Info(fmt::format("[room] slot {} claimed by actors {} and {}: the lower one keeps it", idStart,
                                   OwnerOf(*slot), OwnerOf(gun)));
    // Both arrival orders must end alike. If actor 1 holds slot 0 and actor 2 claims it, 1 < 2
    // refuses the claim; if actor 2 came first, 2 < 1 fails and actor 1 replaces it below.
    if (slot && slot.Get() != &gun && OwnerOf(*slot) < OwnerOf(gun)) {
        // The slot went to an earlier actor's gun: this one's owner takes another.
        if (gun.isMainPlayer) ClaimAnotherSlot(gun, name);
        return false;
    }
    // The order matters: the old holder is remembered before the slot is overwritten, and the
    // gun's former entry is cleared so that it never fills two slots. The slot is filled before
    // the displaced gun looks for a free one, or it would find this same slot empty.
    Ref<vh::Player> displaced = slot;
    for (Ref<vh::Player>& entry : listPlayer)
        if (entry.Get() == &gun) entry.Reset();
    slot = &gun;
    if (displaced && displaced.Get() != &gun && displaced->isMainPlayer) ClaimAnotherSlot(*displaced, displaced->namePlayer);
    return true;
}

void RoomManager::Update() {
    if (onceTime) {
        SpawnPlayer();
        onceTime = false;
    }
    auto& manager = GameManager::Instance();
    if (manager && manager->statusGame == GameManager::StatusGame::SearchingForPlayer && IsOnlineScene(scene().name()))
        CountPlayers();
}

std::optional<Vector3> RoomManager::SpawnPoint(int slot) {
    if (typeGameplay == TypeGameplay::Gameplay3) {
        Vector3 position;
        if (auto& box = SpawnEnemy2::Instance()) {
            // Each slot draws its z from the middle half of its own strip of the box, so that no
            // two guns start at one point, whatever each client's random draws.
            const int slots = std::max(app().store().GetInt(Keys::SizeRoom), slot + 1);
            // With z from 0 to 8 and two slots, a strip is 4 long: slot 0 draws from 1 to 3 and
            // slot 1 from 5 to 7. Taking at least `slot + 1` strips keeps the divisor above zero
            // and the slot inside the box when the stored room size is smaller.
            const float strip = (box->maxZ - box->minZ) / static_cast<float>(slots);
            const float from = box->minZ + strip * (static_cast<float>(slot) + 0.25f);
            position.x = app().random.Range(box->minX, box->maxX);
            position.y = app().random.Range(box->minY, box->maxY);
            position.z = app().random.Range(from, from + strip / 2);
        }
        return position;
    }
    if (slot >= 0 && slot < static_cast<int>(startPositionPlayer.size())) return startPositionPlayer[slot];
    app().log.Error(fmt::format("[room] no start position for slot {}", slot));
    return std::nullopt;
}

void RoomManager::SpawnPlayer() {
    if (typeGameplay == TypeGameplay::Gameplay5 || Player.empty()) return;
    // The enum counts from 0 and the folders from 1, so Gameplay3, value 2, gives the prefix
    // "Gameplay3/".
    std::string name = fmt::format("Gameplay{}/{}", static_cast<int>(typeGameplay) + 1, Player);
    std::optional<Vector3> position = SpawnPoint(currentID);
    if (!position) return;
    Ref<GameObject> gun = app().Service<NetService>().Spawn(name, *position, Quaternion::Euler(startRotationPlayer));
    if (!gun) return;
    if (auto* player = gun->GetComponent<vh::Player>())
        player->SetIDStartPositionAndSkin_RPC(currentID, app().store().GetString(Keys::NamePlayer));
}

void RoomManager::CountPlayers() {
    countPlayer = 0;
    for (const Ref<vh::Player>& slot : listPlayer) countPlayer += !Empty(slot);
    // Only an exact match starts the match. The new status also stops Update from calling this
    // again, and Update has already checked that the manager exists.
    if (countPlayer != app().store().GetInt(Keys::SizeRoom)) return;
    GameManager::Instance()->statusGame = GameManager::StatusGame::Start;
    // Erasing the first empty entry keeps the guns in order: gun, empty, gun becomes gun, gun.
    // From then on an index in the list may differ from the start slot the gun took.
    while (static_cast<int>(listPlayer.size()) > countPlayer) {
        auto firstEmpty = std::find_if(listPlayer.begin(), listPlayer.end(), Empty);
        if (firstEmpty == listPlayer.end()) break;
        listPlayer.erase(firstEmpty);
    }
}

}  // namespace vh
