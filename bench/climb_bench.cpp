// The frame cost of one long endless climb ("Gameplay4") played by its bot: the CPU time of a
// frame in windows at the start of a run and at the end of a long one, where everything the climb
// leaves below (untaken pickups, their groups) is still in the scene. Two runs play side by side
// in one process: the long one is first played up to its last minute untimed, the fresh one up
// to 10 s; then their windows alternate (fresh, long, fresh, ...), so that both ends are measured
// under the same load of a shared machine. So that one run climbs for the whole time, the hazards
// are disarmed (a gate or the lava would end it, and a new run starts with an empty world) and the
// gun's ammunition is topped up after every frame (the bot misses pickups higher up, runs dry and
// falls); everything else plays as it stands.
//
// Target: the frame at the last minute within 1.5x of the frame at the first minute.
//
// Usage: climb_bench [MINUTES]   (game time of the long climb, 20 by default)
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

// One climb with its hazards disarmed.
class Climb {
public:
    Climb() : owner(vh::bench::MakeBotApp(vh::GameType::Racing2)), app(*owner) {
        app.LoadScene(vh::OfflineScene(vh::GameType::Racing2));
        for (vh::DeathObject* hazard : app.activeScene()->FindObjectsOfType<vh::DeathObject>())
            hazard->SetEnabled(false);
    }
    // Plays `frames` frames, topping up the gun after each; returns their CPU seconds.
    double Play(long frames) {
        double start = vh::bench::ThreadSeconds();
        for (long i = 0; i < frames; ++i) {
            app.Step();
            app.MakeCurrent();
            auto& gm = vh::GameManager::Instance();
            if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End)
                ended = true;
            if (gm && gm->mainPlayer) gm->mainPlayer->bullets = gm->mainPlayer->maxBullet;
        }
        return vh::bench::ThreadSeconds() - start;
    }
    float Height() {
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        return gm && gm->mainPlayer.IsSet() ? gm->mainPlayer->distance : 0;
    }
    int Colliders() { return CountColliders(*app.activeScene()); }
    float FrameTime() const { return app.options.frameTime; }
    bool ended = false;

private:
    std::unique_ptr<vh::App> owner;
    vh::App& app;
};

}  // namespace

int main(int argc, char** argv) {
    double minutes = argc > 1 ? std::max(1.0, std::strtod(argv[1], nullptr)) : 20;
    Climb fresh, long_;
    const long total = static_cast<long>(minutes * 60 / long_.FrameTime());
    const long windowSpan = static_cast<long>(kWindows) * kWindowFrames;
    long_.Play(total - windowSpan);
    fresh.Play(std::min(total - windowSpan, static_cast<long>(10 / fresh.FrameTime())));
    std::vector<double> first, last, ratios;
    int firstColliders = fresh.Colliders();
    for (int w = 0; w < kWindows; ++w) {
        double a = fresh.Play(kWindowFrames) * 1e6 / kWindowFrames;
        double b = long_.Play(kWindowFrames) * 1e6 / kWindowFrames;
        first.push_back(a);
        last.push_back(b);
        ratios.push_back(b / a);
    }
    bool ended = fresh.ended || long_.ended;
    float height = long_.Height();
    int lastColliders = long_.Colliders();

    vh::bench::Summary a = vh::bench::Summarise(first), b = vh::bench::Summarise(last), r = vh::bench::Summarise(ratios);
    std::printf("Endless climb played by its bot for %.0f minutes of game time (%s), height %.0f\n", minutes,
                ended ? "a run ENDED on the way: its windows measure its end screen" : "no run ended", height);
    std::printf("%-22s %10s %10s %10s %10s\n", "frame CPU us", "min", "median", "max", "colliders");
    std::printf("%-22s %10.2f %10.2f %10.2f %10d\n", "first minute", a.min, a.median, a.max, firstColliders);
    std::printf("%-22s %10.2f %10.2f %10.2f %10d\n", "last minute", b.min, b.median, b.max, lastColliders);
    std::printf("%-22s %10.2f %10.2f %10.2f\n", "ratio of window pairs", r.min, r.median, r.max);
    double ratio = b.median / a.median;
    std::printf("last / first minute (medians of %d windows of %d frames): %.2fx (target: within %.1fx): %s\n",
                kWindows, kWindowFrames, ratio, kTarget, ratio <= kTarget ? "met" : "NOT met");
    std::printf("figure climb_last_vs_first_minute %.2f\n", ratio);
    std::printf("figure climb_first_minute_frame_us %.2f\n", a.median);
    std::printf("figure climb_last_minute_frame_us %.2f\n", b.median);
    return ended ? 1 : 0;
}
