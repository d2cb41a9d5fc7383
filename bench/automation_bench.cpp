// Each offline gameplay scene played headless by its bot: frames per second, the share of the
// frame spent in the engine's physics (its own glue included: the frame against bare Bullet is
// frame_bench's), and the peak memory. Physics is timed by two marker systems installed
// just before and just after the engine's systems: between them run only the physics steps (no
// other system has a fixed step) and, at the end of the frame, the physics pass over objects
// moved by their transforms (with the ad overlay's small end-of-frame update beside it). Then
// the time from the App's creation to the menu's first frame. Every measurement runs in a
// child process of its own, so that each scene's peak memory and the menu's start are its own.
//
// Target: the menu's first frame within 150 ms of the App's creation.
//
// Usage: automation_bench [SECONDS]   (game time per scene, 300 by default)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/EngineSystem.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace {

using Clock = std::chrono::steady_clock;

float playSeconds = 300; // game time each scene is played for (the first argument)
constexpr int kEndFrames = 30;      // frames an ended run shows its result before it is retried
constexpr int kMenuStarts = 5;      // cold starts of the menu measured
constexpr double kMenuTargetMs = 150;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Time spent between two marks, summed over the run: in the fixed steps, and at the end of the
// frame.
struct Span {
    Clock::time_point start;
    Clock::duration total{};
    void Start() { start = Clock::now(); }
    void End() { total += Clock::now() - start; }
};

// Installed once just before the engine's systems (opening each span) and once just after them
// (closing it).
class Mark : public vh::EngineSystem {
public:
    Mark(Span& step, Span& sync, bool opens) : step(step), sync(sync), opens(opens) {}
    void FixedStep(vh::Scene&, float) override { opens ? step.Start() : step.End(); }
    void EndFrame(vh::Scene&) override { opens ? sync.Start() : sync.End(); }

private:
    Span &step, &sync;
    bool opens;
};

vh::BuildSettings LoadSettings() {
    std::string error;
    auto settings = vh::BuildSettings::Load(vh::BuildSettings::DefaultPath(), error);
    if (!settings) {
        std::fprintf(stderr, "automation_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return *settings;
}

struct SceneNumbers {
    double frameMs = 0;
    double stepMs = 0;  // the physics steps of the frame
    double syncMs = 0;  // the end-of-frame pass over objects moved by their transforms
    double fps = 0;
    long runs = 0;
    long peakKb = 0;
};

// Plays game type `t` in "Endless" mode for playSeconds, retrying each run that ends.
SceneNumbers PlayScene(vh::GameType t) {
    Span step, sync;
    vh::App app;
    app.SetService(std::make_shared<vh::BuildSettings>(LoadSettings()));
    app.Install(std::make_unique<Mark>(step, sync, true));
    vh::InstallEngine(app);
    app.Install(std::make_unique<Mark>(step, sync, false));
    auto bots = std::make_unique<vh::BotSystem>();
    bots->on = true;
    app.Install(std::move(bots));
    vh::RegisterContent(app);
    app.store().SetInt(vh::Keys::TypeGame, vh::ToInt(t));
    app.store().SetString(vh::Keys::OfflineMode, vh::Keys::Endless);

    SceneNumbers n;
    Clock::duration frames{};
    const long count = static_cast<long>(playSeconds / app.options.frameTime);
    int endedFor = 0;
    for (long i = 0; i < count; ++i) {
        if (i == 0 || endedFor > kEndFrames) {
            app.LoadScene(vh::OfflineScene(t));  // outside the frame: not timed
            endedFor = 0;
            ++n.runs;
        }
        Clock::time_point start = Clock::now();
        app.Step();
        frames += Clock::now() - start;
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End) ++endedFor;
    }
    n.frameMs = Seconds(frames) * 1000 / count;
    n.stepMs = Seconds(step.total) * 1000 / count;
    n.syncMs = Seconds(sync.total) * 1000 / count;
    n.fps = count / Seconds(frames);
    n.peakKb = PeakKilobytes();
    return n;
}

// Milliseconds from the App's creation (the settings read, the engine installed, the content
// registered) to the end of the menu's first frame.
double MenuFirstFrameMs() {
    Clock::time_point start = Clock::now();
    vh::App app;
    app.SetService(std::make_shared<vh::BuildSettings>(LoadSettings()));
    vh::InstallEngine(app);
    vh::RegisterContent(app);
    app.LoadScene(vh::kMenuScene);
    app.Step();
    return Seconds(Clock::now() - start) * 1000;
}

// Runs `measure` in a child process and hands back what it wrote.
template <class T, class Measure>
T InChild(Measure measure) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(1);
    std::fflush(stdout);
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        T value = measure();
        ssize_t written = write(fds[1], &value, sizeof value);
        _exit(written == static_cast<ssize_t>(sizeof value) ? 0 : 1);
    }
    close(fds[1]);
    T value{};
    ssize_t got = read(fds[0], &value, sizeof value);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != static_cast<ssize_t>(sizeof value) || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "automation_bench: a measurement failed\n");
        std::exit(1);
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) playSeconds = std::max(1.0f, std::strtof(argv[1], nullptr));
    std::printf("Each gameplay scene played by its bot, headless, %.0f s of game time (Endless, retried):\n",
                playSeconds);
    std::printf("%-10s %8s %9s %9s %9s %14s %14s %5s %8s\n", "scene", "fps", "frame ms", "step ms", "sync ms",
                "physics share", "frame/physics", "runs", "peak MB");
    std::vector<std::pair<std::string, double>> fps;
    for (vh::GameType t : vh::kGameTypes) {
        SceneNumbers n = InChild<SceneNumbers>([t] { return PlayScene(t); });
        double physics = n.stepMs + n.syncMs;
        double ratio = physics > 0 ? n.frameMs / physics : 0;
        std::printf("%-10s %8.0f %9.4f %9.4f %9.4f %13.0f%% %14.2f %5ld %8.1f\n", vh::OfflineScene(t).c_str(),
                    n.fps, n.frameMs, n.stepMs, n.syncMs, 100 * physics / n.frameMs, ratio, n.runs, n.peakKb / 1024.0);
        fps.emplace_back(vh::OfflineScene(t), n.fps);
    }
    std::printf("\n");

    std::vector<double> starts;
    for (int i = 0; i < kMenuStarts; ++i) starts.push_back(InChild<double>(MenuFirstFrameMs));
    std::sort(starts.begin(), starts.end());
    double median = starts[starts.size() / 2];
    std::printf("menu's first frame from the App's creation (a fresh process each, %d starts): median %.1f ms, "
                "min %.1f, max %.1f\n",
                kMenuStarts, median, starts.front(), starts.back());
    std::printf("against the %.0f ms target: %.2f (%s)\n", kMenuTargetMs, median / kMenuTargetMs,
                median <= kMenuTargetMs ? "met" : "NOT met");
    for (auto& [scene, value] : fps) std::printf("figure bot_play_fps_%s %.0f\n", scene.c_str(), value);
    std::printf("figure menu_first_frame_vs_target %.2f\n", median / kMenuTargetMs);
    return 0;
}
