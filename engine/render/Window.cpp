/*
 * Opens an SDL window with its OpenGL context and turns SDL's event queue into calls on the App.
 * The run loop calls PumpEvents before it steps the App and Present after the frame is drawn.
 * Between pumps the object carries only a little input state: which touch owns the pointer,
 * whether SDL's text input is on, and whether a screenshot was asked for. Focus is not kept here
 * but looked up in the active scene whenever it is needed.
 */
#include "engine/render/Window.h"

#include <algorithm>

#include <SDL.h>

#include <string>

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {

// The first field that is both focused and interactable wins. A focused field that stops being
// interactable gets no more keys or text.
InputField* FocusedField(App& app) {
    Scene* scene = app.activeScene();
    if (!scene) return nullptr;
    for (InputField* f : scene->FindObjectsOfType<InputField>())
        if (f->focused && f->interactable) return f;
    return nullptr;
}

// Focus is cleared before the handler runs, so a handler that focuses the field again is not
// overruled.
void EndEdit(InputField& field) {
    field.focused = false;
    if (field.onEndEdit) field.onEndEdit(field.text);
}

// Removes the last UTF-8 character.
std::string WithoutLastCharacter(std::string s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        // For "é" (C3 A9), A9 & C0 is 80, so the loop goes on; C3 & C0 is C0, so it stops with
        // both bytes gone.
        if ((c & 0xC0) != 0x80) break;  // stop after a character's first byte
    }
    return s;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Reads SDL's last error, so it must run before another SDL call can replace that text.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail("no display available");
    // Without a display SDL falls back to drivers that show nothing; those only when asked for.
    std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    // The variable may list several drivers separated by commas, hence a search instead of a
    // comparison.
    if ((driver == "offscreen" || driver == "dummy") &&
        !(requested && std::string(requested).find(driver) != std::string::npos)) {
        // No Window exists yet to balance the init, so it is undone by hand. The error is set
        // afterwards, for fail to pick up.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetError("only SDL's invisible '%s' video driver started", driver.c_str());
        return fail("no display available");
    }
    // From here on the window's destructor undoes what was done.
    std::unique_ptr<Window> w(new Window());
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (options.resizable ? SDL_WINDOW_RESIZABLE : 0);
    w->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                                 options.height, flags);
    if (!w->window) return fail("no display available");
    w->context = SDL_GL_CreateContext(w->window);
    if (!w->context) return fail("no OpenGL 3.3 context");
    SDL_GL_MakeCurrent(w->window, w->context);
    // Adaptive sync first, then plain sync; the offscreen driver has neither.
    w->synced = options.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // The swap interval belongs to the current context, which is why the context is made current
    // first.
    if (!w->synced) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(w->window, &mode) == 0) w->refresh = std::max(mode.refresh_rate, 0);
    // SDL may start with text input on. Stopping it matches textInput's initial false; otherwise
    // SetTextInput would see no change and leave it on.
    SDL_StopTextInput();
    return w;
}

Window::~Window() {
    // Either pointer may still be null when Open gave up halfway. The context goes before the
    // window it was made for.
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}

void Window::Present() { SDL_GL_SwapWindow(window); }

bool Window::TakeScreenshotRequest() {
    // Reading clears the flag, so several presses between two calls give one screenshot.
    bool r = screenshotRequested;
    screenshotRequested = false;
    return r;
}

void Window::SetTextInput(App& app) {
    bool want = FocusedField(app) != nullptr;
    if (want == textInput) return;
    textInput = want;
    if (want) SDL_StartTextInput();
    else SDL_StopTextInput();
}

void Window::PumpEvents(App& app) {
    int windowW = 1, windowH = 1;
    SDL_GetWindowSize(window, &windowW, &windowH);
    int drawW = drawableWidth(), drawH = drawableHeight();
    // On a high-density display, a 1280x720 window may have 2560x1440 pixels: both scales are 2,
    // and a click at (100, 50) becomes (200, 1340).
    float sx = static_cast<float>(drawW) / static_cast<float>(windowW > 0 ? windowW : 1);
    float sy = static_cast<float>(drawH) / static_cast<float>(windowH > 0 ? windowH : 1);
    // Window units, origin top left → screen pixels, origin bottom left.
    auto fromWindow = [&](float x, float y) { return Vector2{x * sx, static_cast<float>(drawH) - y * sy}; };
    // SDL gives touch positions as fractions of the window, so they scale by the pixel size
    // directly.
    auto fromTouch = [&](float x, float y) {
        return Vector2{x * static_cast<float>(drawW), static_cast<float>(drawH) - y * static_cast<float>(drawH)};
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            app.Quit();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                app.screenWidth = drawableWidth();
                app.screenHeight = drawableHeight();
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            app.Pause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            app.Pause(false);
            break;
        // Touches also arrive as synthesised mouse events; those are left out.
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
                app.input.PressPointer(fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                app.input.MovePointer(fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                // Moving first makes the release happen where the button went up, even if no
                // motion event reported that place.
                app.input.MovePointer(fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                app.input.ReleasePointer();
            }
            break;
        case SDL_FINGERDOWN:
            // Further fingers are ignored while one owns the pointer. When it lifts, only a new
            // touch can take over, not one already down.
            if (pointerFinger < 0) {
                pointerFinger = e.tfinger.fingerId;
                app.input.PressPointer(fromTouch(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.fingerId == pointerFinger) app.input.MovePointer(fromTouch(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (e.tfinger.fingerId == pointerFinger) {
                app.input.MovePointer(fromTouch(e.tfinger.x, e.tfinger.y));
                app.input.ReleasePointer();
                pointerFinger = -1;
            }
            break;
        case SDL_TEXTINPUT:
            if (InputField* f = FocusedField(app)) f->SetText(f->text + e.text.text);
            break;
        case SDL_KEYDOWN: {
            SDL_Keycode key = e.key.keysym.sym;
            // Looked up again for each key, since an earlier event in the same batch may have
            // changed the focus.
            InputField* field = FocusedField(app);
            if (key == SDLK_F12 && !e.key.repeat) {
                screenshotRequested = true;
            } else if (field && key == SDLK_BACKSPACE) {
                field->SetText(WithoutLastCharacter(field->text));
            } else if (field && (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)) {
                // Leaving the field comes before any back-key meaning of Escape.
                EndEdit(*field);
            } else if ((key == SDLK_ESCAPE || key == SDLK_AC_BACK) && !e.key.repeat) {
                // Ignoring repeats also keeps an Escape held after leaving a field from counting
                // as back.
                app.input.PressBack();
            }
            break;
        }
        default:
            break;
        }
    }
    // Runs once the queue is empty, so focus that changes several times in a batch starts or stops
    // text input at most once.
    SetTextInput(app);
}

}  // namespace vh
