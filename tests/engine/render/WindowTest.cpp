// The window's events as the App sees them, and the windowed run loop, on SDL's offscreen
// driver. Events are pushed into SDL's queue as the system would deliver them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/AudioMixer.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/render/WindowLoop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "tests/engine/render/OffscreenWindow.h"

using namespace vh;

namespace {

constexpr int kWidth = 640, kHeight = 360;

// Counts the quit notifications its object receives.
class QuitWatcher : public Component {
public:
    int quits = 0;
    void OnApplicationQuit() override { ++quits; }
};

// Calls a function in its Update, for events that come from inside a frame.
class OnFrame : public Component {
public:
    std::function<void(long frame)> action;
    void Update() override {
        if (action) action(app().time.frameCount);
    }
};

class WindowEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        window = test::OpenOffscreenWindow(app, kWidth, kHeight, &error);
        ASSERT_TRUE(window) << error;
        app.Install(std::make_unique<CanvasSystem>());
        app.RegisterScene("S", [this](Scene& s) {
            watcher = &s.CreateObject("watcher").AddComponent<QuitWatcher>();
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            canvas.AddComponent<RectTransform>();
            // A button in the top left quarter of the screen.
            auto& b = s.CreateObject("Button", &canvas);
            auto& rt = b.AddComponent<RectTransform>();
            rt.anchorMin = rt.anchorMax = {0.25f, 0.75f};
            rt.sizeDelta = {200, 100};
            b.AddComponent<Image>();
            b.AddComponent<Button>().AddListener([this] { ++clicks; });
            auto& f = s.CreateObject("Name", &canvas);
            auto& frt = f.AddComponent<RectTransform>();
            frt.anchorMin = frt.anchorMax = {0.75f, 0.25f};
            frt.sizeDelta = {300, 80};
            f.AddComponent<Image>();
            field = &f.AddComponent<InputField>();
            field->onEndEdit = [this](const std::string& text) { ended = text; };
        });
        app.LoadScene("S");
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        e.button.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
        Push(e);
    }
    void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    }
    void Key(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        Push(e);
    }
    void Typed(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        Push(e);
    }
    // Delivers the pushed events and runs one frame.
    void Frame() {
        window->PumpEvents(app);
        app.Step();
    }

    App app;
    std::unique_ptr<Window> window;
    QuitWatcher* watcher = nullptr;
    InputField* field = nullptr;
    int clicks = 0;
    std::string ended = "-";
};

TEST_F(WindowEventTest, LeftMouseIsThePointerWithTheOriginAtTheBottomLeft) {
    Mouse(SDL_MOUSEBUTTONDOWN, 100, 50);
    Frame();
    EXPECT_TRUE(app.input.PointerDown());
    EXPECT_EQ(app.input.PointerPosition(), (Vector2{100, kHeight - 50}));
    Mouse(SDL_MOUSEBUTTONUP, 120, 60);
    Frame();
    EXPECT_TRUE(app.input.PointerUp());
    EXPECT_EQ(app.input.PointerPosition(), (Vector2{120, kHeight - 60}));
}

TEST_F(WindowEventTest, AClickOnAButtonThroughTheWindowClicksIt) {
    // The button's centre is at a quarter of the width and three quarters of the height
    // (bottom-left origin), which is a quarter of the height from the window's top.
    Mouse(SDL_MOUSEBUTTONDOWN, kWidth / 4, kHeight / 4);
    Frame();
    Mouse(SDL_MOUSEBUTTONUP, kWidth / 4, kHeight / 4);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(WindowEventTest, TheFirstTouchIsThePointerAndOthersAreIgnored) {
    Finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
    Mouse(SDL_MOUSEBUTTONDOWN, 600, 10, SDL_TOUCH_MOUSEID);  // the copy SDL makes of a touch
    Frame();
    EXPECT_TRUE(app.input.PointerDown());
    EXPECT_EQ(app.input.PointerPosition(), (Vector2{kWidth * 0.25f, kHeight * 0.5f}));
    Finger(SDL_FINGERUP, 8, 0.9f, 0.9f);
    Frame();
    EXPECT_TRUE(app.input.PointerHeld());
    Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
    Frame();
    EXPECT_TRUE(app.input.PointerUp());
}

TEST_F(WindowEventTest, EscapeAndTheSystemBackKeyAreTheBackKey) {
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        Key(key);
        Frame();
        EXPECT_TRUE(app.input.BackKeyDown()) << key;
        Frame();
        EXPECT_FALSE(app.input.BackKeyDown()) << key;
    }
}

TEST_F(WindowEventTest, TypingGoesToTheFocusedInputField) {
    Typed("x");  // nothing is focused yet
    Frame();
    EXPECT_EQ(field->text, "");
    field->focused = true;
    Typed("Jö");
    Typed("rg");
    Key(SDLK_BACKSPACE);
    Key(SDLK_BACKSPACE);
    Frame();
    EXPECT_EQ(field->text, "Jö");
    Key(SDLK_BACKSPACE);
    Frame();
    EXPECT_EQ(field->text, "J");
    // Escape leaves the field instead of going back.
    Key(SDLK_ESCAPE);
    Frame();
    EXPECT_FALSE(field->focused);
    EXPECT_EQ(ended, "J");
    EXPECT_FALSE(app.input.BackKeyDown());
}

TEST_F(WindowEventTest, ClosingTheWindowQuitsTheApp) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
    window->PumpEvents(app);
    EXPECT_TRUE(app.quitRequested);
    EXPECT_EQ(watcher->quits, 1);
}

TEST_F(WindowEventTest, AResizedWindowSetsTheScreenSize) {
    SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 500);
    window->PumpEvents(app);
    EXPECT_EQ(app.screenWidth, 800);
    EXPECT_EQ(app.screenHeight, 500);
}

class RunWindowedTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::UseOffscreenVideo();
        options.width = kWidth;
        options.height = kHeight;
        options.vsync = false;
        options.fixedFrameTime = true;
        app.RegisterScene("S", [this](Scene& s) {
            watcher = &s.CreateObject("watcher").AddComponent<QuitWatcher>();
            onFrame = &s.CreateObject("script").AddComponent<OnFrame>();
        });
        app.LoadScene("S");
        // Tests may run side by side: each writes a file of its own.
        shot = (std::filesystem::temp_directory_path() /
                (std::string("vornhelm-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"))
                   .string();
        std::filesystem::remove(shot);
    }
    App app;
    WindowOptions options;
    QuitWatcher* watcher = nullptr;
    OnFrame* onFrame = nullptr;
    std::string shot;
};

TEST_F(RunWindowedTest, RunsTheGivenFramesAndKeepsTheLastOne) {
    options.frames = 5;
    options.screenshotPath = shot;
    EXPECT_EQ(RunWindowed(app, options), 0);
    EXPECT_EQ(app.time.frameCount, 5);
    ASSERT_NE(app.FindService<Renderer>(), nullptr);
    EXPECT_EQ(app.FindService<Renderer>()->framesDrawn(), 5);
    EXPECT_NE(app.FindService<AudioMixer>(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(app.screenWidth, kWidth);
}

TEST_F(RunWindowedTest, AQuitInsideAFrameEndsTheRunAfterThatFrame) {
    options.screenshotPath = shot;
    onFrame->action = [this](long frame) {
        if (frame == 3) app.Quit();
    };
    EXPECT_EQ(RunWindowed(app, options), 0);
    EXPECT_EQ(app.time.frameCount, 3);
    EXPECT_EQ(watcher->quits, 1);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST_F(RunWindowedTest, ClosingTheWindowRunsTheQuitHandlersAndEndsTheRun) {
    onFrame->action = [](long frame) {
        if (frame != 2) return;
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    };
    EXPECT_EQ(RunWindowed(app, options), 0);
    EXPECT_EQ(app.time.frameCount, 2);
    EXPECT_EQ(watcher->quits, 1);
}

// The offscreen driver accepts a swap interval and does not wait for any display: the loop
// paces such frames to the target frame rate itself (a sleep never ends early, so the frames'
// real seconds add up to at least the target's).
TEST_F(RunWindowedTest, FramesWhoseSwapDidNotWaitArePacedToTheTargetFrameRate) {
    options.vsync = true;
    options.fixedFrameTime = false;
    options.frames = 12;
    app.quality.targetFrameRate = 60;
    EXPECT_EQ(RunWindowed(app, options), 0);
    EXPECT_GE(app.time.unscaledTime, 11 / 60.0 * 0.99) << "the loop ran as fast as the machine draws";
}

// Each case in a process of its own, which has never opened a window.
class RunWindowedWithoutDisplayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(RunWindowedWithoutDisplayTest, SaysSoAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            if (*GetParam()) setenv("SDL_VIDEODRIVER", GetParam(), 1);
            else unsetenv("SDL_VIDEODRIVER");
            App app;
            WindowOptions options;
            options.frames = 1;
            int code = RunWindowed(app, options);
            std::exit(app.time.frameCount == 0 ? code : 100);
        },
        ::testing::ExitedWithCode(kNoDisplayExitCode), "no display available");
}

// No driver named (SDL would fall back to its invisible driver), and a driver that does not exist.
INSTANTIATE_TEST_SUITE_P(Drivers, RunWindowedWithoutDisplayTest, ::testing::Values("", "no-such-display"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "UnknownDriver" : "NoDriverNamed");
                         });

}  // namespace
