// What a run shows of its good moments: a pop at each point, "NEW BEST!" for an endless run above
// the stored best, the coins of the five-times video, and the result in its own colour.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/engine/ads/StepUntil.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class PlayFeedbackTest : public PlayFixture {
protected:
    PlayFeedbackTest() { app.clock.Set(12, 0, 0); }

    // Ends the run with `score` points, as a hit and then the run's end would.
    void EndWith(Player& gun, int score) {
        gun.score = score;
        Frames(1);
        gun.statusPlayer = Player::StatusPlayer::End;
        Frames(2);
    }
};

TEST_F(PlayFeedbackTest, APointPopsOverTheScore) {
    Player& gun = Play(GameType::Shoot);
    Frames(1);
    EXPECT_FALSE(IsActive("hitPop"));
    gun.score = 1;
    Frames(1);
    EXPECT_EQ(TextOf("hitPop"), "+1");
    Seconds(1.5f);
    EXPECT_FALSE(IsActive("hitPop"));
}

TEST_F(PlayFeedbackTest, OnlyAnEndlessRunAboveTheStoredBestPopsANewBest) {
    struct Case {
        const char* name;
        const char* mode;
        int best;
        int score;
        bool newBest;
    };
    for (const Case& c : {Case{"above", Keys::Endless, 2, 3, true}, Case{"equal", Keys::Endless, 3, 3, false},
                          Case{"level run", Keys::Level, 0, 3, false}}) {
        SCOPED_TRACE(c.name);
        store().SetInt(Keys::BestScore2, c.best);
        EndWith(Play(GameType::Survival, c.mode), c.score);
        EXPECT_EQ(IsActive("endPop") && TextOf("endPop") == "NEW BEST!", c.newBest);
    }
}

TEST_F(PlayFeedbackTest, TheFiveTimesVideoPopsTheCoinsItPaid) {
    Player& gun = Play(GameType::Shoot, Keys::Endless);
    ASSERT_TRUE(StepUntil(app, [&] { return store().GetString(Keys::RequestRewardAds) == Keys::Ok; }));
    EndWith(gun, 16);
    Seconds(1.5f);
    ASSERT_EQ(gun.coin, 2);

    ASSERT_TRUE(Click("WatchAdsX5Coin"));
    ASSERT_TRUE(StepUntil(app, [&] { return IsActive("endPop") && TextOf("endPop") == "+8 COINS"; }));
    EXPECT_EQ(gun.coin, 10);
}

TEST_F(PlayFeedbackTest, WinAndLossShowInDifferentColours) {
    Color shown[2];
    for (bool win : {true, false}) {
        Player& gun = Play(GameType::Racing1, Keys::Level);
        Manager().isWin = win;
        gun.statusPlayer = Player::StatusPlayer::End;
        Frames(2);
        ASSERT_EQ(TextOf("resultGameText"), win ? "WIN!" : "LOSE!");
        shown[win] = scene().Find("resultGameText")->GetComponent<Text>()->color;
    }
    EXPECT_TRUE(shown[0].r != shown[1].r || shown[0].g != shown[1].g || shown[0].b != shown[1].b);
}

}  // namespace
}  // namespace vh::test
