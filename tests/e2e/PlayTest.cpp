// The real executable played by scripts as a person would: the menu of a fresh profile, an
// offline level won by clicks and taps, what the profile keeps afterwards, and the bots' demo.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Run.h"

using namespace vh::e2e;

namespace {

// From the splash to the level page, the name entry skipped, into level 1 of the shooting type.
const char* const kEnterLevelOne = R"(until-scene Menu 20
click OnCancel
click PanelModeGames
click PanelLevelMode
click Level1
until-scene Gameplay1 5
)";

// One target of the shooting type: wait for it, let it come to a stop, tap its hit box, and let
// the shot land (long before the target's own shot would).
const char* const kShootOneTarget = R"(until-active HitBox 10
seconds 0.8
tap-world HitBox
seconds 0.5
)";

TEST(FreshProfile, MenuShowsRatingCoinsNameEntryAndGameType) {
    TempDir dir;
    Result r = RunVornhelm("--profile " + dir.File("p.db"), R"(until-scene Menu 20
print text eloText
print text coinText
print active panelEnterName
print text nameTypeGame1
print text numberTypeGame
)", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {"eloText: ELO: 1000[+0]\n", "coinText: 0\n", "panelEnterName: true\n",
                             "nameTypeGame1: SHOOT\n", "numberTypeGame: 1\n"})
        EXPECT_TRUE(r.Has(line)) << line << r.out;
}

TEST(OfflineLevel, WonByClicksAndTapsShowsTheResultAndTheProfileKeepsIt) {
    TempDir dir;
    std::string profile = "--profile " + dir.File("p.db");
    std::string script = kEnterLevelOne;
    script += "print text levelText\n";
    // Level 1 asks for four targets.
    for (int target = 0; target < 4; ++target) script += kShootOneTarget;
    script += "seconds 1\nprint text resultGameText\nprint gun\n";
    Result play = RunVornhelm(profile, script, dir);
    ASSERT_EQ(play.status, 0) << play.out;
    EXPECT_TRUE(play.Has("levelText: LEVEL 1\n")) << play.out;
    EXPECT_TRUE(play.Has("resultGameText: WIN!\n")) << play.out;
    EXPECT_TRUE(play.Has("gun score: 4\n")) << play.out;

    // A second run of the same profile: level 2 is open and current, the skipped name stays.
    Result after = RunVornhelm(profile, R"(print store string LevelMode01
print store int CurrentLevel0
print store string FirstPlayername
print store string NamePlayer
until-scene Menu 20
print active panelEnterName
)", dir);
    ASSERT_EQ(after.status, 0) << after.out;
    EXPECT_TRUE(after.Has("LevelMode01: OK\n")) << after.out;
    EXPECT_TRUE(after.Has("CurrentLevel0: 1\n")) << after.out;
    EXPECT_TRUE(after.Has("FirstPlayername: OK\n")) << after.out;
    EXPECT_TRUE(after.Has("NamePlayer: PLAYER#")) << after.out;
    EXPECT_TRUE(after.Has("panelEnterName: false\n")) << after.out;
}

// The menu button of the pause panel loads the menu from inside its click handler; the script's
// click must deliver it as the canvas does, within a frame, or the scene goes away under it.
TEST(OfflineLevel, PausedAndLeftByTheMenuButtonReachesTheMenu) {
    TempDir dir;
    Result r = RunVornhelm("--profile " + dir.File("p.db") + " --scene Gameplay2", R"(set store int TypeGame 1
set store string OfflineMode Level
frames 2
back
print active pauseGamePanel
print timescale
click ExitGame
until-scene Menu 3
print scene
print timescale
)", dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(r.Has("pauseGamePanel: true\ntimescale: 0\n")) << r.out;
    EXPECT_TRUE(r.Has("scene: Menu\ntimescale: 1\n")) << r.out;
}

// A headless script runs far faster than real time; the ads it waits for still come at the same
// frame of every run with the same seed, because the ad network runs on the game's frame time.
TEST(Ads, AScriptWaitingForTheRewardedVideoSeesItAtTheSameFrameOnEveryRun) {
    // Skin 3 is not owned and not on trial, so its try button waits for a loaded video.
    const char* const script = R"(set store int MainIDSkin 3
set store int TimeIDTry3 -1
until-scene Menu 20
click OnCancel
print ads
seconds 3
print ads
click ButtonTry
until-active AdRewardedVideo 5
print ads
)";
    std::string first;
    for (int run = 0; run < 2; ++run) {
        TempDir dir;
        Result r = RunVornhelm("--seed 5 --profile " + dir.File("p.db"), script, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(r.Has("ads rewarded: OK\nads showing: None\n")) << r.out;
        EXPECT_TRUE(r.Has("ads showing: RewardedVideo\n")) << r.out;
        if (run == 0) first = r.out;
        else EXPECT_EQ(r.out, first);
    }
}

TEST(Demo, EveryBotWinsItsFirstLevel) {
    TempDir dir;
    Result r = RunVornhelm("--bot", "", dir);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* type : {"SHOOT, level 1:", "RACING 1, level 1:", "SURVIVAL, level 1:", "RACING 2, level 1:"})
        EXPECT_TRUE(r.Has(type)) << type << "\n" << r.out;
    size_t wins = 0;
    for (size_t at = r.out.find("result: WIN!"); at != std::string::npos; at = r.out.find("result: WIN!", at + 1))
        ++wins;
    EXPECT_EQ(wins, 4u) << r.out;
    EXPECT_TRUE(r.Has("level 2 unlocked")) << r.out;
}

}  // namespace
