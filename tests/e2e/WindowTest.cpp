// The game in a window, as a player sees it: the real executable draws with Mesa and no display
// (SDL's offscreen driver), scripts take screenshots of the splash, the menu and moments of each
// gameplay scene, and the pictures are checked for what proves that drawing happened: variety,
// text standing out from what it lies on, effects that change the image. Never pixel by pixel.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "tests/e2e/OnlineScript.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RoomServer.h"
#include "tests/e2e/Run.h"

using namespace vh::e2e;

namespace {

// A player who has named themselves and chosen a quality level: no name entry on the way in.
std::string Returning(int quality) {
    return "set store string FirstPlayername OK\n"
           "set store string NamePlayer Tester\n"
           "set store string FirstQualityGraphic OK\n"
           "set store int QualityGraphic " +
           std::to_string(quality) + "\n";
}

TEST(Window, SplashMenuAndTheQualityLevelsAreDrawn) {
    TempDir dir;
    const std::string splash = dir.File("splash.png"), high = dir.File("high.png"), low = dir.File("low.png");
    // The splash once its logo is in; the menu at the highest level, then at the lowest.
    Result r = RunVornhelmWindowed("--profile " + dir.File("p.db"),
                                   Returning(5) + "frames 120\nscreenshot " + splash +
                                       "\nuntil-scene Menu 10\nframes 40\nclick ClosePanel\nframes 30\n"
                                       "screenshot " + high +
                                       "\nclick PanelSetting\nclick SetQualityGraphic\nprint text nameQualityText\n"
                                       "click ClosePanel\nframes 30\nscreenshot " + low + "\nquit\n",
                                   dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Has("nameQualityText: Very Low")) << r.out;

    Picture logo(splash), best(high), plain(low);
    ExpectDrawn(logo, "splash");
    ExpectDrawn(best, "menu at the highest level");
    ExpectDrawn(plain, "menu at the lowest level");
    if (HasFatalFailure()) return;

    // The splash: the game's name stands out from the plain background around the logo.
    const Region title{380, 480, 520, 70}, corner{0, 0, 240, 120};
    EXPECT_LT(Spread(logo, corner), 1.0f) << "the background is one grey";
    EXPECT_GT(std::fabs(MeanLuminance(logo, title) - MeanLuminance(logo, corner)), 40.0f);
    EXPECT_GT(Spread(logo, title), 30.0f);

    // The menu: the white label of the play button on its orange face, the player's name on their card.
    const Region playLabel{690, 515, 160, 55}, playFace{630, 500, 50, 80}, nameText{135, 30, 110, 40};
    for (const Picture* menu : {&best, &plain}) {
        EXPECT_GT(BrightShare(*menu, playLabel, 235), 0.1f) << "the label's white";
        EXPECT_LT(BrightShare(*menu, playFace, 235), 0.01f) << "the face around it";
        EXPECT_GT(BrightShare(*menu, nameText, 200), 0.1f) << "the name on the dark card";
    }

    // The quality level changes the 3D showroom (post-processing, resolution, shadows), while the
    // canvas drawn over it stays as it was.
    const Region showroom{400, 180, 480, 300}, playerCard{40, 20, 80, 100};
    EXPECT_GT(Difference(best, plain, showroom), 2.0f);
    EXPECT_LT(Difference(best, plain, playerCard), 1.0f);
}

// One gameplay scene ("Gameplay1" .. "Gameplay4") per case, each its own run of the game.
class WindowGameplay : public ::testing::TestWithParam<int> {};

TEST_P(WindowGameplay, TheSceneDrawsItsWorldAndItsDisplay) {
    TempDir dir;
    const std::string early = dir.File("early.png"), later = dir.File("later.png");
    // An endless run, so that the score card is up; the bot plays.
    Result r = RunVornhelmWindowed(
        "--profile " + dir.File("p.db") + " --scene Gameplay" + std::to_string(GetParam()) + " --bot",
        "set store string OfflineMode Endless\nframes 40\nscreenshot " + early + "\nframes 60\nscreenshot " + later +
            "\nquit\n",
        dir);
    ASSERT_EQ(r.status, 0) << r.out;
    Picture first(early), second(later);
    ExpectDrawn(first, "early");
    ExpectDrawn(second, "later");
    if (HasFatalFailure()) return;

    // The score card at the top: its value and best in bright text on the dark card.
    const Region scoreValue{560, 25, 160, 60}, cardCorner{495, 16, 20, 16};
    EXPECT_GT(BrightShare(second, scoreValue, 200), 0.03f);
    EXPECT_LT(MeanLuminance(second, cardCorner), 70.0f);
    // The world below it moves between the two moments: each frame is drawn anew.
    const Region world{0, 140, 1280, 460};
    EXPECT_GT(Difference(first, second, world), 0.5f);
}

INSTANTIATE_TEST_SUITE_P(EachScene, WindowGameplay, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Gameplay" + std::to_string(info.param); });

TEST(Window, FramesAndScreenshotWriteTheLastFrameDrawn) {
    TempDir dir;
    const std::string shot = dir.File("last.png");
    Result r = RunVornhelmWindowed("--profile " + dir.File("p.db") + " --frames 30 --screenshot " + shot, "", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    Picture p(shot);
    ASSERT_TRUE(p.Loaded());
    EXPECT_EQ(p.width, 1280);
    EXPECT_EQ(p.height, 720);
}

// A race of two online on the room server, seen in the window of the first player while the
// second plays headless: once the match is under way the world is as bright
// as the same race offline, with nothing of the waiting screen left over it.
TEST(Window, AnOnlineRaceIsLitLikeTheOfflineOne) {
    Server server;
    std::optional<std::string> address = server.Address();
    ASSERT_TRUE(address);
    TempDir dir;
    const std::string online = dir.File("online.png"), offline = dir.File("offline.png");
    const std::string join = "--bot --server " + *address + " --profile ";
    auto enter = [](const std::string& name, const std::string& then) {
        return IntoOnlineScene(name, 1, 2) + "until-game Playing 90\nframes 10\n" + then + "quit\n";
    };
    Result first, second;
    std::thread windowed([&] {
        first = RunVornhelmWindowed(join + dir.File("a.db"), enter("Ann", "screenshot " + online + "\n"), dir);
    });
    // Asking for a room a moment later, the second player joins the first one's.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    TempDir other;
    second = RunVornhelm(join + other.File("b.db"), enter("Bob", ""), other);
    windowed.join();
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(second.status, 0) << second.out;

    Result alone = RunVornhelmWindowed("--bot --profile " + dir.File("c.db") + " --scene Gameplay2",
                                       "frames 120\nscreenshot " + offline + "\nquit\n", dir);
    ASSERT_EQ(alone.status, 0) << alone.out;
    Picture match(online), race(offline);
    ExpectDrawn(match, "online");
    ExpectDrawn(race, "offline");
    if (HasFatalFailure()) return;
    const Region world{0, 140, 1280, 460};
    EXPECT_GT(MeanLuminance(match, world), 0.8f * MeanLuminance(race, world));
}

}  // namespace
