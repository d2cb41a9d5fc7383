#include "game/world/Enemy.h"

#include <cassert>

#include "engine/core/App.h"
#include "engine/core/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "game/foundation/GameType.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/Bullet.h"
#include "game/world/SpawnEnemy.h"

namespace vh {

void Enemy::Start() {
    myTransform = &transform();
    if (auto& manager = GameManager::Instance(); manager && manager->mainPlayer)
        player = &manager->mainPlayer->transform();
    if (auto* own = GetComponent<MeshRenderer>()) listMeshRenderer.push_back(own);
    for (int i = 0; i < myTransform->childCount(); ++i)
        if (auto* r = myTransform->GetChild(i).gameObject().GetComponent<MeshRenderer>())
            listMeshRenderer.push_back(r);
    if (!isExcute) return;

    SetRenderersEnabled(false);
    positionBullet = myTransform->Find("PositionBullet");
    positionSpr = myTransform->Find("PositionSpr");

    auto& spawner = SpawnEnemy::Instance();
    assert(currentPosition < static_cast<int>(listFirstPosition.size()) &&
           currentPosition < static_cast<int>(listScale.size()));
    Vector3& stop = listFirstPosition[currentPosition];
    if (stop == Vector3::Zero() && spawner) stop = spawner->listPositionSpawn[currentPosition];
    myTransform->SetPosition(stop);

    float scale = listScale[currentPosition];
    if (scale == 0 && spawner) scale = spawner->listScale[currentPosition];
    myTransform->SetLocalScale({scale, scale, scale});

    float d = isMoveFromLeft ? kEntryOffset : -kEntryOffset;
    myTransform->SetPosition(myTransform->position() + Vector3{0, 0, d});
}

void Enemy::Update() {
    if (!isExcute) return;
    float dt = app().time.deltaTime;
    time += dt;
    if (time <= 0.4f) return;
    if (onceTimeMeshRenderer) {
        SetRenderersEnabled(true);
        onceTimeMeshRenderer = false;
    }
    if (IsOnlineScene(scene().name())) return;
    if (isMoveFirstTime) {
        Vector3 stop = listFirstPosition[currentPosition];
        myTransform->SetPosition(Vector3::MoveTowards(myTransform->position(), stop, kSlideSpeed * dt));
        if (player)
            myTransform->SetRotation(Quaternion::LookRotation(myTransform->position() - player->position()));
        if (myTransform->position() == stop) isMoveFirstTime = false;
        return;
    }
    timeShoot += dt;
    if (timeShoot > 2 && onceTime) {
        Fire();
        onceTime = false;
    }
}

void Enemy::Fire() {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    if (positionBullet) {
        auto shot = scene().Instantiate(manager->bullet, positionBullet->position(), positionBullet->rotation());
        if (shot)
            if (auto* b = shot->GetComponent<Bullet>()) b->owner = Bullet::Owner::Enemy;
    }
    if (positionSpr) scene().Instantiate(manager->vfx_spr, positionSpr->position(), positionSpr->rotation());
}

void Enemy::OnTriggerEnter(Collider& other) {
    if (isExcute || !other.gameObject().CompareTag("Bullet")) return;
    auto* shot = other.gameObject().GetComponent<Bullet>();
    if (!shot || shot->owner != Bullet::Owner::Player || !shot->player || !shot->player->isMainPlayer) return;
    Transform* rootTransform = transform().parent();
    Enemy* root = rootTransform ? rootTransform->gameObject().GetComponent<Enemy>() : nullptr;
    if (!root) return;
    if (auto& spawner = SpawnEnemy::Instance();
        spawner && root->currentPosition < static_cast<int>(spawner->listPositionActive.size()))
        spawner->listPositionActive[root->currentPosition] = false;
    if (!IsOnlineScene(scene().name())) {
        shot->player->score += 1;
        if (auto& manager = GameManager::Instance())
            scene().Instantiate(manager->vfx_explosion, rootTransform->position(), rootTransform->rotation());
        scene().Destroy(rootTransform->gameObject());
    }
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}

void Enemy::SetRenderersEnabled(bool on) {
    for (MeshRenderer* r : listMeshRenderer) r->SetEnabled(on);
}

}  // namespace vh
