/*
 * Checks the fade that opens a scene and the closing of a panel, both in relation to the game's
 * time scale. The fade has to run on real time, so it is tested with time stopped; closing a panel
 * has to set the scale back to 1.
 */
#include "engine/core/AudioSource.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/SoundManager.h"
#include "game/foundation/UIPanel.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class SceneTransitionTest : public PlayFixture {};

TEST_F(SceneTransitionTest, TheFadeInTakesOneSecondOfRealTimeEvenWhileTimeStands) {
    app.time.timeScale = 0;
    Play(GameType::Racing1);
    Image* fade = Manager().bgTranstation;
    ASSERT_NE(fade, nullptr);
    EXPECT_TRUE(fade->gameObject().activeSelf());
    Seconds(0.5f);
    EXPECT_TRUE(fade->gameObject().activeSelf());
    EXPECT_NEAR(fade->color.a, 0.5f, 0.05f);
    EXPECT_EQ(fade->color.r, 0.0f);
    // 0.5 + 0.55 = 1.05 s in all, just past the fade's one second.
    Seconds(0.55f);
    EXPECT_FALSE(fade->gameObject().activeSelf());
    EXPECT_EQ(app.time.timeScale, 0.0f) << "a scene loaded with time stopped starts stopped";
}

TEST_F(SceneTransitionTest, ClosingAPanelRestoresNormalTimeAtOnceAndClicks) {
    Play(GameType::Racing1);
    GameObject& panel = *Manager().pauseGamePanel;
    UIPanel* closer = panel.GetComponent<UIPanel>();
    ASSERT_NE(closer, nullptr);
    // From 0 the scale must change, from 1 it must stay.
    for (float scale : {0.0f, 1.0f}) {
        panel.SetActive(true);
        app.time.timeScale = scale;
        int clicks = SoundManager::Instance()->audioSource->playCount();
        closer->ClosePanel();
        EXPECT_EQ(app.time.timeScale, 1.0f);
        EXPECT_FALSE(panel.activeSelf());
        EXPECT_EQ(SoundManager::Instance()->audioSource->playCount(), clicks + 1);
        // Further frames show that no later update undoes the restored scale.
        Frames(2);
        EXPECT_EQ(app.time.timeScale, 1.0f);
    }
}

}  // namespace
}  // namespace vh::test
