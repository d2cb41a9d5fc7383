// The frame cost of one long endless climb ("Gameplay4") played by its bot: the CPU time of a
// frame in windows at the start of the run and at its end, where everything the climb leaves
// below (untaken pickups, their groups) is still in the scene. The two ends are measured in the
// same run, so the ratio shows how the frame grows with the world left behind. So that one run
// climbs for the whole time, the hazards are disarmed (a gate or the lava would end it, and a new
// run starts with an empty world) and the gun's ammunition is topped up after every frame (the
// bot misses pickups higher up, runs dry and falls); everything else plays as it stands.
//
// Target: the frame at the last minute within 1.5x of the frame at the first minute.
//
// Usage: climb_bench [MINUTES]   (game time of the climb, 20 by default)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/BotApp.h"
#include "bench/Windows.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/DeathObject.h"

namespace {

constexpr double kTarget = 1.5;
constexpr int kWindows = 5;           // windows measured at each end of the climb
constexpr int kWindowFrames = 600;    // 10 s of game time each

int CountColliders(vh::Scene& scene) { return static_cast<int>(scene.FindObjectsOfType<vh::Collider>().size()); }

}  // namespace

int main(int argc, char** argv) {
    double minutes = argc > 1 ? std::max(1.0, std::strtod(argv[1], nullptr)) : 20;
    std::unique_ptr<vh::App> owner = vh::bench::MakeBotApp(vh::GameType::Racing2);
    vh::App& app = *owner;
    app.LoadScene(vh::OfflineScene(vh::GameType::Racing2));
    for (vh::DeathObject* hazard : app.activeScene()->FindObjectsOfType<vh::DeathObject>()) hazard->SetEnabled(false);

    const long total = static_cast<long>(minutes * 60 / app.options.frameTime);
    const long windowSpan = static_cast<long>(kWindows) * kWindowFrames;
    // The first windows start once the climb is under way, the last end with the climb.
    const long firstStart = std::min(total - windowSpan, static_cast<long>(10 / app.options.frameTime));
    const long lastStart = total - windowSpan;
    std::vector<double> first, last;
    int firstColliders = 0;
    double windowStart = 0;
    bool ended = false;
    for (long frame = 0; frame < total; ++frame) {
        bool inFirst = frame >= firstStart && frame < firstStart + windowSpan;
        bool inLast = frame >= lastStart;
        long offset = frame - (inLast ? lastStart : firstStart);
        if ((inFirst || inLast) && offset % kWindowFrames == 0) windowStart = vh::bench::ThreadSeconds();
        app.Step();
        if ((inFirst || inLast) && offset % kWindowFrames == kWindowFrames - 1) {
            double us = (vh::bench::ThreadSeconds() - windowStart) * 1e6 / kWindowFrames;
            (inLast ? last : first).push_back(us);
            if (inFirst && first.size() == 1) firstColliders = CountColliders(*app.activeScene());
        }
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End) ended = true;
        if (gm && gm->mainPlayer) gm->mainPlayer->bullets = gm->mainPlayer->maxBullet;
    }
    app.MakeCurrent();
    auto& gm = vh::GameManager::Instance();
    float height = gm && gm->mainPlayer.IsSet() ? gm->mainPlayer->distance : 0;
    int lastColliders = CountColliders(*app.activeScene());

    vh::bench::Summary a = vh::bench::Summarise(first), b = vh::bench::Summarise(last);
    std::printf("Endless climb played by its bot for %.0f minutes of game time (%s), height %.0f\n", minutes,
                ended ? "the run ENDED on the way: the last windows measure its end screen" : "one run", height);
    std::printf("%-22s %10s %10s %10s %10s\n", "frame CPU us", "min", "median", "max", "colliders");
    std::printf("%-22s %10.2f %10.2f %10.2f %10d\n", "first minute", a.min, a.median, a.max, firstColliders);
    std::printf("%-22s %10.2f %10.2f %10.2f %10d\n", "last minute", b.min, b.median, b.max, lastColliders);
    double ratio = b.median / a.median;
    std::printf("last / first minute (medians of %d windows of %d frames): %.2fx (target: within %.1fx): %s\n",
                kWindows, kWindowFrames, ratio, kTarget, ratio <= kTarget ? "met" : "NOT met");
    std::printf("figure climb_last_vs_first_minute %.2f\n", ratio);
    std::printf("figure climb_first_minute_frame_us %.2f\n", a.median);
    std::printf("figure climb_last_minute_frame_us %.2f\n", b.median);
    return ended ? 1 : 0;
}
