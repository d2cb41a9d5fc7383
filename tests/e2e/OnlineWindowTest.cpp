// One online shooting match of two as a player sees it: the real executable in a window (SDL's
// offscreen driver, Mesa) plays against a headless one on a room server of its own, both driven
// by their bots. The window's screenshots show the turn display through both turns and then the
// end panel, and what it prints tells what those pictures must say. Each turn runs in real time,
// so the case lasts about two and a half minutes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/OnlineScript.h"
#include "tests/e2e/Picture.h"
#include "tests/e2e/RoomServer.h"
#include "tests/e2e/Run.h"

namespace vh::e2e {
namespace {

// Where the online shooting scene draws what the player follows, in reference pixels.
constexpr Region kTurnClock{255, 30, 770, 20};   // the match bar's fill: the turn's clock
constexpr float kTurnClockWidth = 770;
// An empty strip of this player's card (left, orange) and of the opponent's (right, blue), and
// the colours of the two cards at full strength.
constexpr Region kOwnCardCorner{40, 85, 36, 70};
constexpr Region kRivalCardCorner{1204, 85, 36, 70};
constexpr Rgb kOwnCard{255, 143, 31}, kRivalCard{89, 158, 255};
constexpr Region kOwnCardText{40, 80, 220, 90};   // the name and score on each card
constexpr Region kRivalCardText{1020, 80, 220, 90};
constexpr Region kFollowedGun{730, 450, 100, 140};  // the gun the camera follows, in front of it
// The end panel's card, centred above the banner: the place, the coin row and the rating.
constexpr Region kPlace{380, 115, 520, 85};
constexpr Region kCoinRow{520, 205, 240, 64};
constexpr Region kRating{440, 300, 400, 40};
constexpr Region kBesideThePanel{40, 380, 250, 200};

bool ClockOrange(int r, int g, int b) { return r > 220 && g > 150 && g < 205 && b < 100; }
bool Gold(int r, int g, int b) { return r > 220 && g > 185 && b < 150; }

// How far the turn's clock has run, in reference pixels of the bar.
float ClockWidth(const Picture& p) { return Share(p, kTurnClock, ClockOrange) * kTurnClockWidth; }

std::string ReadFile(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A player playing headless on a thread of its own; what it prints goes to a file that the test
// reads while it plays.
class HeadlessPlayer {
public:
    HeadlessPlayer(const std::string& args, const std::string& script, const TempDir& dir)
        : log(dir.File("headless.log")),
          thread([this, args, script, &dir] { result = RunVornhelm(args + " >" + log, script, dir); }) {}
    ~HeadlessPlayer() {
        if (thread.joinable()) thread.join();
    }

    // True once the player has printed `text`; the bound keeps a player that never does from
    // holding up the test.
    bool WaitFor(const std::string& text, std::chrono::seconds bound) {
        for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
            if (ReadFile(log).find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits for the player's run to end; what it printed is the result's output.
    Result Finish() {
        thread.join();
        result.out = ReadFile(log);
        return result;
    }

private:
    const std::string log;
    Result result;
    std::thread thread;
};

// The name in slot 0 of "game listPlayer: 0=Bob 1=Ann": the player who shoots first.
std::string FirstShooter(const Result& r) {
    std::string slots = r.Value("game listPlayer: ");
    if (slots.rfind("0=", 0) != 0) return "";
    return slots.substr(2, slots.find(' ') - 2);
}

// The end panel's texts for a place in a room of two, from a rating of 1000.
int RatingChange(int place) { return place == 1 ? 5 : -3; }
std::string PlaceText(int place) { return place == 1 ? "1ST" : "2ND"; }

TEST(OnlineWindow, AShootingMatchShowsWhoseTurnItIsAndEndsOnThePlaceCoinsAndRating) {
    Server server;
    std::optional<std::string> address = server.Address();
    ASSERT_TRUE(address);
    TempDir dir, other;
    const std::string join = "--bot --server " + *address + " --profile ";

    // Bob opens the room, stays until well after Ann's end panel has placed her, and leaves.
    HeadlessPlayer bob(join + other.File("b.db"),
                       IntoOnlineScene("Bob", 0, 2) + "until-game SearchingForPlayer 30\nprint game\n" +
                           "until-game End 300\nseconds 1\nprint gun\nprint store int Elo\nseconds 12\nquit\n",
                       other);
    // Ann asks for a room once Bob is in his: two players asking at once could each open one.
    ASSERT_TRUE(bob.WaitFor("game room: ", std::chrono::seconds(60)));

    const std::string firstEarly = dir.File("first-early.png"), firstLater = dir.File("first-later.png"),
                      second = dir.File("second.png"), end = dir.File("end.png");
    Result ann = RunVornhelmWindowed(
        join + dir.File("a.db"),
        IntoOnlineScene("Ann", 0, 2) +
            "until-game Playing 90\nprint game\n"
            // Frames rather than seconds: on a loaded machine the window draws fewer frames a
            // second, and the shots must still fall within the first turn's minute.
            "frames 30\nscreenshot " + firstEarly + "\nframes 150\nscreenshot " + firstLater + "\n"
            // The hand-over: the start sequence again, then the other player's turn.
            "until-game Start 120\nuntil-game Playing 30\nseconds 0.5\nscreenshot " + second + "\n"
            "until-game End 120\nuntil-active positionEndGameMultiplayerText 5\n"
            // The interstitial that follows the panel plays its five seconds and closes.
            "seconds 6\nprint ads\nscreenshot " + end + "\n"
            "print gun\nprint store int Elo\nprint store int ResultElo\nprint store int Coin\n"
            "print text positionEndGameMultiplayerText\nprint text coinEndGameMultiplayerText\n"
            "print text eloEndGameMultiplayerText\nprint text namePlayerText\nprint text nameEnemyText\n"
            "print text myScoreText\nprint text enemyScoreText\nquit\n",
        dir);
    Result headless = bob.Finish();
    ASSERT_EQ(ann.status, 0) << ann.out;
    ASSERT_EQ(headless.status, 0) << headless.out;

    // What the two players printed: the places follow the scores (equal scores: the first shooter
    // ahead), and each end panel says the place, the coins and the rating its profile holds.
    const std::string first = FirstShooter(ann);
    ASSERT_TRUE(first == "Ann" || first == "Bob") << ann.out;
    const int annScore = std::atoi(ann.Value("gun score: ").c_str()), bobScore = std::atoi(headless.Value("gun score: ").c_str());
    const int annPlace = std::atoi(ann.Value("gun place: ").c_str()), bobPlace = std::atoi(headless.Value("gun place: ").c_str());
    const bool annWins = annScore > bobScore || (annScore == bobScore && first == "Ann");
    EXPECT_EQ(annPlace, annWins ? 1 : 2) << "Ann " << annScore << ", Bob " << bobScore;
    EXPECT_EQ(bobPlace, annWins ? 2 : 1) << "Ann " << annScore << ", Bob " << bobScore;
    const int change = RatingChange(annPlace);
    EXPECT_EQ(ann.Value("\nElo: "), std::to_string(1000 + change));
    EXPECT_EQ(ann.Value("ResultElo: "), std::to_string(change));
    EXPECT_EQ(headless.Value("\nElo: "), std::to_string(1000 + RatingChange(bobPlace)));
    EXPECT_EQ(ann.Value("positionEndGameMultiplayerText: "), PlaceText(annPlace));
    EXPECT_EQ(ann.Value("eloEndGameMultiplayerText: "),
              std::to_string(1000 + change) + (change >= 0 ? "[+" : "[") + std::to_string(change) + "]");
    EXPECT_EQ(ann.Value("coinEndGameMultiplayerText: "), ann.Value("gun coins: "));
    EXPECT_EQ(ann.Value("\nCoin: "), ann.Value("gun coins: ")) << "the panel's coins are the ones paid";
    // The turn display's cards: each player's name and final score.
    EXPECT_EQ(ann.Value("namePlayerText: "), "Ann");
    EXPECT_EQ(ann.Value("nameEnemyText: "), "Bob");
    EXPECT_EQ(ann.Value("\nmyScoreText: "), std::to_string(annScore));
    EXPECT_EQ(ann.Value("enemyScoreText: "), std::to_string(bobScore));
    EXPECT_EQ(ann.Value("ads showing: "), "None") << "the interstitial has closed over the end panel";

    Picture early(firstEarly), later(firstLater), next(second), over(end);
    ExpectDrawn(early, "first turn");
    ExpectDrawn(later, "first turn, later");
    ExpectDrawn(next, "second turn");
    ExpectDrawn(over, "end panel");
    if (HasFatalFailure()) return;

    // The card of the player whose turn it is stands at full strength, the other one faded.
    const Picture& annsTurn = first == "Ann" ? early : next;
    const Picture& bobsTurn = first == "Ann" ? next : early;
    EXPECT_LT(ColourDistance(annsTurn, kOwnCardCorner, kOwnCard), 6) << "Ann's card in Ann's turn";
    EXPECT_GT(ColourDistance(bobsTurn, kOwnCardCorner, kOwnCard), 20) << "Ann's card in Bob's turn";
    EXPECT_LT(ColourDistance(bobsTurn, kRivalCardCorner, kRivalCard), 6) << "Bob's card in Bob's turn";
    EXPECT_GT(ColourDistance(annsTurn, kRivalCardCorner, kRivalCard), 20) << "Bob's card in Ann's turn";
    for (const Picture* turn : {&early, &later, &next}) {
        EXPECT_GT(BrightShare(*turn, kOwnCardText, 200), 0.03f) << "Ann's name and score";
        EXPECT_GT(BrightShare(*turn, kRivalCardText, 200), 0.03f) << "Bob's name and score";
    }
    // The turn's clock runs along the bar, and starts again for the second turn.
    EXPECT_GT(ClockWidth(early), 0);
    EXPECT_GT(ClockWidth(later), ClockWidth(early) + 10);
    EXPECT_LT(ClockWidth(next), ClockWidth(later));
    // The gun the camera follows stands dark against the light floor in both turns.
    EXPECT_GT(DarkShare(early, kFollowedGun, 60), 0.08f);
    EXPECT_GT(DarkShare(next, kFollowedGun, 60), 0.08f);

    // The end panel over the dimmed scene: the place in large gold, the coins beside their gold
    // coin, the rating in white.
    EXPECT_GT(Share(over, kPlace, Gold), 0.08f);
    EXPECT_GT(Share(over, kCoinRow, Gold), 0.08f);
    EXPECT_GT(BrightShare(over, kRating, 200), 0.05f);
    EXPECT_LT(MeanLuminance(over, kBesideThePanel), 0.6f * MeanLuminance(early, kBesideThePanel));
}

}  // namespace
}  // namespace vh::e2e
