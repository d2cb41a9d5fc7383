// The end of a run: the coins, the records, the level won at the goal, the result panels.
#include "engine/physics/BoxCollider.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

// Most tests here start a run with Play, set the score or the place of the gun, set the status to
// End by hand and run a frame in which the run is settled. The goal tests instead let the touch
// itself end the run.
class EndOfRunTest : public PlayFixture {
protected:
    // Holds the racing gun where its distance reads `distance`, then ends the run.
    void EndRaceAt(float distance) {
        Player& gun = Gun();
        Vector3 at = gun.firstPosition;
        // The road race runs toward negative z and the climb goes up, so a distance of 19.9 means
        // 19.9 less in z for the one and 19.9 more in y for the other.
        if (gun.isGameplay2) at.z -= distance;
        else at.y += distance;
        gun.transform().SetPosition(at);
        // The distance is measured during a frame, so one has to pass at the new place before the
        // run ends; otherwise the old distance would be settled.
        Frames(1);
        gun.statusPlayer = Player::StatusPlayer::End;
        Frames(1);
    }
    // Puts the gun against the goal (placed by the road spawner after the first frame).
    void TouchGoal() {
        GameObject* goal = scene().FindWithTag("Goal");
        ASSERT_NE(goal, nullptr);
        auto* box = goal->GetComponent<BoxCollider>();
        ASSERT_NE(box, nullptr);
        // The box centre is given in the goal's own axes and has to be turned into a world
        // position, as the goal may be moved, turned or scaled.
        Gun().transform().SetPosition(goal->transform().TransformPoint(box->center));
        Frames(3);
    }
};

// The coins depend on the type as well as the score: in these tests 16 points in Shoot pay 2
// coins, and so do 8 in Survival. Low scores pay nothing.
TEST_F(EndOfRunTest, ScoreRunsPayCoinsAndKeepTheBestScore) {
    struct Case {
        GameType type;
        int score;
        int best;
        int coins;
        const char* bestKey;
        int bestAfter;
    };
    for (const Case& c : {Case{GameType::Shoot, 17, 3, 2, "BestScore1", 17}, Case{GameType::Shoot, 5, 30, 0, "BestScore1", 30},
                          Case{GameType::Survival, 7, 0, 1, "BestScore2", 7}, Case{GameType::Survival, 3, 0, 0, "BestScore2", 3}}) {
        SCOPED_TRACE(std::string(DisplayName(c.type)) + " score " + std::to_string(c.score));
        // Starting from 100 shows that the payment is added to the coins and does not replace
        // them.
        store().SetInt("Coin", 100);
        store().SetInt("CountRateGame", 0);
        // The best score is set below the run's score in some rows and above it in another: 17
        // replaces 3, while 5 leaves 30 alone.
        store().SetInt(c.bestKey, c.best);
        Player& gun = Play(c.type, Keys::Endless);
        gun.score = c.score;
        gun.statusPlayer = Player::StatusPlayer::End;
        Frames(1);
        EXPECT_EQ(gun.coin, c.coins);
        EXPECT_EQ(store().GetInt("Coin"), 100 + c.coins);
        EXPECT_EQ(store().GetInt(c.bestKey), c.bestAfter);
        EXPECT_TRUE(IsActive("endGamePanel"));
        EXPECT_EQ(TextOf("coinEndGameText"), std::to_string(c.coins));
        EXPECT_EQ(TextOf("countScoreEndGameText"), std::to_string(c.score));
        EXPECT_EQ(TextOf("bestCountScoreEndGameText"), std::to_string(c.bestAfter));
        EXPECT_EQ(store().GetInt("CountRateGame"), 1);
    }
}

// The fraction is dropped before the tenth is taken: 19.9 counts as 19 and pays 1, 9.99 counts as
// 9 and pays 0, 30.5 counts as 30 and pays 3. Rounding to the nearest would pay 2 and 1 for the
// first two.
TEST_F(EndOfRunTest, RacesPayATenthOfTheWholeDistanceAndKeepTheBestDistance) {
    struct Case {
        GameType type;
        float distance;
        const char* shown;
        int coins;
        const char* bestKey;
    };
    for (const Case& c : {Case{GameType::Racing1, 19.9f, "19M", 1, "BestDistance1"},
                          Case{GameType::Racing2, 9.99f, "9M", 0, "BestDistance2"},
                          Case{GameType::Racing2, 30.5f, "30M", 3, "BestDistance2"}}) {
        SCOPED_TRACE(c.shown);
        store().SetInt("Coin", 0);
        Play(c.type, Keys::Endless);
        EndRaceAt(c.distance);
        EXPECT_EQ(store().GetInt("Coin"), c.coins);
        EXPECT_EQ(TextOf("distanceEndGameText"), c.shown);
        EXPECT_NEAR(store().GetFloat(c.bestKey), c.distance, 1e-4f) << "the fraction is kept";
        EXPECT_EQ(TextOf("bestDistanceEndGameText"), c.shown);
    }
    // Builds on the loop's last row, which left 30.5 as the climb's best; the order of the rows
    // matters here.
    Play(GameType::Racing2, Keys::Endless);
    EndRaceAt(12);
    EXPECT_EQ(TextOf("bestDistanceEndGameText"), "30M") << "a shorter run keeps the best";
}

TEST_F(EndOfRunTest, TheGoalWinsTheRoadRaceLevelAndUnlocksTheNext) {
    Play(GameType::Racing1, Keys::Level, 0, 3);
    Frames(1);
    TouchGoal();
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
    EXPECT_TRUE(Manager().isWin);
    // The level won is 3 of type 1, so the key joins 1 and 3 + 1.
    EXPECT_EQ(store().GetString("LevelMode14"), "OK");
    EXPECT_EQ(store().GetInt("CurrentLevel1"), 4);
    EXPECT_TRUE(IsActive("endGameLevelModePanel"));
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_TRUE(IsActive("nextButtonGO"));

    // The gun leaves the goal and comes back, so that the second contact is a new one. If it
    // counted, the current level would become 5.
    Gun().transform().SetPosition(Gun().firstPosition);
    Frames(2);
    TouchGoal();
    EXPECT_EQ(store().GetInt("CurrentLevel1"), 4) << "a second touch counts nothing";
}

TEST_F(EndOfRunTest, TheClimbsGoalWinsToo) {
    Play(GameType::Racing2, Keys::Level);
    Frames(1);
    TouchGoal();
    EXPECT_TRUE(Manager().isWin);
    // The climb is stored as type 3, and its level goes from 0 to 1.
    EXPECT_EQ(store().GetInt("CurrentLevel3"), 1);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

TEST_F(EndOfRunTest, ALostLevelShowsLoseWithoutTheNextButton) {
    Player& gun = Play(GameType::Racing1, Keys::Level, 0, 2);
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
    EXPECT_FALSE(IsActive("nextButtonGO"));
    EXPECT_FALSE(IsActive("endGamePanel"));
    // A lost level stays the current one: 2 went in and 2 remains.
    EXPECT_EQ(store().GetInt("CurrentLevel1"), 2);
}

TEST_F(EndOfRunTest, TheRunIsSettledOnce) {
    Player& gun = Play(GameType::Shoot, Keys::Endless);
    gun.score = 16;
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    // Setting the status again and running more frames gives a second settlement every chance to
    // happen; it would raise the 2 coins for 16 points to 4.
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(5);
    EXPECT_EQ(store().GetInt("Coin"), 2);
    EXPECT_EQ(store().GetInt("CountRateGame"), 1);
}

// The mode decides only which panel shows. Coins and the count of games are settled without regard
// to it.
TEST_F(EndOfRunTest, WithoutAnOfflineModeNoPanelShowsButTheRunStillCounts) {
    Player& gun = Play(GameType::Survival, "");
    gun.score = 8;
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    EXPECT_FALSE(IsActive("endGamePanel"));
    EXPECT_FALSE(IsActive("endGameLevelModePanel"));
    EXPECT_EQ(store().GetInt("Coin"), 2);
    EXPECT_EQ(store().GetInt("CountRateGame"), 1);
}

}  // namespace
}  // namespace vh::test
