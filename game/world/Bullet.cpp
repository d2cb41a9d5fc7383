#include "game/world/Bullet.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/EnemyGameplay3.h"
#include "game/world/SpawnEnemy.h"
#include "game/world/SpawnEnemy2.h"

namespace vh {

namespace {
// The object a touch is reported for: the other body's object, or the collider's own object
// when it has no body.
GameObject& TouchedObject(Collider& other) {
    Rigidbody* body = other.attachedRigidbody();
    return body ? body->gameObject() : other.gameObject();
}
}  // namespace

void Bullet::Awake() {
    typeGame = GameTypeOfScene(scene().name());
    online = IsOnlineScene(scene().name());
    // The shot's template is the networked form, whose view offline never takes an id.
    netView = OnlineView(*this);
    if (TakesCalls(netView)) {
        RegisterRpc("DestroyOnline", &Bullet::DestroyOnline);
        RegisterRpc("SetOwner", &Bullet::SetOwner);
        RegisterRpc("SetPlayer", &Bullet::SetPlayer);
    }
    myTransform = &transform();
    positionForward = myTransform->Find("PositionForward");
    if (auto* box = GetComponent<BoxCollider>()) {
        // The shooting bullet jumps a whole point offset per frame: its box reaches far behind
        // it so that it cannot pass a target unseen.
        if (typeGame == GameType::Shoot) {
            box->center = {0, -2.65f, 0};
            box->size = {0.07f, 7, 0.13f};
        }
        if (typeGame == GameType::Survival) {
            box->center = {0, 0.14f, 0};
            box->size = {0.07f, 0.41f, 0.13f};
        }
    }
    speed = typeGame == GameType::Survival ? 25 : 30000;
    if (!online) scene().Destroy(gameObject(), kLifetime);
    else if (netView && netView->IsMine()) StartRoutine(DestroyAfterSecondOnline(kLifetime));
}

void Bullet::Update() {
    if (!positionForward) return;
    // The point is a child of the shot: its world position is the shot's pose applied to its local
    // one, which leaves out the point's own world rotation, read by nothing.
    Vector3 ahead = myTransform->TransformPoint(positionForward->localPosition());
    myTransform->SetPosition(Vector3::MoveTowards(myTransform->position(), ahead, speed * app().time.deltaTime));
}

void Bullet::OnTriggerEnter(Collider& other) {
    if (spent) return;
    GameObject& touched = TouchedObject(other);
    if (touched.CompareTag("Wall")) {
        // Online each client's copy flies by that client's own frames, and only the shooter's copy
        // judges what the shot hits: the owner's copy removes the bullet from the room at its
        // wall; another client's copy that gets there first goes from that client alone, so that
        // it cannot take the shooter's bullet before it reaches its target.
        if (online && netView && netView->IsMine()) {
            DestroyOnline_RPC();
        } else {
            scene().Destroy(gameObject());
            spent = true;
        }
    }

    if (typeGame == GameType::Shoot && owner == Owner::Enemy && touched.name == "EndGame") {
        auto& manager = GameManager::Instance();
        Player* gun = manager ? manager->mainPlayer.Get() : nullptr;
        if (!online) {
            if (auto& spawner = SpawnEnemy::Instance()) spawner->SetEnabled(false);
            if (gun && manager->mainPlayer) gun->statusPlayer = Player::StatusPlayer::End;
        } else if (gun && manager->mainPlayer && gun->isMainPlayer && gun->isYourTurn) {
            // Online the shot ends the turn of the player who holds it, on that player's client.
            if (auto& spawner = SpawnEnemy::Instance()) spawner->SetEnabled(false);
            gun->SetDeathPlayer_RPC();
        }
        if (auto& sound = SoundManager::Instance()) sound->PlaySoundGunHit();
    }
    if (typeGame != GameType::Survival) return;
    if (online) OnSurvivalHitOnline(touched);
    else OnSurvivalHit(touched);
}

// Online a gun's shot is judged on the shooter's own client only, and is not used up by a hit:
// every other gun it touches scores for the shooter and loses a hit point.
void Bullet::OnSurvivalHitOnline(GameObject& touched) {
    if (owner != Owner::Player || !player || !player->isMainPlayer) return;
    app().log.Info("bullet touched " + touched.name);
    auto* victim = touched.GetComponent<Player>();
    if (!victim || victim->isMainPlayer) return;
    player->score += 1;
    player->SyncScore_RPC(player->score);
    victim->hp -= 1;
    victim->SyncHP_RPC(victim->hp);
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

void Bullet::DestroyOnline_RPC() {
    if (netView) SendRpc(*netView, "DestroyOnline", RpcTarget::All);
}

void Bullet::DestroyOnline(int idNetwork) {
    if (!netView || netView->viewId() != idNetwork) return;
    if (netView->IsMine()) app().Service<NetService>().Destroy(gameObject());
    else scene().Destroy(gameObject());
}

void Bullet::SetOwner_RPC(int type) {
    if (netView) SendRpc(*netView, "SetOwner", RpcTarget::All, type);
}

void Bullet::SetOwner(int type, int idNetwork) {
    if (!netView || netView->viewId() != idNetwork) return;
    if (type == static_cast<int>(Owner::Enemy)) owner = Owner::Enemy;
    else if (type == static_cast<int>(Owner::Player)) owner = Owner::Player;
}

void Bullet::SetPlayer_RPC(int idNetworkPlayer) {
    if (netView) SendRpc(*netView, "SetPlayer", RpcTarget::All, idNetworkPlayer);
}

void Bullet::SetPlayer(int idNetworkPlayer, int idNetwork) {
    if (!netView || netView->viewId() != idNetwork) return;
    auto& room = RoomManager::Instance();
    if (!room) return;
    for (const Ref<Player>& gun : room->listPlayer)
        if (gun && gun->netView && gun->netView->viewId() == idNetworkPlayer) player = gun;
}

Routine Bullet::DestroyAfterSecondOnline(float seconds) {
    co_await WaitSeconds{seconds};
    DestroyOnline_RPC();
}

void Bullet::OnSurvivalHit(GameObject& touched) {
    if (owner == Owner::Player && player && player->isMainPlayer) {
        auto* attacker = touched.GetComponent<EnemyGameplay3>();
        if (attacker && !attacker->isMarkDestroy) {
            player->score += 1;
            if (auto& spawner = SpawnEnemy2::Instance()) spawner->countEnemy -= 1;
            auto& manager = GameManager::Instance();
            if (manager)
                scene().Instantiate(manager->vfx_explosion, touched.transform().position(),
                                    touched.transform().rotation());
            if (manager && manager->mainPlayer) std::erase_if(manager->mainPlayer->enemies, [](auto& e) { return !e; });
            attacker->isMarkDestroy = true;
            scene().Destroy(touched);
            scene().Destroy(gameObject());
            spent = true;
            if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
        }
    }
    if (owner == Owner::Enemy)
        if (auto* gun = touched.GetComponent<Player>()) {
            gun->hp -= 1;
            scene().Destroy(gameObject());
            spent = true;
            if (auto& sound = SoundManager::Instance()) sound->PlaySoundGunHit();
        }
}

}  // namespace vh
