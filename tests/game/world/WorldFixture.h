#pragma once
// A gameplay scene with the world in place, and the helpers the world's tests share: the main
// gun, objects by name, and frames of exactly one physics step.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {

class WorldFixture : public GameFixture {
protected:
    // Loads the offline scene of a game type in a mode ("Level" or "Endless") at a stored level.
    void Play(GameType typeGame, const char* mode, int level = 0, int skinIndex = 0) {
        store().SetInt(Keys::TypeGame, ToInt(typeGame));
        store().SetString(Keys::OfflineMode, mode);
        store().SetInt(Keys::CurrentLevel(ToInt(typeGame)), level);
        store().SetInt(Keys::MainIDSkin, skinIndex);
        Load(OfflineScene(typeGame));
    }
    Player& Gun() { return *GameManager::Instance()->mainPlayer; }
    // Frames of 0.02 s: each runs exactly one physics step.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) app.Step(0.02f);
    }
    // The live objects with this name, in creation order.
    std::vector<GameObject*> Named(const std::string& name) {
        std::vector<GameObject*> out;
        scene().ForEachObject([&](GameObject& o) {
            if (o.name == name) out.push_back(&o);
        });
        return out;
    }
    // Holds the gun at a point: it hangs there until its first tap.
    void PlaceGun(Vector3 position) { Gun().transform().SetPosition(position); }
};

}  // namespace vh::test
