// The cost of a frame drawn at 1280×720 in a window (SDL's offscreen driver unless
// SDL_VIDEODRIVER names another): each scene of the game at the default and the highest quality
// level, against the same scene at the same level with its camera's post-processing off, in one
// run. The cost is given as the processor time of the whole process (the software renderer's
// threads included) per frame, which a busy machine changes less, and as the time on the clock. Each case is timed in several windows, the two sides taking turns, so that a machine
// whose load changes during the run weighs on both alike; each window starts from a fresh load
// of the scene, so both sides draw the same frames. Gameplay scenes are played by their bot.
//   render_bench [windows] [frames per window] [only this scene]
#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/BotPlay.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/ProfileKeys.h"

namespace {

using namespace vh;

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

constexpr int kWarmUpFrames = 10;  // the first frames build meshes, shaders, text textures and targets

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread Summary(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

// One window: loads `scene` in a new App drawing into `window`, plays the warm-up, turns the
// cameras' post-processing off when asked, then returns the mean processor and clock
// milliseconds of `frames` frames (the frame's update, its drawing and the swap).
struct Cost {
    double cpu, wall;  // milliseconds per frame
};

Cost WindowMs(Window& window, const BuildSettings& settings, const std::string& scene, int level, bool postOff,
                int frames) {
    App app;
    app.screenWidth = window.drawableWidth();
    app.screenHeight = window.drawableHeight();
    PrepareBotApp(app, settings);
    // A returning player with this quality level, playing without end.
    app.store().SetString(Keys::FirstPlayername, "OK");
    app.store().SetString(Keys::NamePlayer, "Bench");
    app.store().SetString(Keys::FirstQualityGraphic, "OK");
    app.store().SetInt(Keys::QualityGraphic, level);
    app.store().SetString(Keys::OfflineMode, Keys::Endless);
    app.quality.SetQualityLevel(level);
    auto renderer = std::make_unique<Renderer>();
    Renderer* drawing = renderer.get();
    app.Install(std::move(renderer));
    app.LoadScene(scene);

    for (int i = 0; i < kWarmUpFrames; ++i) {
        app.Step();
        window.Present();
    }
    if (postOff)
        for (PostProcessLayer* layer : app.activeScene()->FindObjectsOfType<PostProcessLayer>()) layer->SetEnabled(false);
    app.Step();
    window.Present();

    double start = ProcessCpuMs();
    auto wallStart = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        app.Step();
        window.Present();
    }
    double ms = (ProcessCpuMs() - start) / frames;
    double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count() / frames;
    drawing->Shutdown();
    return {ms, wallMs};
}

}  // namespace

int main(int argc, char** argv) {
    int windows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    int frames = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    std::string only = argc > 3 ? argv[3] : "";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    if (!settings) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    WindowOptions options;
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Open(options, &error);
    if (!window) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }

    struct Case {
        std::string scene;
        int level;
        Spread on, off, onWall, offWall;
    };
    std::vector<Case> cases;
    for (const char* scene : {"Menu", "Gameplay1", "Gameplay2", "Gameplay3", "Gameplay4"})
        for (int level : {3, 5})
            if (only.empty() || only == scene) cases.push_back({scene, level, {}, {}, {}, {}});

    std::printf("frame cost at %dx%d, ms per frame over %d windows of %d frames (min / median / max),\n"
                "processor time of the process and time on the clock\n",
                window->drawableWidth(), window->drawableHeight(), windows, frames);
    for (Case& c : cases) {
        std::vector<double> on, off, onWall, offWall;
        for (int w = 0; w < windows; ++w) {
            // The side that goes first changes from window to window.
            bool offFirst = w % 2 == 1;
            Cost first = WindowMs(*window, *settings, c.scene, c.level, offFirst, frames);
            Cost second = WindowMs(*window, *settings, c.scene, c.level, !offFirst, frames);
            const Cost& withPost = offFirst ? second : first;
            const Cost& without = offFirst ? first : second;
            on.push_back(withPost.cpu);
            off.push_back(without.cpu);
            onWall.push_back(withPost.wall);
            offWall.push_back(without.wall);
        }
        c.on = Summary(on);
        c.off = Summary(off);
        c.onWall = Summary(onWall);
        c.offWall = Summary(offWall);
        std::printf("%-10s level %d  processor: post-processing on %6.1f / %6.1f / %6.1f  off %6.1f / %6.1f / %6.1f"
                    "  on/off %.3f\n",
                    c.scene.c_str(), c.level, c.on.min, c.on.median, c.on.max, c.off.min, c.off.median, c.off.max,
                    c.on.median / c.off.median);
        std::printf("%-10s level %d  clock:     post-processing on %6.1f / %6.1f / %6.1f  off %6.1f / %6.1f / %6.1f"
                    "  on/off %.3f\n",
                    c.scene.c_str(), c.level, c.onWall.min, c.onWall.median, c.onWall.max, c.offWall.min,
                    c.offWall.median, c.offWall.max, c.onWall.median / c.offWall.median);
    }
    for (const Case& c : cases) {
        std::string name = c.scene + "_level" + std::to_string(c.level);
        std::printf("figure frame_cpu_ms_%s %.2f\n", name.c_str(), c.on.median);
        std::printf("figure frame_clock_ms_%s %.2f\n", name.c_str(), c.onWall.median);
        std::printf("figure post_vs_off_cpu_%s %.3f\n", name.c_str(), c.on.median / c.off.median);
        std::printf("figure post_vs_off_clock_%s %.3f\n", name.c_str(), c.onWall.median / c.offWall.median);
    }
    return 0;
}
