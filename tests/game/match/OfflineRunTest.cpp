// Whole offline runs from a fresh profile, played by simple players of each game type until the
// run ends: the right result panel, and the stored keys as the run leaves them.
#include "game/world/Enemy.h"
#include "game/world/EnemyGameplay3.h"
#include "tests/game/support/PlayFixture.h"
#include "tests/game/support/Seen.h"

namespace vh::test {
namespace {

constexpr int kMaxFrames = 60 * 120;

class OfflineRunTest : public PlayFixture {
protected:
    bool Running() { return Gun().statusPlayer == Player::StatusPlayer::Playing; }
    Vector3 Muzzle() { return (Gun().positionBullet->position() - Gun().transform().position()).Normalized(); }

    // Taps each target once, as soon as it has slid into place.
    void PlayShooting() {
        Seen<Enemy> tapped;
        for (int f = 0; f < kMaxFrames && Running(); ++f) {
            Enemy* next = nullptr;
            for (Enemy* e : scene().FindObjectsOfType<Enemy>())
                if (e->isExcute && !e->isMoveFirstTime && !tapped.Contains(e)) next = e;
            if (next) {
                tapped.Insert(next);
                TapWorld(next->transform().Find("HitBox")->position());
            } else {
                Frames(1);
            }
        }
    }
    // Taps whenever the gun has come to rest.
    // Hops when the gun has come down with its barrel pointing back, so the kick carries it on.
    // Taps at a player's steady rhythm, a little more than two taps a second.
    void PlayRoadRace() {
        for (int f = 0; f < kMaxFrames && Running(); f += 27) {
            Tap();
            Frames(26);
        }
    }
    // Taps whenever the gun comes to rest, however it lies: it makes some way and then falls.
    void PlayRoadRaceCarelessly() {
        int still = 0;
        for (int f = 0; f < kMaxFrames && Running(); ++f) {
            still = Gun().isStop || Body().velocity().Magnitude() < 0.3f ? still + 1 : 0;
            if (still > 4) {
                Tap();
                still = 0;
                Frames(30);
            } else {
                Frames(1);
            }
        }
    }
    // Taps when the muzzle looks at an attacker, and to keep off the floor.
    void PlaySurvival() {
        for (int f = 0; f < kMaxFrames && Running(); ++f) {
            bool aimed = false;
            for (auto& enemy : Gun().enemies)
                if (enemy && Vector3::Dot((enemy->transform().position() - Gun().transform().position()).Normalized(),
                                          Muzzle()) > 0.94f)
                    aimed = true;
            bool low = Gun().transform().position().y < 1.5f && f % 20 == 0;
            if (aimed || low || f == 0) PressOnce();
            else Frames(1);
        }
    }
    // Taps near the top of each hop when the muzzle points down, so that the kick climbs.
    void PlayClimb() {
        int sinceTap = 100;
        for (int f = 0; f < kMaxFrames && Running(); ++f, ++sinceTap) {
            bool down = -Muzzle().y > 0.7f;
            if (f == 0 || (sinceTap > 12 && down && Body().velocity().y < 0.3f)) {
                PressOnce();
                sinceTap = 0;
            } else {
                Frames(1);
            }
        }
    }
    void Finish() {
        Frames(2);
        EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
    }
};

TEST_F(OfflineRunTest, ShootingLevelOneIsWonAtFourPoints) {
    Play(GameType::Shoot, Keys::Level);
    PlayShooting();
    Finish();
    EXPECT_EQ(Gun().score, 4);
    EXPECT_TRUE(IsActive("endGameLevelModePanel"));
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_EQ(TextOf("coinEndGameLevelModeText"), "0");
    EXPECT_EQ(store().GetString("LevelMode01"), "OK");
    EXPECT_EQ(store().GetInt("CurrentLevel0"), 1);
    EXPECT_EQ(store().GetInt("Coin"), 0);
    EXPECT_EQ(store().GetInt("CountRateGame"), 1);
    EXPECT_EQ(store().GetInt("BestScore1"), 0) << "level runs keep no record";
}

TEST_F(OfflineRunTest, AnEndlessShootingRunEndsWhenATargetsShotGetsThrough) {
    Play(GameType::Shoot, Keys::Endless);
    for (int f = 0; f < kMaxFrames && Running(); ++f) Frames(1);
    Finish();
    EXPECT_TRUE(IsActive("endGamePanel"));
    EXPECT_EQ(TextOf("countScoreEndGameText"), "0");
    EXPECT_EQ(TextOf("bestCountScoreEndGameText"), "0");
    EXPECT_EQ(store().GetInt("CountRateGame"), 1);
}

TEST_F(OfflineRunTest, TheRoadRaceOfLevelOneEndsAtTheGoal) {
    Play(GameType::Racing1, Keys::Level);
    PlayRoadRace();
    Finish();
    EXPECT_TRUE(Manager().isWin);
    EXPECT_GE(Gun().distance, 7.0f);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_TRUE(IsActive("nextButtonGO"));
    EXPECT_EQ(store().GetString("LevelMode11"), "OK");
    EXPECT_EQ(store().GetInt("CurrentLevel1"), 1);
    EXPECT_EQ(store().GetInt("Coin"), Mathf::Truncate(Gun().distance) / 10);
}

TEST_F(OfflineRunTest, AnEndlessRoadRaceKeepsItsDistance) {
    Play(GameType::Racing1, Keys::Endless);
    PlayRoadRaceCarelessly();
    // A gun that has not fallen yet is tipped off the side of the road into the lava.
    if (Running()) Gun().transform().SetPosition(Gun().transform().position() + Vector3{4, 0, 0});
    Frames(120);
    Finish();
    float distance = Gun().distance;
    // How far a careless run gets before it falls depends on every detail of the physics; it
    // only has to have made some way.
    EXPECT_GT(distance, 3.0f);
    EXPECT_TRUE(IsActive("endGamePanel"));
    EXPECT_EQ(TextOf("distanceEndGameText"), std::to_string(Mathf::Truncate(distance)) + "M");
    EXPECT_EQ(store().GetFloat("BestDistance1"), distance);
    EXPECT_EQ(store().GetInt("Coin"), Mathf::Truncate(distance) / 10);
    EXPECT_EQ(store().GetInt("CurrentLevel1"), 0);
}

TEST_F(OfflineRunTest, SurvivalLevelOneIsWonAtTwoKills) {
    Play(GameType::Survival, Keys::Level);
    PlaySurvival();
    Finish();
    EXPECT_GE(Gun().score, 2);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_EQ(store().GetString("LevelMode21"), "OK");
    EXPECT_EQ(store().GetInt("CurrentLevel2"), 1);
    EXPECT_EQ(store().GetInt("Coin"), Gun().score / 4);
}

TEST_F(OfflineRunTest, TheClimbOfLevelOneEndsAtTheGoal) {
    Play(GameType::Racing2, Keys::Level);
    PlayClimb();
    Finish();
    EXPECT_TRUE(Manager().isWin);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
    EXPECT_EQ(store().GetString("LevelMode31"), "OK");
    EXPECT_EQ(store().GetInt("CurrentLevel3"), 1);
    EXPECT_EQ(store().GetInt("CountRateGame"), 1);
}

}  // namespace
}  // namespace vh::test
