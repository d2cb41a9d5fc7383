#pragma once
// Bots that play each game type, offline and online, as a player would: they read only what a player can see
// (the positions of visible objects and the gun's pose) and act only through taps.
#include <memory>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "game/foundation/GameType.h"

namespace vh {

class App;
class Scene;

// One game type's way of playing. Think runs after each drawn frame and may queue a tap.
class Bot {
public:
    virtual ~Bot() = default;
    virtual void Think(Scene& scene) = 0;

protected:
    // Queues a tap at a screen point (down next frame, up the one after).
    static void Tap(Scene& scene, Vector2 at);
    // Queues a tap on the screen point of a world position; false when it is off screen.
    static bool TapWorld(Scene& scene, Vector3 world);
};

// Makes the bot of a game type.
std::unique_ptr<Bot> MakeBot(GameType typeGame);

// Runs the right bot in every gameplay scene while it is on.
class BotSystem : public EngineSystem {
public:
    bool on = false;
    void SceneLoaded(Scene& scene) override;
    void EndFrame(Scene& scene) override;

private:
    std::unique_ptr<Bot> bot;
};

}  // namespace vh
