#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, and the translation of
// its events into the App: the left mouse button and the first touch are the primary pointer
// (screen pixels, origin at the bottom left), Escape and the system back key are the back key,
// typing goes to the focused input field, size changes set the App's screen size, and closing
// the window quits the App.
#include <functional>
#include <memory>
#include <string>

struct SDL_Window;

namespace vh {

class App;

struct WindowOptions {
    int width = 1280;               // initial size in window units
    int height = 720;
    std::string title = "Vornhelm";
    bool resizable = true;
    bool vsync = true;              // synchronise with the display when it allows
    int frames = -1;                // the run loop stops after this many frames (-1: until quit)
    std::string screenshotPath;     // the run loop writes the last frame drawn here ("": none)
    std::string screenshotFolder = ".";  // where the screenshot key (F12) writes
    bool fixedFrameTime = false;    // step with the App's headless frame time instead of the clock
    // With a fixed frame time, frames are still kept to the wall clock while this says so (a
    // client in a room, which runs in real time); unset: they run as fast as they draw.
    std::function<bool()> keepToWallClock;
    bool audio = true;              // open the audio device
};

class Window {
public:
    // Opens the window and makes its context current; null with the reason in `error` when
    // there is no display or no suitable OpenGL.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Hands every pending event to the App (see the top of this file).
    void PumpEvents(App& app);
    // Shows the drawn frame.
    void Present();

    int drawableWidth() const;
    int drawableHeight() const;
    // True when the swap was asked to wait for the display's refresh (some drivers accept and
    // do not wait).
    bool vsync() const { return synced; }
    // The display's refreshes per second, 0 when it does not say.
    int refreshRate() const { return refresh; }
    // The screenshot key was pressed since the last call.
    bool TakeScreenshotRequest();

private:
    Window() = default;
    void SetTextInput(App& app);

    SDL_Window* window = nullptr;
    void* context = nullptr;
    bool synced = false;
    int refresh = 0;
    bool screenshotRequested = false;
    bool textInput = false;
    long long pointerFinger = -1;  // the touch that drives the pointer, or -1
};

}  // namespace vh
