#pragma once
// Windows for tests on SDL's offscreen video driver: Mesa's software OpenGL, no X server.
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Window.h"

namespace vh::test {

// Selects the offscreen driver (unless the environment names another) and keeps one small
// window open for the rest of the process. SDL unloads the OpenGL driver when its last window
// closes, and the leak checker then reports the driver's own allocations as leaks of an unknown
// module; with this window the driver stays loaded and its memory reachable.
inline void UseOffscreenVideo() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static Window* anchor = [] {
        WindowOptions options;
        options.width = options.height = 16;
        std::string error;
        return Window::Open(options, &error).release();
    }();
    (void)anchor;
}

// Opens a window of width × height and gives the App its size; null with the reason in `error`.
inline std::unique_ptr<Window> OpenOffscreenWindow(App& app, int width, int height, std::string* error) {
    UseOffscreenVideo();
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.vsync = false;
    std::unique_ptr<Window> window = Window::Open(options, error);
    if (window) {
        app.screenWidth = window->drawableWidth();
        app.screenHeight = window->drawableHeight();
    }
    return window;
}

}  // namespace vh::test
