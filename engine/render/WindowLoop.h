#pragma once
// The windowed run of an App: opens the window, draws and sounds every frame, and steps the App
// with the measured frame time until it quits, the window closes, or `options.frames` frames ran.
#include <memory>
#include <string>

#include "engine/render/Window.h"

namespace vh {

class App;
class Renderer;
class AudioMixer;

// The exit code of RunWindowed when no window can be opened (no display, no OpenGL 3.3).
constexpr int kNoDisplayExitCode = 3;

// One App in a window, a frame at a time, for callers that drive the frames themselves (the
// script runner): each Frame hands the window's events to the App, steps it, draws and shows.
class WindowRun {
public:
    // Opens the window and installs the renderer and the audio mixer into the App; null with the
    // reason in `error` when no window can be opened.
    static std::unique_ptr<WindowRun> Open(App& app, const WindowOptions& options, std::string& error);
    ~WindowRun();

    // Runs one frame; false once the App has quit (the window was closed or a handler quit).
    bool Frame();
    // Writes the next frame drawn to `path` (PNG).
    void RequestScreenshot(const std::string& path);
    long frames() const { return frameCount; }

private:
    WindowRun(App& app, const WindowOptions& options) : app(app), options(options) {}
    App& app;
    WindowOptions options;
    std::unique_ptr<Window> window;
    Renderer* renderer = nullptr;
    AudioMixer* mixer = nullptr;
    long frameCount = 0;
    int screenshots = 0;
    double lastSeconds = -1;
};

// Runs the App in a window (see Window.h for the input it feeds and the options) until it quits
// or `options.frames` frames ran. Returns 0 after a normal end, or kNoDisplayExitCode with a
// line on standard error when no window could be opened.
int RunWindowed(App& app, const WindowOptions& options);

}  // namespace vh
