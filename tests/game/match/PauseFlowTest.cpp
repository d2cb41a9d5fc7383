/*
 * Plays matches without a window and checks what the back key and the buttons of the pause and end
 * panels do to time, the panels, the gun and the loaded scene. Each test begins with Play and goes
 * on through the back key, named buttons and taps, with a frame stepped where the game must notice
 * a change. A restart builds new scene objects, so Manager() and Gun() are asked again after it.
 */
#include "engine/core/AudioSource.h"
#include "game/foundation/SoundManager.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class PauseFlowTest : public PlayFixture {
protected:
    // The count keeps running, so a test takes a reading first and compares the difference.
    int Clicks() { return SoundManager::Instance()->audioSource->playCount(); }
};

TEST_F(PauseFlowTest, TheBackKeyStopsTimeAndShowsThePausePanelWithAClick) {
    Play(GameType::Racing1);
    int clicks = Clicks();
    Back();
    EXPECT_TRUE(IsActive("pauseGamePanel"));
    EXPECT_EQ(app.time.timeScale, 0.0f);
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(Manager().statusGame, GameManager::StatusGame::Nothing);
}

TEST_F(PauseFlowTest, ResumeRestoresNormalTimeAtOnce) {
    Player& gun = Play(GameType::Racing1);
    Back();
    Tap({100, 650});  // on the pause panel's backdrop, away from its buttons
    EXPECT_TRUE(gun.isStop) << "a paused gun takes no tap";
    ASSERT_TRUE(Click("ResumeGame"));
    EXPECT_FALSE(IsActive("pauseGamePanel"));
    EXPECT_EQ(app.time.timeScale, 1.0f);
    Tap();
    EXPECT_FALSE(gun.isStop);
}

TEST_F(PauseFlowTest, TheEndOfARunPausesNothing) {
    Player& gun = Play(GameType::Racing2, Keys::Endless);
    // Writing the state directly saves playing the run out; the frame after it lets the game open
    // the end panel.
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    Back();
    EXPECT_TRUE(IsActive("pauseGamePanel")) << "the back key works in every state offline";
    EXPECT_TRUE(IsActive("endGamePanel"));
}

TEST_F(PauseFlowTest, RestartFromThePausePanelStartsARunningGame) {
    Play(GameType::Survival);
    // Kept only to compare addresses after the restart, and not dereferenced.
    GameManager* before = &Manager();
    Back();
    ASSERT_EQ(app.time.timeScale, 0.0f);
    ASSERT_TRUE(Click("RestartGame"));
    Frames(1);
    EXPECT_EQ(scene().name(), "Gameplay3");
    EXPECT_NE(&Manager(), before);
    EXPECT_FALSE(IsActive("pauseGamePanel"));
    EXPECT_EQ(app.time.timeScale, 1.0f);
    Tap();
    EXPECT_FALSE(Gun().isStop) << "the restarted gun takes a tap";
}

TEST_F(PauseFlowTest, AfterAWinTheNextLevelButtonPlaysTheNextLevel) {
    Player& gun = Play(GameType::Shoot, Keys::Level);
    // Four points win level 1, and one frame turns the score into a win with its next button.
    gun.score = 4;
    Frames(1);
    ASSERT_TRUE(Click("nextButtonGO"));
    Frames(1);
    EXPECT_EQ(TextOf("levelText"), "LEVEL 2");
    EXPECT_EQ(Manager().maxScore, 6);
    EXPECT_EQ(Gun().score, 0);
}

TEST_F(PauseFlowTest, ExitFromAPausedMatchArrivesInTheMenuWithNormalTime) {
    Play(GameType::Shoot);
    Back();
    ASSERT_TRUE(Click("ExitGame"));
    EXPECT_EQ(scene().name(), "Menu");
    EXPECT_EQ(app.time.timeScale, 1.0f);
}

TEST_F(PauseFlowTest, TheEndPanelsLeadBackToPlayOrToTheMenu) {
    Player& gun = Play(GameType::Racing1, Keys::Endless);
    gun.statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    ASSERT_TRUE(Click("RestartGame"));
    Frames(1);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::Playing);
    Gun().statusPlayer = Player::StatusPlayer::End;
    Frames(1);
    ASSERT_TRUE(Click("ExitGame"));
    EXPECT_EQ(scene().name(), "Menu");
}

}  // namespace
}  // namespace vh::test
