// The shooting game type: targets that come into free slots at a shortening interval, slide in
// hidden and then visible, fire once, and are shot; the end zone an enemy shot must not reach.
#include <vector>

#include "engine/core/Camera.h"
#include "engine/core/MeshRenderer.h"
#include "game/foundation/GameType.h"
#include "game/world/Bullet.h"
#include "game/world/Enemy.h"
#include "game/world/SpawnEnemy.h"
#include "tests/game/support/Seen.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

class TargetTest : public WorldFixture {
protected:
    SpawnEnemy& Spawner() { return *SpawnEnemy::Instance(); }
    // Steps until the spawner has spawned `count` more targets; their spawn times, seconds.
    std::vector<float> SpawnTimes(int count, float limit) {
        std::vector<float> times;
        GameObject* last = Spawner().handleGO.Get();
        for (float t = 0; t < limit && static_cast<int>(times.size()) < count; t += app.options.frameTime) {
            app.Step();
            if (Spawner().handleGO.Get() != last) {
                last = Spawner().handleGO.Get();
                times.push_back(app.time.TimeSinceLevelLoad());
            }
        }
        return times;
    }
    std::vector<Enemy*> Targets() {
        std::vector<Enemy*> out;
        for (Enemy* e : scene().FindObjectsOfType<Enemy>())
            if (e->isExcute) out.push_back(e);
        return out;
    }
    std::vector<Bullet*> EnemyShots() {
        std::vector<Bullet*> out;
        for (Bullet* b : scene().FindObjectsOfType<Bullet>())
            if (b->owner == Bullet::Owner::Enemy) out.push_back(b);
        return out;
    }
    // A tap on a target, as a player would: at its place on the screen.
    void TapOn(Enemy& target) {
        Vector3 screen = Camera::main()->WorldToScreenPoint(target.transform().position());
        Tap({screen.x, screen.y});
    }
};

TEST_F(TargetTest, SpawnIntervalShortensAsTheMatchGoesOn) {
    struct Case {
        float timeGame;
        float interval;
        int spawns;
    };
    for (Case c : {Case{0, 2, 2}, Case{30, 1, 3}, Case{90, 0.35f, 6}}) {
        Play(GameType::Shoot, Keys::Endless);
        Spawner().timeGame = c.timeGame;
        auto times = SpawnTimes(c.spawns, 10);
        ASSERT_EQ(static_cast<int>(times.size()), c.spawns) << c.timeGame;
        EXPECT_NEAR(times[0], c.interval, 0.04f) << c.timeGame;
        for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], c.interval, 0.04f) << c.timeGame;
    }
}

TEST_F(TargetTest, FullSlotsWaitUntilAShotFreesOne) {
    Play(GameType::Shoot, Keys::Endless);
    Spawner().timeGame = 90;
    SpawnTimes(6, 3);
    ASSERT_EQ(Targets().size(), 6u);
    Seconds(0.4f);  // every slot taken, nothing more comes; the last one is visible now
    ASSERT_EQ(Targets().size(), 6u);

    // A gun's shot straight up through one target (clear of the others).
    Enemy* hit = nullptr;
    for (Enemy* e : Targets())
        if (e->transform().position().y > 3) hit = e;
    ASSERT_NE(hit, nullptr);
    int slot = hit->currentPosition;
    Ref<GameObject> root(hit->gameObject());
    auto shot = scene().Instantiate("bullet", hit->transform().position(), Quaternion::Identity());
    shot->GetComponent<Bullet>()->owner = Bullet::Owner::Player;
    shot->GetComponent<Bullet>()->player = &Gun();
    app.StepFrames(2);
    EXPECT_FALSE(root);
    EXPECT_EQ(Gun().score, 1);
    EXPECT_NE(scene().Find("vfx_explosion"), nullptr);
    // The next target comes into the freed slot at once: the interval has long passed.
    EXPECT_EQ(Targets().size(), 6u);
    EXPECT_EQ(Spawner().handleGO->GetComponent<Enemy>()->currentPosition, slot);
}

TEST_F(TargetTest, TargetHidesSlidesInAndFiresOnceTwoSecondsAfterStopping) {
    Play(GameType::Shoot, Keys::Endless);
    Spawner().listEnemy = {"Target1"};  // its stop positions are all (0, 0, 0)
    SpawnTimes(1, 3);
    Enemy& target = *Spawner().handleGO->GetComponent<Enemy>();
    app.Step();  // its start
    Vector3 stop = target.listFirstPosition[target.currentPosition];
    Vector3 slot = Spawner().listPositionSpawn[target.currentPosition];
    EXPECT_EQ(stop, slot);  // its (0, 0, 0) entry is replaced by the slot's spawn position
    Vector3 entry{0, 0, target.isMoveFromLeft ? 6.0f : -6.0f};
    EXPECT_EQ(target.transform().position(), stop + entry);

    float stoppedAt = -1, firedAt = -1;
    Seen<Bullet> shots;
    for (float t = 0; t < 4; t += app.options.frameTime) {
        bool shown = target.listMeshRenderer.front()->enabled();
        EXPECT_EQ(shown, target.time > 0.4f) << target.time;
        if (target.time > 0.4f && target.isMoveFirstTime) {
            // Sliding in, facing away from the gun.
            Vector3 away = (target.transform().position() - Gun().transform().position()).Normalized();
            EXPECT_GT(Vector3::Dot(target.transform().forward(), away), 0.999f);
        }
        if (stoppedAt < 0 && !target.isMoveFirstTime) stoppedAt = target.time;
        for (Bullet* b : EnemyShots()) shots.Insert(b);
        if (firedAt < 0 && !shots.empty()) firedAt = target.time;
        app.Step();
    }
    EXPECT_EQ(target.transform().position(), stop);
    EXPECT_NEAR(stoppedAt, 0.4f + 6 / 20.0f, 0.04f);
    EXPECT_NEAR(firedAt, stoppedAt + 2, 0.04f);
    EXPECT_EQ(shots.size(), 1u);
}

TEST_F(TargetTest, TappedTargetIsShotAndTheGunsShotSparesTheEndZone) {
    Play(GameType::Shoot, Keys::Level);
    SpawnTimes(1, 3);
    Enemy& target = *Spawner().handleGO->GetComponent<Enemy>();
    int slot = target.currentPosition;
    Ref<GameObject> root(target.gameObject());
    Seconds(0.8f);  // in place
    TapOn(target);
    Seconds(0.5f);
    EXPECT_FALSE(root);
    EXPECT_EQ(Gun().score, 1);
    EXPECT_FALSE(Spawner().listPositionActive[slot]);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::Playing);
}

TEST_F(TargetTest, TargetCanBeShotWhileStillHidden) {
    Play(GameType::Shoot, Keys::Endless);
    SpawnTimes(1, 3);
    Enemy& target = *Spawner().handleGO->GetComponent<Enemy>();
    app.Step();  // its start: hidden, 6 units off its stop position
    ASSERT_FALSE(target.listMeshRenderer.front()->enabled());
    Ref<GameObject> root(target.gameObject());
    auto shot = scene().Instantiate("bullet", target.transform().position(), Quaternion::Identity());
    shot->GetComponent<Bullet>()->owner = Bullet::Owner::Player;
    shot->GetComponent<Bullet>()->player = &Gun();
    app.StepFrames(3);
    EXPECT_FALSE(root);
    EXPECT_EQ(Gun().score, 1);
    EXPECT_FALSE(Spawner().listPositionActive[target.currentPosition]);
}

TEST_F(TargetTest, EnemyShotReachingTheEndZoneEndsTheRun) {
    Play(GameType::Shoot, Keys::Level);
    for (int i = 0; i < 60 * 6 && Gun().statusPlayer != Player::StatusPlayer::End; ++i) app.Step();
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
    EXPECT_FALSE(Spawner().enabled());
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
    size_t targets = Targets().size();
    Seconds(3);
    EXPECT_EQ(Targets().size(), targets);  // no further targets come
}

}  // namespace
}  // namespace vh::test
