// The command line and the script runner of the real executable.
#include <gtest/gtest.h>

#include <algorithm>

#include "Run.h"

using namespace vh::e2e;

namespace {

// Runs the program as a child process through RunVornhelm, with a command line and a script, and
// judges it by its exit status and printed text. Bad arguments must end in status 2 and a failing
// script command in status 1, while the later tests read back printed values to check what the
// profile and the seed carry from run to run. Each test keeps its profile in a TempDir, so runs
// share stored values only where they are given the same directory.
TEST(CommandLine, BadInputGivesOneLineAndStatusTwo) {
    TempDir dir;
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"--frobnicate", "frobnicate"},
        {"--scene Nowhere", "unknown scene 'Nowhere'"},
        {"--script " + dir.File("missing.txt"), "cannot read script"},
        {"--clock 25:00:00", "--clock"},
        {"--fps 0", "fps"},
    };
    for (const Case& c : cases) {
        Result r = RunVornhelm("--profile " + dir.File("p.db") + " " + c.args, "", dir);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
        EXPECT_TRUE(r.Has(c.message)) << c.args << "\n" << r.out;
        // Exactly one newline, so a second message or a usage text after the error would fail the
        // case.
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST(Script, AFailedCommandPrintsItsLineAndExitsWithOne) {
    TempDir dir;
    struct Case {
        std::string command;
        std::string message;
    };
    const Case cases[] = {
        {"click NoSuchButton", "error: line 4: no active button named NoSuchButton"},
        // Level 2 of a fresh profile is locked.
        {"click PanelModeGames\nclick PanelLevelMode\nclick Level2",
         "error: line 6: button Level2 is not interactable"},
        {"until-active HitBox 0.5", "error: line 4: no active object named HitBox within 0.5 s"},
        {"tap 10", "error: line 4: usage: tap X Y"},
        {"jump", "error: line 4: unknown command 'jump'"},
    };
    for (const Case& c : cases) {
        Result r = RunVornhelm("--profile " + dir.File("p.db"),
                               "# wait for the menu\nuntil-scene Menu 20\n\n" + c.command + "\nprint scene\n", dir);
        EXPECT_EQ(r.status, 1) << c.command << "\n" << r.out;
        EXPECT_TRUE(r.Has(c.message + "\n")) << c.command << "\n" << r.out;
        // The script ends with "print scene", so this text would show that the runner went on
        // after the error.
        EXPECT_FALSE(r.Has("scene: Menu")) << c.command << "\n" << r.out;
    }
}

TEST(Script, StoreValuesSetBeforeTheFirstStepAreSeenAndPersist) {
    TempDir dir;
    std::string profile = "--profile " + dir.File("p.db");
    Result first = RunVornhelm(profile, "set store int Coin 250\nset store string NamePlayer Ada\nframes 1\nprint store int Coin\n", dir);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(first.Has("Coin: 250")) << first.out;
    // Same profile path but a new process, so the values can only come from what the first run
    // stored. Nothing is never set and prints as 0.
    Result second = RunVornhelm(profile, "print store int Coin\nprint store string NamePlayer\nprint store float Nothing\n", dir);
    EXPECT_TRUE(second.Has("Coin: 250")) << second.out;
    EXPECT_TRUE(second.Has("NamePlayer: Ada")) << second.out;
    EXPECT_TRUE(second.Has("Nothing: 0")) << second.out;
}

// A run given no seed takes one of its own, so that players who meet do not all draw alike (here
// the generated name of a player who skips the name entry); --verbose tells it, and --seed with
// it repeats the run's draws.
TEST(CommandLine, WithoutASeedEachRunDrawsItsOwnAndTheToldSeedRepeatsIt) {
    const std::string skipName = "until-scene Menu 20\nclick OnCancel\nprint store string NamePlayer\n";
    // A new directory per call keeps a name stored by one run from passing as the next run's draw.
    auto run = [&](const std::string& args) {
        TempDir dir;
        Result r = RunVornhelm("--profile " + dir.File("p.db") + " " + args, skipName, dir);
        EXPECT_EQ(r.status, 0) << r.out;
        return r;
    };
    Result first = run("--verbose"), second = run("--verbose");
    const std::string seed = first.Value("vornhelm: seed ");
    ASSERT_FALSE(seed.empty()) << first.out;
    EXPECT_NE(seed, second.Value("vornhelm: seed "));
    // Keeps the text before the first space; without a space, find gives npos and the whole value
    // stays.
    const std::string replayed = seed.substr(0, seed.find(' '));
    // rfind from position 0 tests the prefix, so the comparison below cannot pass on two missing
    // names.
    ASSERT_EQ(first.Value("NamePlayer: ").rfind("PLAYER#", 0), 0u) << first.out;
    EXPECT_EQ(run("--seed " + replayed).Value("NamePlayer: "), first.Value("NamePlayer: "));
    EXPECT_EQ(run("--seed 1").Value("NamePlayer: "), run("--seed 1").Value("NamePlayer: "));
}

}  // namespace
