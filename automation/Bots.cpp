#include "automation/Bots.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

void Bot::Tap(Scene& scene, Vector2 at) {
    Input& input = scene.app().input;
    input.PressPointer(at);
    input.ReleasePointer();
}

bool Bot::TapWorld(Scene& scene, Vector3 world) {
    Camera* cam = Camera::main();
    if (!cam) return false;
    Vector3 s = cam->WorldToScreenPoint(world);
    const App& app = scene.app();
    if (s.z <= 0 || s.x < 0 || s.y < 0 || s.x > app.screenWidth || s.y > app.screenHeight) return false;
    Tap(scene, {s.x, s.y});
    return true;
}

namespace {

// What a player sees of their gun: where it is, how it moves, which way its muzzle points.
struct GunView {
    Player* gun = nullptr;
    Vector3 position;
    Vector3 velocity;  // from the last two frames
    Vector3 recoil;    // unit vector from the muzzle back through the gun
};

class GunWatcher {
public:
    bool Look(GunView& view) {
        Ref<GameManager>& gm = GameManager::Instance();
        if (!gm || !gm->mainPlayer) return false;
        Player& p = *gm->mainPlayer;
        if (p.statusPlayer != Player::StatusPlayer::Playing) return false;
        view.gun = &p;
        view.position = p.transform().position();
        double now = p.app().time.time;
        float dt = static_cast<float>(now - lastTime);
        view.velocity = hasLast && dt > 0 ? (view.position - lastPosition) / dt : Vector3{};
        if (Transform* muzzle = p.transform().Find("PositionBullet"))
            view.recoil = (view.position - muzzle->position()).Normalized();
        lastPosition = view.position;
        lastTime = now;
        hasLast = true;
        return true;
    }

private:
    Vector3 lastPosition;
    double lastTime = 0;
    bool hasLast = false;
};

// "SHOOT": taps each target that has come into view, before its shot lands.
class ShootBot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        if (now - lastTap < 0.25) return;
        for (GameObject* target : scene.FindGameObjectsWithTag("Enemy")) {
            if (TapWorld(scene, target->transform().position())) {
                lastTap = now;
                return;
            }
        }
    }

private:
    GunWatcher watcher;
    double lastTap = -1;
};

// "RACING 1": hops when the gun has come down and its muzzle points back along the road.
class Racing1Bot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        bool first = lastTap < 0;
        if (!first && now - lastTap < 0.45) return;
        bool settled = view.velocity.y <= 0.3f;
        bool facing = view.recoil.z < -0.3f || first;
        if (settled && facing) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    GunWatcher watcher;
    double lastTap = -1;
};

// "SURVIVAL": keeps the gun aloft near its start height; every tap also fires at the attackers.
class SurvivalBot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        if (lastTap < 0) home = view.position.y;
        if (lastTap >= 0 && now - lastTap < 0.3) return;
        if (lastTap < 0 || (view.position.y < home && view.velocity.y < 0.5f)) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    GunWatcher watcher;
    double lastTap = -1;
    float home = 0;
};

// "RACING 2": climbs by firing while the muzzle points down, saving shots when it does not.
class Racing2Bot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        bool first = lastTap < 0;
        if (!first && now - lastTap < 0.35) return;
        bool pointsDown = view.recoil.y > 0.5f;
        bool sinking = view.velocity.y < 1.0f;
        if (first || (view.gun->bullets > 0 && pointsDown && sinking)) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    GunWatcher watcher;
    double lastTap = -1;
};

}  // namespace

std::unique_ptr<Bot> MakeBot(int typeGame) {
    switch (typeGame) {
        case GameType::Shoot: return std::make_unique<ShootBot>();
        case GameType::Racing1: return std::make_unique<Racing1Bot>();
        case GameType::Survival: return std::make_unique<SurvivalBot>();
        case GameType::Racing2: return std::make_unique<Racing2Bot>();
        default: return nullptr;
    }
}

void BotSystem::SceneLoaded(Scene& scene) {
    typeGame = GameType::IsOnlineScene(scene.name()) ? -1 : GameType::FromSceneName(scene.name());
    bot = typeGame >= 0 ? MakeBot(typeGame) : nullptr;
}

void BotSystem::EndFrame(Scene& scene) {
    if (on && bot) bot->Think(scene);
}

}  // namespace vh
