// The small online displays: the waiting dots, the connection state as words, the frame rate.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/match/ConnectingDots.h"
#include "game/match/NetworkStatusLabel.h"
#include "game/match/ShowFPS.h"

namespace vh::test {
namespace {

// The state is the whole part of seconds * 3, modulo 4, so a full cycle of four states takes one
// and a third seconds. For 75.5 that is 226 modulo 4 = 2, hence two dots.
TEST(HudWidgets, TheDotsCycleThreeTimesASecond) {
    struct Case {
        float seconds;
        const char* dots;
    };
    for (Case c : {Case{0, ""}, Case{0.34f, " ."}, Case{0.67f, " . ."}, Case{1.0f, " . . ."}, Case{1.34f, ""},
                   Case{75.5f, " . ."}})
        EXPECT_EQ(ConnectingDots(c.seconds), c.dots) << c.seconds;
}

TEST(HudWidgets, ConnectionStatesReadAsWords) {
    // A space goes before each capital letter, the first one included, which is why the results
    // begin with one.
    EXPECT_EQ(NetworkStatusLabel::SpacedWords("ConnectingToServer"), " Connecting To Server");
    EXPECT_EQ(NetworkStatusLabel::SpacedWords("Joined"), " Joined");
}

TEST(HudWidgets, TheFrameRateLabelStartsHighAndSettlesOnTheFrameRate) {
    App app;
    InstallEngine(app);
    app.RegisterScene("Arena", [](Scene& s) {
        auto& o = s.CreateObject("fps");
        o.AddComponent<ShowFPS>().fpsText = &o.AddComponent<Text>();
    });
    app.LoadScene("Arena");
    app.Step();
    Text& label = *app.activeScene()->Find("fps")->GetComponent<Text>();
    app.Step();
    // The number fits two frames of 1/60 second that each close a tenth of the gap: the smoothed
    // time is 0.19 / 60, and 60 / 0.19 rounds to 316.
    EXPECT_EQ(label.text, "FPS: 316") << "the smoothed frame time starts at 0";
    app.StepFrames(300);
    EXPECT_EQ(label.text, "FPS: 60");
}

}  // namespace
}  // namespace vh::test
