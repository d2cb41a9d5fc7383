#include "game/world/SpawnEnemy2.h"

#include <algorithm>

#include "engine/core/Light.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/EnemyGameplay3.h"

namespace vh {

namespace {
// Attackers are spread over layers from this one up, one layer per attacker, so that each
// attacker's own spot lights can light just its own layer.
constexpr int kFirstAttackerLayer = 10;
// The pause between waves, seconds.
constexpr float kPause = 2;
}  // namespace

int SpawnEnemy2::HealFor(int wave) {
    if (wave <= 5) return 4;
    if (wave <= 10) return 5;
    if (wave <= 15) return 6;
    return 7;
}

void SpawnEnemy2::Start() {
    Instance() = this;
    // Online the room manager only borrows its box: nothing to do each frame.
    if (IsOnlineScene(scene().name())) SetUpdating(false);
}

void SpawnEnemy2::Update() {
    if (onceTime) {
        SpawnWave();
        onceTime = false;
    }
    if (countEnemy != 0) return;
    time += app().time.deltaTime;
    if (time > kPause) {
        onceTime = true;
        time = 0;
        wave += 1;
        auto& manager = GameManager::Instance();
        if (manager && manager->mainPlayer) {
            Player& gun = *manager->mainPlayer;
            gun.hp = std::min(gun.maxHP, gun.hp + HealFor(wave));
        }
    }
}

void SpawnEnemy2::SpawnWave() {
    maxEnemy = std::clamp(wave, 1, 10);
    auto& manager = GameManager::Instance();
    Player* gun = manager && manager->mainPlayer ? manager->mainPlayer.Get() : nullptr;
    int choices = std::min(static_cast<int>(listEnemy.size()), wave);
    Random& random = app().random;
    for (int i = 0; i < maxEnemy && choices > 0; ++i) {
        float x = random.Range(minX, maxX);
        float y = random.Range(minY, maxY);
        float z = random.Range(minZ, maxZ);
        auto attacker = scene().Instantiate(listEnemy[random.Range(0, choices)], {x, y, z}, Quaternion::Identity());
        if (!attacker) continue;
        if (gun) {
            std::erase_if(gun->enemies, [](const Ref<EnemyGameplay3>& e) { return !e; });
            gun->enemies.push_back(attacker->GetComponent<EnemyGameplay3>());
            // Its index in the gun's list picks its layer; its own spot lights light that layer.
            int layer = kFirstAttackerLayer + static_cast<int>(gun->enemies.size()) - 1;
            if (Transform* lights = attacker->transform().Find("ParentSpotLight"))
                for (int c = 0; c < lights->childCount(); ++c)
                    if (auto* light = lights->GetChild(c).gameObject().GetComponent<Light>())
                        light->cullingMask |= 1 << layer;
            gun->SetLayerRecursively(attacker.Get(), layer);
        }
        countEnemy += 1;
    }
}

}  // namespace vh
