#include "game/world/Bullet.h"

#include "engine/core/App.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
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
    myTransform = &transform();
    positionForward = myTransform->Find("PositionForward");
    auto typeGame = GameTypeOfScene(scene().name());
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
    if (!IsOnlineScene(scene().name())) scene().Destroy(gameObject(), kLifetime);
}

void Bullet::Update() {
    if (!positionForward) return;
    myTransform->SetPosition(
        Vector3::MoveTowards(myTransform->position(), positionForward->position(), speed * app().time.deltaTime));
}

void Bullet::OnTriggerEnter(Collider& other) {
    if (spent) return;
    bool online = IsOnlineScene(scene().name());
    auto typeGame = GameTypeOfScene(scene().name());
    GameObject& touched = TouchedObject(other);
    if (touched.CompareTag("Wall") && !online) {
        scene().Destroy(gameObject());
        spent = true;
    }

    if (typeGame == GameType::Shoot && owner == Owner::Enemy && touched.name == "EndGame" && !online) {
        if (auto& spawner = SpawnEnemy::Instance()) spawner->SetEnabled(false);
        if (auto& manager = GameManager::Instance(); manager && manager->mainPlayer)
            manager->mainPlayer->statusPlayer = Player::StatusPlayer::End;
        if (auto& sound = SoundManager::Instance()) sound->PlaySoundGunHit();
    }
    if (typeGame != GameType::Survival || online) return;
    OnSurvivalHit(touched);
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
