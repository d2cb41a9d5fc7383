/*
 * Checks how the match manager turns the stored profile and the state of the gun into targets,
 * texts, a progress bar and a result. A test puts its values into the store or passes them to Play
 * first, because the manager reads them at the start of a match. It then sets the gun's score, hit
 * points, status or position directly and runs a frame or two, which gives the manager time to
 * react before the display or the store is read. A win is decided by the score in level mode while
 * the run is still going, and it is written back to the store.
 */
#include "engine/ui/Canvas.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class GameManagerTest : public PlayFixture {
protected:
    // The bar is drawn by its width, which runs from 0 when empty to 770 when full.
    float BarWidth() { return Manager().progressBarRect->sizeDelta.x; }
};

TEST_F(GameManagerTest, TheLevelTargetFollowsTheStoredLevel) {
    struct Case {
        GameType type;
        int level;
        int maxScore;
        float roadDistance;
    };
    // The cases fit straight lines over the zero-based level: 4 + 2 * level points for Shoot, 2 +
    // level for Survival, and roads of 7 + 2 * level for Racing1 and 5 + 2 * level for Racing2.
    // Shoot at level 3 thus needs 10 points. The target that does not apply to a type stays 0.
    for (const Case& c : {Case{GameType::Shoot, 0, 4, 0}, Case{GameType::Shoot, 3, 10, 0},
                          Case{GameType::Racing1, 0, 0, 7}, Case{GameType::Racing1, 3, 0, 13},
                          Case{GameType::Survival, 0, 2, 0}, Case{GameType::Survival, 5, 7, 0},
                          Case{GameType::Racing2, 0, 0, 5}, Case{GameType::Racing2, 2, 0, 9}}) {
        SCOPED_TRACE(OfflineScene(c.type) + " level " + std::to_string(c.level));
        Play(c.type, Keys::Level, 0, c.level);
        EXPECT_EQ(Manager().maxScore, c.maxScore);
        EXPECT_EQ(Manager().roadDistance, c.roadDistance);
        // The store counts levels from zero and the display from one.
        EXPECT_EQ(TextOf("levelText"), "LEVEL " + std::to_string(c.level + 1));
        EXPECT_EQ(Manager().statusGame, GameManager::StatusGame::Nothing);
    }
}

TEST_F(GameManagerTest, TheOfflineModeChoosesTheDisplay) {
    Play(GameType::Shoot, Keys::Level);
    EXPECT_TRUE(IsActive("levelPanel"));
    EXPECT_FALSE(IsActive("endlessPanel"));
    Play(GameType::Shoot, Keys::Endless);
    EXPECT_FALSE(IsActive("levelPanel"));
    EXPECT_TRUE(IsActive("endlessPanel"));
}

TEST_F(GameManagerTest, StoredRecordsShowAtStartTruncated) {
    // The digit in the key is the game type's index. A record for type 1 therefore shows in
    // Racing1 and leaves Racing2 at "0M", and 12.9 is cut to 12, not rounded to 13.
    store().SetFloat("BestDistance1", 12.9f);
    Play(GameType::Racing1, Keys::Endless);
    EXPECT_EQ(TextOf("bestDistanceText"), "12M");
    Play(GameType::Racing2, Keys::Endless);
    EXPECT_EQ(TextOf("bestDistanceText"), "0M");
    store().SetInt("BestScore2", 17);
    Play(GameType::Survival, Keys::Endless);
    EXPECT_EQ(TextOf("bestCountScoreText"), "17");
}

TEST_F(GameManagerTest, TheEndlessDistanceIsRewrittenOnlyWhenItsWholeNumberChanges) {
    Player& gun = Play(GameType::Racing1, Keys::Endless);
    Vector3 start = gun.transform().position();
    // Subtracting {0, -4, 12.9} lifts the gun by 4 and moves it 12.9 towards lower z, which is the
    // direction that counts as distance.
    gun.transform().SetPosition(start - Vector3{0, -4, 12.9f});
    Frames(2);
    EXPECT_EQ(TextOf("distanceText"), "12M");
    // A marker that the manager would overwrite if it wrote the text again. 12.2 still cuts to 12,
    // so the marker survives; 13.01 gives a new whole number and replaces it.
    Manager().distanceText->text = "unchanged";
    gun.transform().SetPosition(start - Vector3{0, -4, 12.2f});
    Frames(2);
    EXPECT_EQ(TextOf("distanceText"), "unchanged");
    gun.transform().SetPosition(start - Vector3{0, -4, 13.01f});
    Frames(2);
    EXPECT_EQ(TextOf("distanceText"), "13M");
}

TEST_F(GameManagerTest, SurvivalShowsWaveAttackersAndHitPoints) {
    Player& gun = Play(GameType::Survival, Keys::Endless);
    EXPECT_EQ(TextOf("waveText"), "WAVE 1");
    EXPECT_EQ(TextOf("HPText"), "12");
    // Long enough for the second wave to begin, whose attackers then show as "2/2".
    Seconds(2.2f);
    EXPECT_EQ(TextOf("waveText"), "WAVE 2");
    EXPECT_EQ(TextOf("countEnemyText"), "2/2");
    gun.hp = 9;
    Frames(1);
    EXPECT_EQ(TextOf("HPText"), "9");
}

TEST_F(GameManagerTest, TheProgressBarFillsTowardTheTarget) {
    Player& shooter = Play(GameType::Shoot, Keys::Level);
    EXPECT_EQ(Manager().progressBarRect->sizeDelta, (Vector2{0, 40}));
    shooter.score = 2;
    Frames(1);
    // Level 0 needs 4 points, so a score of 2 fills half of the 770.
    EXPECT_FLOAT_EQ(BarWidth(), 385);

    // Level 3 has a road of 13, and the bar is full 2 short of its end. 5.5 of 11 is half, hence
    // 385 again.
    Player& racer = Play(GameType::Racing1, Keys::Level, 0, 3);
    Vector3 start = racer.transform().position();
    racer.transform().SetPosition(start - Vector3{0, -4, 5.5f});
    Frames(2);
    EXPECT_NEAR(BarWidth(), 385, 0.5f);
    racer.transform().SetPosition(start - Vector3{0, -4, 11});
    Frames(2);
    EXPECT_FLOAT_EQ(BarWidth(), 770) << "a road of 13 is full at 11";
    racer.transform().SetPosition(start - Vector3{0, -4, 12});
    Frames(2);
    // Past the full mark the width is capped: 12 of 11 would otherwise give 840.
    EXPECT_FLOAT_EQ(BarWidth(), 770);
}

TEST_F(GameManagerTest, ReachingThePointTargetWinsTheLevel) {
    Player& gun = Play(GameType::Shoot, Keys::Level);
    // One point short of the target of 4, to show that the run goes on until the target is met.
    gun.score = 3;
    Frames(1);
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing);
    gun.score = 4;
    Frames(1);
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::End);
    EXPECT_TRUE(Manager().isWin);
    EXPECT_EQ(store().GetString("LevelMode01"), "OK");
    // The stored level moves on from 0 to 1, so the next match would start at the following level.
    EXPECT_EQ(store().GetInt("CurrentLevel0"), 1);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_TRUE(IsActive("nextButtonGO"));
    // The score stays at or above the target after the win, so a manager that tested it again each
    // frame would raise the stored level a second time.
    gun.score = 5;
    Frames(2);
    EXPECT_EQ(store().GetInt("CurrentLevel0"), 1) << "a level is won once";
}

// Two hits in one frame step from one below the target to one above it.
TEST_F(GameManagerTest, AScoreThatStepsOverTheTargetStillWins) {
    Player& gun = Play(GameType::Survival, Keys::Level, 0, 1);
    ASSERT_EQ(Manager().maxScore, 3);
    gun.score = 2;
    Frames(1);
    // The manager sees 2 and then 4 but never 3, so a check for equality with the target would
    // miss this win.
    gun.score = 4;
    Frames(1);
    EXPECT_TRUE(Manager().isWin);
    EXPECT_EQ(store().GetInt("CurrentLevel2"), 2);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

// A shot still in flight when the run was lost cannot turn the shown loss into a win.
TEST_F(GameManagerTest, AScoreReachedAfterTheRunEndedIsNoWin) {
    Player& gun = Play(GameType::Shoot, Keys::Level);
    // Ending the run from outside, with the score still at 0, stands for a loss. The frame after
    // it lets the manager show the result before the late score arrives.
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
    gun.score = 4;
    Frames(2);
    EXPECT_FALSE(Manager().isWin);
    EXPECT_EQ(store().GetInt("CurrentLevel0"), 0);
    EXPECT_EQ(store().GetString("LevelMode01"), "");
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
}

TEST_F(GameManagerTest, EndlessRunsHaveNoPointTarget) {
    Player& gun = Play(GameType::Shoot, Keys::Endless);
    // Ten times the target of level 0, so a point target left active by mistake would end this
    // run.
    gun.score = 40;
    Frames(2);
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing);
    EXPECT_EQ(TextOf("countScoreText"), "40");
    EXPECT_EQ(store().GetInt("CurrentLevel0"), 0);
}

// The online end panel's lines stand apart, the title above the large place included: no
// text's box reaches into another's.
TEST_F(GameManagerTest, TheOnlineEndPanelKeepsItsTextsApart) {
    auto overlap = [](const Rect& a, const Rect& b) {
        // Two boxes overlap when they cross on both axes. The comparisons are strict, so boxes
        // that merely touch are apart: one from 0 to 40 and another starting at 40 do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    // Stored before the scene loads, so that the room size is in place when the online match sets
    // itself up.
    store().SetInt(Keys::SizeRoom, 2);
    Load(OnlineScene(GameType::Shoot));
    GameObject* panel = Manager().endGameMultiplayerPanel;
    ASSERT_TRUE(panel);
    // No match is played to its end here, so the panel is switched on by hand before its texts are
    // collected and measured.
    panel->SetActive(true);
    std::vector<Text*> texts = panel->GetComponentsInChildren<Text>();
    // Guards the pair loop, which would pass without comparing anything if the panel had fewer
    // than two texts.
    ASSERT_GT(texts.size(), 2u);
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_FALSE(overlap(texts[i]->GetComponent<RectTransform>()->ScreenRect(),
                                 texts[j]->GetComponent<RectTransform>()->ScreenRect()))
                << texts[i]->gameObject().name << " and " << texts[j]->gameObject().name;
    // Closes the connection of the online scene so that it does not outlive this test.
    app.Service<NetService>().client().Disconnect();
}

TEST_F(GameManagerTest, TheFiveTimesVideoButtonAsksForTheCoinReward) {
    Player& gun = Play(GameType::Shoot, Keys::Endless);
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    ASSERT_TRUE(IsActive("endGamePanel"));
    EXPECT_TRUE(Click("WatchAdsX5Coin"));
    // The click leaves a request in the store under this key; whether coins are paid out is not
    // checked here.
    EXPECT_EQ(store().GetInt("VideoAdRewarded"), 1);
}

}  // namespace
}  // namespace vh::test
