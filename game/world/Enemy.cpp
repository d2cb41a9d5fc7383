/*
 * Runs both halves of a shooting target, with isExcute choosing the half: the root enters, waits
 * and fires, while the hit box reacts to bullets and takes the whole target down. Start works out
 * the pose from the slot held at that moment, and Update then passes through hidden, sliding and
 * shooting in that order. Online, the client whose gun holds the turn drives the root, and
 * rotation, effects and removal go out as named calls through SendFrom. The receiving handlers
 * drop a call whose network id is not that of their own object.
 */
#include "game/world/Enemy.h"

#include <cassert>

#include <algorithm>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/core/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/Bullet.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/SpawnEnemy.h"

namespace vh {

void Enemy::Awake() {
    if (!TakesCalls(OnlineView(*this))) return;
    RegisterRpc("SetPosition", &Enemy::SetPosition);
    RegisterRpc("SetScale", &Enemy::SetScale);
    RegisterRpc("SetRotation", &Enemy::SetRotation);
    RegisterRpc("SetCurrentPositionAndIsMoveFromLeft", &Enemy::SetCurrentPositionAndIsMoveFromLeft);
    RegisterRpc("InstantiateSPRVFX", &Enemy::InstantiateSPRVFX);
    RegisterRpc("InstantiateExplosionVFX", &Enemy::InstantiateExplosionVFX);
    RegisterRpc("DestroyOnline", &Enemy::DestroyOnline);
}

void Enemy::Start() {
    online = IsOnlineScene(scene().name());
    netView = GetComponent<NetworkView>();
    myTransform = &transform();
    if (auto& manager = GameManager::Instance(); manager && manager->mainPlayer)
        player = &manager->mainPlayer->transform();
    if (auto* own = GetComponent<MeshRenderer>()) listMeshRenderer.push_back(own);
    for (int i = 0; i < myTransform->childCount(); ++i)
        if (auto* r = myTransform->GetChild(i).gameObject().GetComponent<MeshRenderer>())
            listMeshRenderer.push_back(r);
    // The hit box needs nothing below: it has no slot of its own, and its Update returns at once.
    if (!isExcute) return;

    // Hidden before the pose is set, so the jump to the entry point does not show; Update switches
    // the renderers on again.
    SetRenderersEnabled(false);
    positionBullet = myTransform->Find("PositionBullet");
    positionSpr = myTransform->Find("PositionSpr");

    auto& spawner = SpawnEnemy::Instance();
    assert(currentPosition < static_cast<int>(listFirstPosition.size()) &&
           currentPosition < static_cast<int>(listScale.size()));
    // A reference on purpose: the spawner's position is written back into the list, and Update
    // reads the same entry as the goal of the slide. With a copy, a (0, 0, 0) entry would send the
    // target to the world origin.
    Vector3& stop = listFirstPosition[currentPosition];
    if (stop == Vector3::Zero() && spawner) stop = spawner->listPositionSpawn[currentPosition];
    float scale = listScale[currentPosition];
    if (scale == 0 && spawner) scale = spawner->listScale[currentPosition];
    // With a stop at z 10, a target from the left starts at z 16 and the other kind at z 4; at 20
    // units per second the 6 units take 0.3 seconds.
    float d = isMoveFromLeft ? kEntryOffset : -kEntryOffset;

    if (!online) {
        myTransform->SetPosition(stop);
        myTransform->SetLocalScale({scale, scale, scale});
        myTransform->SetPosition(myTransform->position() + Vector3{0, 0, d});
    } else if (HoldsTurn()) {
        // The other clients learn the pose from the turn holder.
        SetPosition_RPC(stop);
        SetScale_RPC({scale, scale, scale});
        SetPosition_RPC(myTransform->position() + Vector3{0, 0, d});
    }
}

void Enemy::Update() {
    if (!isExcute) return;
    float dt = app().time.deltaTime;
    time += dt;
    // Holds back the slide and the shot as well as the renderers, so none of the entry is spent
    // while hidden.
    if (time <= 0.4f) return;
    if (onceTimeMeshRenderer) {
        SetRenderersEnabled(true);
        onceTimeMeshRenderer = false;
    }
    // Comes after the renderers are switched on, so clients without the turn still show the
    // target; they neither slide it nor advance timeShoot.
    if (online && !HoldsTurn()) return;
    if (isMoveFirstTime) {
        Vector3 stop = listFirstPosition[currentPosition];
        // The final step ends on the stop itself instead of passing it, which lets the exact
        // comparison below end the slide.
        myTransform->SetPosition(Vector3::MoveTowards(myTransform->position(), stop, kSlideSpeed * dt));
        if (player)
            myTransform->SetRotation(Quaternion::LookRotation(myTransform->position() - player->position()));
        if (online) SetRotation_RPC(myTransform->rotation());
        if (myTransform->position() == stop) isMoveFirstTime = false;
        // Leaving here keeps timeShoot at 0 during the slide, so the 2 seconds count from the stop
        // and not from creation.
        return;
    }
    timeShoot += dt;
    if (timeShoot > 2 && onceTime) {
        Fire();
        onceTime = false;
    }
}

// Fires the single shot and shows the muzzle effect. Online the bullet is spawned through the
// network service and the effect is sent as a call; offline both are plain local copies. A missing
// child point skips its own part and leaves the other working.
void Enemy::Fire() {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    if (positionBullet) {
        auto shot = online ? app().Service<NetService>().Spawn(manager->bullet, positionBullet->position(), positionBullet->rotation())
                           : scene().Instantiate(manager->bullet, positionBullet->position(), positionBullet->rotation());
        if (shot)
            if (auto* b = shot->GetComponent<Bullet>()) b->owner = Bullet::Owner::Enemy;
    }
    if (online) InstantiateSPRVFX_RPC();
    else if (positionSpr) scene().Instantiate(manager->vfx_spr, positionSpr->position(), positionSpr->rotation());
}

// Handles a hit on the hit box. Demanding a bullet from the main gun means that online the
// shooter's client alone scores and sends the removal, so one hit is not counted again by the
// other clients.
void Enemy::OnTriggerEnter(Collider& other) {
    if (isExcute || !other.gameObject().CompareTag("Bullet")) return;
    auto* shot = other.gameObject().GetComponent<Bullet>();
    if (!shot || shot->owner != Bullet::Owner::Player || !shot->player || !shot->player->isMainPlayer) return;
    Transform* rootTransform = transform().parent();
    Enemy* root = rootTransform ? rootTransform->gameObject().GetComponent<Enemy>() : nullptr;
    if (!root) return;
    // The slot is read from the root, since the handler that sets slots ignores the hit box.
    // Marking it false releases it in the spawner's list.
    if (auto& spawner = SpawnEnemy::Instance();
        spawner && root->currentPosition < static_cast<int>(spawner->listPositionActive.size()))
        spawner->listPositionActive[root->currentPosition] = false;
    Player& shooter = *shot->player;
    shooter.score += 1;
    if (!IsOnlineScene(scene().name())) {
        if (auto& manager = GameManager::Instance())
            scene().Instantiate(manager->vfx_explosion, rootTransform->position(), rootTransform->rotation());
        scene().Destroy(rootTransform->gameObject());
    } else {
        // Sent after the increment, so the room gets the new total: a score of 3 goes out as 4.
        shooter.SyncScore_RPC(shooter.score);
        // The explosion goes before the removal because its handler reads the root's position and
        // rotation, which are gone once the target is destroyed.
        InstantiateExplosionVFX_RPC();
        DestroyOnline_RPC();
    }
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

// False without a networked object, which makes the handlers below ignore the call.
bool Enemy::IsOwnId(int idNetwork) const { return netView && netView->viewId() == idNetwork; }

// Also false while there is no manager or main gun, so an online target then stays where it is.
bool Enemy::HoldsTurn() const {
    auto& manager = GameManager::Instance();
    return manager && manager->mainPlayer && manager->mainPlayer->isMainPlayer && manager->mainPlayer->isYourTurn;
}

// Gives the object that stands for the whole target, from either half: the root itself, or the hit
// box's parent. A hit box without a parent counts as its own root.
Transform* Enemy::Root() { return isExcute || !transform().parent() ? &transform() : transform().parent(); }

// The name must match one registered in Awake, and the values must follow the order of that
// handler's parameters. Vectors and rotations are therefore split into floats; the trailing
// network id is not passed by the callers here.
template <class... A>
static void SendFrom(Enemy& enemy, std::string_view name, const A&... args) {
    if (enemy.netView) SendRpc(*enemy.netView, name, RpcTarget::All, args...);
}

void Enemy::SetPosition_RPC(Vector3 p) { SendFrom(*this, "SetPosition", p.x, p.y, p.z); }
void Enemy::SetScale_RPC(Vector3 s) { SendFrom(*this, "SetScale", s.x, s.y, s.z); }
void Enemy::SetRotation_RPC(Quaternion q) { SendFrom(*this, "SetRotation", q.x, q.y, q.z, q.w); }
void Enemy::SetCurrentPositionAndIsMoveFromLeft_RPC(int positionInput, bool isMoveFromLeftInput) {
    SendFrom(*this, "SetCurrentPositionAndIsMoveFromLeft", positionInput, isMoveFromLeftInput);
}
void Enemy::InstantiateSPRVFX_RPC() { SendFrom(*this, "InstantiateSPRVFX"); }
void Enemy::InstantiateExplosionVFX_RPC() { SendFrom(*this, "InstantiateExplosionVFX"); }
void Enemy::DestroyOnline_RPC() { SendFrom(*this, "DestroyOnline"); }

void Enemy::SetPosition(float x, float y, float z, int idNetwork) {
    if (IsOwnId(idNetwork) && isExcute) transform().SetPosition({x, y, z});
}

void Enemy::SetScale(float x, float y, float z, int idNetwork) {
    if (IsOwnId(idNetwork) && isExcute) transform().SetLocalScale({x, y, z});
}

void Enemy::SetRotation(float x, float y, float z, float w, int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    Quaternion q;
    q.x = x, q.y = y, q.z = z, q.w = w;
    transform().SetRotation(q);
}

void Enemy::SetCurrentPositionAndIsMoveFromLeft(int positionInput, bool isMoveFromLeftInput, int idNetwork) {
    if (!IsOwnId(idNetwork) || !isExcute) return;
    // A slot the target's own lists do not have is refused: it would index past them.
    if (positionInput < 0 || positionInput >= static_cast<int>(std::min(listFirstPosition.size(), listScale.size()))) {
        app().log.Info("target slot " + std::to_string(positionInput) + " refused");
        return;
    }
    // Both lists bound the slot: with 5 stops and 4 scales, slots 0 to 3 get here and slot 4 is
    // refused.
    currentPosition = positionInput;
    isMoveFromLeft = isMoveFromLeftInput;
}

// positionSpr is looked up on the root alone, so a hit box does nothing here.
void Enemy::InstantiateSPRVFX(int idNetwork) {
    if (!IsOwnId(idNetwork) || !positionSpr) return;
    if (auto& manager = GameManager::Instance())
        scene().Instantiate(manager->vfx_spr, positionSpr->position(), positionSpr->rotation());
}

void Enemy::InstantiateExplosionVFX(int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    Transform* root = Root();
    if (auto& manager = GameManager::Instance())
        scene().Instantiate(manager->vfx_explosion, root->position(), root->rotation());
}

// Accepted by the hit box but removes its root. The client that owns the root removes it through
// the network service, and the others destroy their local copy.
void Enemy::DestroyOnline(int idNetwork) {
    if (!IsOwnId(idNetwork) || isExcute) return;
    GameObject& root = Root()->gameObject();
    auto* rootView = root.GetComponent<NetworkView>();
    if (rootView && rootView->IsMine()) app().Service<NetService>().Destroy(root);
    else scene().Destroy(root);
}

void Enemy::SetRenderersEnabled(bool on) {
    for (MeshRenderer* r : listMeshRenderer) r->SetEnabled(on);
}

}  // namespace vh
