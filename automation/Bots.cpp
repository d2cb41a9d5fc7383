#include "automation/Bots.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/Enemy.h"
#include "game/world/EnemyGameplay3.h"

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

// The gun this device plays, while it is in play; otherwise null. Online the controller may point
// at the player who holds the turn; the bot plays its own gun.
Player* PlayingGun() {
    Ref<GameManager>& gm = GameManager::Instance();
    if (!gm || !gm->mainPlayer) return nullptr;
    Player& p = *gm->mainPlayer;
    if (!p.isMainPlayer || p.statusPlayer != Player::StatusPlayer::Playing) return nullptr;
    return &p;
}

class GunWatcher {
public:
    bool Look(GunView& view) {
        Player* gun = PlayingGun();
        if (!gun) return false;
        Player& p = *gun;
        view.gun = &p;
        view.position = p.transform().position();
        double now = p.app().time.time;
        float dt = static_cast<float>(now - lastTime);
        view.velocity = hasLast && dt > 0 ? (view.position - lastPosition) / dt : Vector3{};
        // The muzzle the gun found for itself as it started, rather than a search by name each frame.
        // Its position comes from the pose of what holds it, which leaves out the muzzle's own world
        // rotation (worked out anew whenever the gun moved).
        if (Transform* muzzle = p.positionBullet) {
            Transform* holder = muzzle->parent();
            Vector3 at = holder ? holder->TransformPoint(muzzle->localPosition()) : muzzle->position();
            view.recoil = (view.position - at).Normalized();
        }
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

// Whether a player sees an object: some renderer on it or below it is drawn. It walks the
// subtree itself and stops at the first drawn renderer, with no list of them made on the way
// (the bots ask this every frame); below an inactive object nothing is drawn.
bool Shows(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    for (const auto& component : object.AllComponents()) {
        auto* renderer = dynamic_cast<const MeshRenderer*>(component.get());
        if (renderer && renderer->isActiveAndEnabled()) return true;
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (Shows(t.GetChild(i).gameObject())) return true;
    return false;
}

// Whether a player sees the thing a hit box belongs to (a target stays hidden for a moment after
// it spawns).
bool ShowsOwner(GameObject& hitBox) {
    Transform* parent = hitBox.transform().parent();
    return Shows(parent ? parent->gameObject() : hitBox);
}

// "SHOOT": taps each target that has come into view, before its shot lands. The targets are the
// hit boxes (the objects tagged "Enemy" that carry a target's Enemy), taken in the order they
// appeared, which is the order of their targets in the scene; the list is made again only when
// components joined or left the scene, not walked out of the whole scene every frame.
class ShootBot : public Bot {
public:
    void Think(Scene& scene) override {
        // Online the turn display tells whose turn it is; a tap out of turn does nothing. Where the
        // gun is and how it moves do not matter here.
        Player* gun = PlayingGun();
        if (!gun || !gun->isYourTurn) return;
        double now = scene.app().time.time;
        if (now - lastTap < 0.25) return;
        if (!listed || listedVersion != scene.registryVersion()) {
            hitBoxes.clear();
            for (Enemy* enemy : scene.AllObjectsOfType<Enemy>())
                if (enemy->gameObject().CompareTag("Enemy")) hitBoxes.push_back(enemy);
            listedVersion = scene.registryVersion();
            listed = true;
        }
        for (Enemy* hitBox : hitBoxes) {
            GameObject& target = hitBox->gameObject();
            if (!target.isLive() || !target.activeInHierarchy()) continue;
            if (ShowsOwner(target) && TapWorld(scene, target.transform().position())) {
                lastTap = now;
                return;
            }
        }
    }

private:
    double lastTap = -1;
    // The hit boxes as of the registry version `listedVersion`.
    std::vector<Enemy*> hitBoxes;
    unsigned listedVersion = 0;
    bool listed = false;
};

// "RACING 1": hops when the gun has come down and its muzzle points back along the road. A gun
// held up by a taller piece ahead climbs it as a player would: a tap at the top of each hop,
// whichever way the muzzle points, since every tap lifts the gun by the same amount.
class Racing1Bot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        bool first = lastTap < 0;
        if (first || view.position.z < aheadZ - kProgress) {
            aheadZ = view.position.z;
            lastProgress = now;
        }
        bool blocked = !first && now - lastProgress > kBlockedSeconds;
        if (!first && now - lastTap < (blocked ? kClimbInterval : kInterval)) return;
        bool settled = view.velocity.y <= 0.3f;
        bool facing = view.recoil.z < -0.3f || first;
        // A gun that came to rest facing back is flipped over by a tap, as a player would.
        bool stuck = !first && now - lastTap > kStuckSeconds && view.velocity.Magnitude() < 0.05f;
        if ((settled && (facing || blocked)) || stuck) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    static constexpr double kInterval = 0.45;       // seconds between two hops along the road
    static constexpr double kClimbInterval = 0.2;   // seconds between two taps while climbing
    static constexpr double kStuckSeconds = 1.0;
    static constexpr double kBlockedSeconds = 0.8;  // no headway for this long: a piece ahead blocks the way
    static constexpr float kProgress = 0.25f;       // headway along -z that counts, units
    GunWatcher watcher;
    double lastTap = -1;
    float aheadZ = 0;
    double lastProgress = 0;
};

// "SURVIVAL": keeps the gun aloft near its start height, and fires whenever its muzzle lines
// up with an attacker in view (every tap fires along the muzzle and kicks the gun up).
class SurvivalBot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        double now = scene.app().time.time;
        if (lastTap < 0) home = view.position.y;
        if (lastTap >= 0 && now - lastTap < kCooldown) return;
        bool sinking = view.position.y < home && view.velocity.y < 0.5f;
        if (lastTap < 0 || sinking || AimsAtAttacker(scene, view)) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    static constexpr double kCooldown = 0.3;  // seconds between two taps
    static constexpr float kAimCone = 0.99f;  // cosine of the angle off an attacker that still fires (8 degrees)
    static constexpr double kLookEvery = 0.25;  // seconds between two looks for attackers

    // The attackers in view are looked up afresh a few times a second (a player takes in a new
    // one about as fast); their positions are read every frame.
    bool AimsAtAttacker(Scene& scene, const GunView& view) {
        double now = scene.app().time.time;
        if (now - lastLook >= kLookEvery) {
            attackers.clear();
            for (EnemyGameplay3* attacker : scene.FindObjectsOfType<EnemyGameplay3>())
                if (Shows(attacker->gameObject())) attackers.emplace_back(&attacker->transform());
            // Online the other players' guns are the ones to hit; offline the bot's is the only one.
            if (IsOnlineScene(scene.name()))
                for (Player* other : scene.FindObjectsOfType<Player>())
                    if (other != view.gun && Shows(other->gameObject())) attackers.emplace_back(&other->transform());
            lastLook = now;
        }
        Vector3 aim = view.recoil * -1.0f;
        for (const Ref<Transform>& attacker : attackers) {
            if (!attacker) continue;
            Vector3 toward = (attacker->position() - view.position).Normalized();
            if (Vector3::Dot(aim, toward) > kAimCone) return true;
        }
        return false;
    }

    GunWatcher watcher;
    double lastTap = -1;
    float home = 0;
    std::vector<Ref<Transform>> attackers;
    double lastLook = -1;
};

// "RACING 2": each shot kicks the gun up by the downward part of its muzzle's direction and
// sets it spinning in the plane of the climb; so the bot fires as the spinning muzzle swings
// through straight down (looking one frame ahead, since a tap acts in the next frame). A gun that
// has stopped turning gets a shot whichever way it points, to set it spinning again.
class Racing2Bot : public Bot {
public:
    void Think(Scene& scene) override {
        GunView view;
        if (!watcher.Look(view)) return;
        const App& app = scene.app();
        double now = app.time.time;
        float angle = std::atan2(view.recoil.y, view.recoil.x);
        float dt = app.time.deltaTime;
        float turnRate = hasAngle && dt > 0 ? std::remainder(angle - lastAngle, 2 * std::numbers::pi_v<float>) / dt : 0;
        lastAngle = angle;
        hasAngle = true;

        bool first = lastTap < 0;
        if (!first && (view.gun->bullets <= 0 || now - lastTap < kCooldown)) return;
        bool alignedNextFrame = std::sin(angle + turnRate * app.options.frameTime) > kAligned;
        // A gun that has stopped turning while it falls, or has come to rest on something, will
        // not come round by itself.
        if ((view.position - restPoint).SqrMagnitude() > kRestingRadius * kRestingRadius) {
            restPoint = view.position;
            movingAt = now;
        }
        bool resting = now - movingAt > kRestingSeconds;
        bool stalled = std::fabs(turnRate) < kStalledTurnRate && (view.velocity.y < kStalledFall || resting);
        if (first || alignedNextFrame || stalled) {
            Tap(scene, {640, 360});
            lastTap = now;
        }
    }

private:
    static constexpr double kCooldown = 0.1;         // seconds between two taps
    static constexpr float kAligned = 0.97f;         // sine of the muzzle's angle: within 14 degrees of down
    static constexpr float kStalledTurnRate = 1.0f;  // rad/s below which the muzzle will not come round
    static constexpr float kStalledFall = -1.0f;     // m/s: falling this fast with a stalled muzzle
    static constexpr float kRestingRadius = 0.1f;    // m: within this of one point for kRestingSeconds, the gun lies at rest
    static constexpr double kRestingSeconds = 0.5;

    GunWatcher watcher;
    double lastTap = -1;
    float lastAngle = 0;
    bool hasAngle = false;
    Vector3 restPoint;
    double movingAt = 0;
};

}  // namespace

std::unique_ptr<Bot> MakeBot(GameType typeGame) {
    switch (typeGame) {
        case GameType::Shoot: return std::make_unique<ShootBot>();
        case GameType::Racing1: return std::make_unique<Racing1Bot>();
        case GameType::Survival: return std::make_unique<SurvivalBot>();
        case GameType::Racing2: return std::make_unique<Racing2Bot>();
    }
    return nullptr;
}

void BotSystem::SceneLoaded(Scene& scene) {
    auto gameplay = ParseGameplayScene(scene.name());
    bot = gameplay ? MakeBot(gameplay->type) : nullptr;
}

void BotSystem::EndFrame(Scene& scene) {
    if (on && bot) bot->Think(scene);
}

}  // namespace vh
