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
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/world/DeathObject.h"
#include "engine/store/ProfileStore.h"

namespace {

constexpr double kTarget = 1.5;
constexpr int kWindows = 5;           // windows measured at each end of the climb
constexpr int kWindowFrames = 600;    // 10 s of game time each

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Summary {
    double min = 0, median = 0, max = 0;
};

Summary Summarise(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

vh::BuildSettings LoadSettings() {
    std::string error;
    auto settings = vh::BuildSettings::Load(vh::BuildSettings::DefaultPath(), error);
    if (!settings) {
        std::fprintf(stderr, "climb_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return *settings;
}

int CountColliders(vh::Scene& scene) { return static_cast<int>(scene.FindObjectsOfType<vh::Collider>().size()); }

}  // namespace

int main(int argc, char** argv) {
    double minutes = argc > 1 ? std::max(1.0, std::strtod(argv[1], nullptr)) : 20;
    vh::App app;
    app.SetService(std::make_shared<vh::BuildSettings>(LoadSettings()));
    vh::InstallEngine(app);
    auto bots = std::make_unique<vh::BotSystem>();
    bots->on = true;
    app.Install(std::move(bots));
    vh::RegisterContent(app);
    app.store().SetInt(vh::Keys::TypeGame, vh::GameType::Racing2);
    app.store().SetString(vh::Keys::OfflineMode, vh::Keys::Endless);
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
        if ((inFirst || inLast) && offset % kWindowFrames == 0) windowStart = ThreadSeconds();
        app.Step();
        if ((inFirst || inLast) && offset % kWindowFrames == kWindowFrames - 1) {
            double us = (ThreadSeconds() - windowStart) * 1e6 / kWindowFrames;
            (inLast ? last : first).push_back(us);
            if (inFirst && first.size() == 1) firstColliders = CountColliders(*app.activeScene());
        }
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End) ended = true;
        if (gm && gm->mainPlayer) gm->mainPlayer->bullets = gm->mainPlayer->maxBullet;
        if (std::getenv("CLIMB_TRACE") && frame % 1800 == 0 && gm && gm->mainPlayer.IsSet())
            std::printf("t=%lds y=%.1f bullets=%d colliders=%d\n", frame / 60, gm->mainPlayer->transform().position().y,
                        gm->mainPlayer->bullets, CountColliders(*app.activeScene()));
    }
    app.MakeCurrent();
    auto& gm = vh::GameManager::Instance();
    float height = gm && gm->mainPlayer.IsSet() ? gm->mainPlayer->distance : 0;
    int lastColliders = CountColliders(*app.activeScene());

    Summary a = Summarise(first), b = Summarise(last);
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
