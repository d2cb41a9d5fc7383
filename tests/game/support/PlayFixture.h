#pragma once
// A headless game in one of the offline gameplay scenes, entered as the menu enters it (game
// type, offline mode, skin and level stored first), with helpers to reach the gun, tap where a
// world point shows on the screen and count the objects a frame has spawned.
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {

class PlayFixture : public GameFixture {
protected:
    // Stores what the menu stores before an offline run, loads the game type's scene and runs its
    // first frame; returns the spawned gun.
    Player& Play(GameType typeGame, const std::string& mode = Keys::Level, int skinIndex = 0, int level = 0) {
        store().SetInt(Keys::TypeGame, ToInt(typeGame));
        store().SetString(Keys::OfflineMode, mode);
        store().SetInt(Keys::MainIDSkin, skinIndex);
        store().SetInt(Keys::CurrentLevel(ToInt(typeGame)), level);
        Load(OfflineScene(typeGame));
        EXPECT_TRUE(Manager().mainPlayer) << "no gun was spawned";
        return Gun();
    }
    GameManager& Manager() { return *GameManager::Instance(); }
    Player& Gun() { return *Manager().mainPlayer; }
    Rigidbody& Body() { return *Gun().GetComponent<Rigidbody>(); }

    // Active objects of the scene with this name.
    int Count(const std::string& name) {
        int n = 0;
        scene().ForEachObject([&](GameObject& o) { n += o.name == name; });
        return n;
    }
    // A tap on the screen point where `world` shows through the main camera.
    void TapWorld(Vector3 world) {
        Vector3 s = Camera::main()->WorldToScreenPoint(world);
        Tap({s.x, s.y});
    }
    // Presses the pointer for the next frame only and runs that frame.
    void PressOnce(Vector2 at = {640, 360}) {
        app.input.PressPointer(at);
        app.input.ReleasePointer();
        app.Step();
    }
};

}  // namespace vh::test
