#include "engine/render/WindowLoop.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

#include "engine/audio/AudioMixer.h"
#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace vh {

namespace {

using Clock = std::chrono::steady_clock;

double Now() { return std::chrono::duration<double>(Clock::now().time_since_epoch()).count(); }

// A file name for the screenshot key: the folder, the local date and time, and a counter.
std::string ScreenshotName(const std::string& folder, int counter) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return (folder.empty() ? std::string(".") : folder) + "/vornhelm-" + stamp + "-" + std::to_string(counter) + ".png";
}

}  // namespace

std::unique_ptr<WindowRun> WindowRun::Open(App& app, const WindowOptions& options, std::string& error) {
    std::unique_ptr<WindowRun> run(new WindowRun(app, options));
    run->window = Window::Open(options, &error);
    if (!run->window) return nullptr;
    app.screenWidth = run->window->drawableWidth();
    app.screenHeight = run->window->drawableHeight();
    if (!app.urlOpener) app.urlOpener = [](const std::string& url) { SDL_OpenURL(url.c_str()); };

    // The renderer and the mixer come after the systems already installed: they draw and sound
    // what the frame made.
    run->renderer = app.FindService<Renderer>();
    if (!run->renderer) {
        auto made = std::make_unique<Renderer>();
        run->renderer = made.get();
        app.Install(std::move(made));
    }
    run->mixer = app.FindService<AudioMixer>();
    if (!run->mixer) {
        auto made = std::make_unique<AudioMixer>(app, options.audio);
        run->mixer = made.get();
        app.Install(std::move(made));
    }
    return run;
}

WindowRun::~WindowRun() {
    // The GL objects and the audio device go before the window does.
    if (renderer) renderer->Shutdown();
    if (mixer) mixer->Shutdown();
}

void WindowRun::RequestScreenshot(const std::string& path) { renderer->RequestScreenshot(path); }

bool WindowRun::Frame() {
    window->PumpEvents(app);
    if (app.quitRequested) return false;

    double now = Now();
    float measured = lastSeconds < 0 ? app.options.frameTime : static_cast<float>(now - lastSeconds);
    lastSeconds = now;
    // A stall (a dragged window, a debugger) must not become one huge step.
    app.Step(options.fixedFrameTime ? -1.0f : std::min(measured, 0.1f));
    ++frameCount;

    if (window->TakeScreenshotRequest()) SaveScreenshot(ScreenshotName(options.screenshotFolder, ++screenshots), app.log);
    bool lastFrame = app.quitRequested || frameCount == options.frames;
    if (lastFrame && !options.screenshotPath.empty()) SaveScreenshot(options.screenshotPath, app.log);
    window->Present();

    // Without the display's pacing, wait out the rest of the target frame time. A swap asked to
    // wait for the display that came back within half a refresh did not wait (offscreen and some
    // virtual displays accept the request and ignore it): those frames are paced here too, or
    // the game would run as fast as the machine draws.
    // A fixed frame time kept to the wall clock lasts that time.
    bool wallClock = options.fixedFrameTime && options.keepToWallClock && options.keepToWallClock();
    int target = wallClock ? static_cast<int>(std::lround(1.0 / app.options.frameTime)) : app.quality.targetFrameRate;
    if (target > 0 && (!options.fixedFrameTime || wallClock)) {
        int refresh = window->refreshRate() > 0 ? window->refreshRate() : target;
        bool displayWaited = window->vsync() && Now() - now >= 0.5 / refresh;
        double left = now + 1.0 / target - Now();
        if (!displayWaited && left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
    }
    return !app.quitRequested;
}

int RunWindowed(App& app, const WindowOptions& options) {
    std::string error;
    std::unique_ptr<WindowRun> run = WindowRun::Open(app, options, error);
    if (!run) {
        std::fprintf(stderr, "vornhelm: %s\n", error.c_str());
        return kNoDisplayExitCode;
    }
    while ((options.frames < 0 || run->frames() < options.frames) && run->Frame()) {
    }
    return 0;
}

}  // namespace vh
