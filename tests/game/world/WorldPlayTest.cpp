// Each offline scene played headless with the world in place, by a simple player that taps when
// a person would: the levels can be won, the road and the climb grow ahead of the gun, waves come
// and heal.
#include <algorithm>

#include "engine/core/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/GameType.h"
#include "game/world/Enemy.h"
#include "game/world/EnemyGameplay3.h"
#include "game/world/ParentBullet.h"
#include "game/world/SpawnBullet.h"
#include "game/world/SpawnEnemy2.h"
#include "game/world/SpawnRoad.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

class WorldPlayTest : public WorldFixture {
protected:
    bool Ended() { return Gun().statusPlayer == Player::StatusPlayer::End; }
    // One frame in which the pointer goes down when `tap` holds.
    void Frame(bool tap) {
        if (tap) app.input.PressPointer({640, 360});
        else app.input.ReleasePointer();
        app.Step();
    }
    Vector3 Recoil() { return (Gun().transform().position() - Gun().positionBullet->position()).Normalized(); }
    Rigidbody& Body() { return *Gun().GetComponent<Rigidbody>(); }
    // Survival: tap when the muzzle points at an attacker, or to keep the gun from falling.
    bool SurvivalTap(int frame, int& last) {
        Vector3 muzzle = Gun().positionBullet->position();
        Vector3 aim = (muzzle - Gun().transform().position()).Normalized();
        bool onTarget = false;
        for (auto& e : Gun().enemies)
            if (e && Vector3::Angle(aim, e->transform().position() - muzzle) < 12) onTarget = true;
        bool falling = Gun().transform().position().y < 2 && Body().velocity().y < 0;
        bool tap = (frame == 0 || onTarget || falling) && frame - last > 9;
        if (tap) last = frame;
        return tap;
    }
};

TEST_F(WorldPlayTest, ShootingLevelIsWonByShootingEachTargetInTime) {
    Play(GameType::Shoot, Keys::Level);  // four targets to hit
    for (int frame = 0; frame < 60 * 20 && !Ended(); ++frame) {
        Enemy* ready = nullptr;
        for (Enemy* e : scene().FindObjectsOfType<Enemy>())
            if (e->isExcute && e->time > 1.0f) ready = e;
        if (ready && frame % 10 == 0) {
            Vector3 screen = Camera::main()->WorldToScreenPoint(ready->transform().position());
            app.input.PressPointer({screen.x, screen.y});
        } else {
            app.input.ReleasePointer();
        }
        app.Step();
    }
    EXPECT_EQ(Gun().score, 4);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

TEST_F(WorldPlayTest, RoadLevelIsWonByHoppingAlongTheRoad) {
    Play(GameType::Racing1, Keys::Level, 3);  // a road of 13
    SpawnRoad& road = *scene().FindObjectOfType<SpawnRoad>();
    float firstEnd = road.lastPosition.z;
    int last = -100;
    for (int frame = 0; frame < 60 * 60 && !Ended(); ++frame) {
        Vector3 p = Gun().transform().position();
        float support = 0;
        for (GameObject* piece : Named("RoadPiece")) {
            float z = piece->transform().position().z;
            if (z < p.z + 0.8f && z > p.z - 1.6f)
                support = std::max(support, piece->transform().position().y + piece->transform().localScale().y);
        }
        float above = p.y - support, vy = Body().velocity().y;
        // Tap when the barrel points back (the kick then carries forward), or to save a fall.
        bool good = Recoil().z < -0.4f && vy <= 0.5f && above < 2.2f;
        // A gun at rest facing back is flipped over by a tap after a second.
        bool resting = Body().velocity().Magnitude() < 0.05f && frame - last > 60;
        bool tap = frame == 0 || ((good || (above < 0.3f && vy < -2)) && frame - last > 18) || resting;
        if (tap) last = frame;
        Frame(tap);
    }
    EXPECT_LT(road.lastPosition.z, firstEnd);  // more road was laid ahead of the gun
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

TEST_F(WorldPlayTest, SurvivalWavesComeAndHealWhileTheGunFights) {
    Play(GameType::Survival, Keys::Endless);
    auto& spawner = *SpawnEnemy2::Instance();
    int wave = spawner.wave, heals = 0, last = -100;
    for (int frame = 0; frame < 60 * 60 && !Ended(); ++frame) {
        int hp = Gun().hp;
        Frame(SurvivalTap(frame, last));
        if (spawner.wave != wave) {
            heals += Gun().hp > hp;
            wave = spawner.wave;
        }
    }
    EXPECT_FALSE(Ended());
    EXPECT_GE(spawner.wave, 5);
    EXPECT_GE(heals, 1);
    EXPECT_GE(Gun().score, 10);
}

TEST_F(WorldPlayTest, SurvivalLevelIsWonByShootingItsAttackers) {
    Play(GameType::Survival, Keys::Level, 2);  // four attackers to shoot
    int last = -100;
    for (int frame = 0; frame < 60 * 90 && !Ended(); ++frame) Frame(SurvivalTap(frame, last));
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

TEST_F(WorldPlayTest, ClimbLevelIsWonOnThePickupsAlongTheWay) {
    Play(GameType::Racing2, Keys::Level, 3);  // a climb of 11: more than the seven bullets carry
    int last = -100;
    float highestGroup = 0;
    for (int frame = 0; frame < 60 * 60 && !Ended(); ++frame) {
        // Tap when the muzzle points down and the gun is not rising fast.
        bool tap = frame == 0 || (Recoil().y > 0.8f && Body().velocity().y < 1.5f && frame - last > 12);
        if (tap) last = frame;
        Frame(tap);
        for (ParentBullet* g : scene().FindObjectsOfType<ParentBullet>())
            highestGroup = std::max(highestGroup, g->transform().position().y);
    }
    EXPECT_GT(highestGroup, SpawnBullet::Instance()->firstPosition.y + 4 * 1.5f);  // groups came above the first five
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

}  // namespace
}  // namespace vh::test
