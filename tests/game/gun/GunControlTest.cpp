// The gun's rules in the three physics game types: holding still, the taps, the recoil kicks,
// the road race's speed limits, the climb's ammunition and lanes, and the survival fire patterns.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Math.h"
#include "game/world/Bullet.h"
#include "game/world/EnemyGameplay3.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

// Tests of the gun's motion and fire, with helpers that count bullets over time. A bullet may be
// gone before a burst is over, so counting those alive at the end would miss some.
class GunControlTest : public PlayFixture {
protected:
    // The direction the muzzle points, world axes.
    Vector3 MuzzleDirection() {
        return (Gun().positionBullet->position() - Gun().transform().position()).Normalized();
    }
    // Notes every bullet alive now; `fired` so counts each bullet that has appeared once.
    int Fired() {
        // Entries stay in the list after their bullet has gone, so the result is a running total,
        // not the number in flight. A test that wants a new count clears the list first.
        for (Bullet* b : scene().FindObjectsOfType<Bullet>())
            if (std::none_of(fired.begin(), fired.end(), [&](const Ref<Bullet>& r) { return r.Get() == b; }))
                fired.emplace_back(b);
        return static_cast<int>(fired.size());
    }
    // Runs frames one by one, noting the bullets of each.
    int FiredOver(int frames) {
        // Looks before each frame and once more after the last, so bullets already there at the
        // start are counted too.
        for (int f = 0; f < frames; ++f) {
            Fired();
            Frames(1);
        }
        return Fired();
    }
    // The bullets noted so far; shared by Fired and FiredOver and emptied only by a test.
    std::vector<Ref<Bullet>> fired;
};

TEST_F(GunControlTest, ThePhysicsGunsHangStillUntilTheFirstTap) {
    for (GameType type : {GameType::Racing1, GameType::Survival, GameType::Racing2}) {
        SCOPED_TRACE(DisplayName(type));
        Player& gun = Play(type);
        Vector3 start = gun.transform().position();
        Quaternion turn = gun.transform().rotation();
        // Two seconds are long enough for gravity or a stray push to show, if either acted before
        // the first tap.
        Seconds(2);
        EXPECT_LT(Vector3::Distance(gun.transform().position(), start), 1e-5f);
        EXPECT_LT(Quaternion::Angle(gun.transform().rotation(), turn), 1e-3f);
        EXPECT_FALSE(Body().useGravity);
        EXPECT_EQ(Body().velocity(), Vector3::Zero());
        EXPECT_EQ(gun.distance, 0.0f);
        Tap();
        EXPECT_FALSE(gun.isStop);
        EXPECT_TRUE(Body().useGravity);
        Frames(10);
        EXPECT_GT(gun.transform().position().y, start.y + 0.15f) << "the first tap kicks it up";
    }
}

TEST_F(GunControlTest, ATapCountsOnlyAtNormalTime) {
    // The scale of 0.5 shows that slowed time blocks a tap just as stopped time does.
    for (float scale : {0.0f, 0.5f}) {
        for (GameType type : {GameType::Racing1, GameType::Survival, GameType::Racing2}) {
            SCOPED_TRACE(std::string(DisplayName(type)) + " at time scale " + std::to_string(scale));
            // A skin is chosen and the ammunition is full at 7, so a tap that slipped through
            // would show in the motion, the effects, the bullets or the count.
            Player& gun = Play(type, Keys::Level, 12);
            app.time.timeScale = scale;
            Tap();
            EXPECT_TRUE(gun.isStop);
            EXPECT_EQ(gun.bullets, 7);
            EXPECT_EQ(Count("vfx_spr"), 0);
            EXPECT_EQ(Count("SoundJump"), 0);
            EXPECT_EQ(Count("bullet"), 0);
            // Has to be restored before the next Play, because a scene loaded with time stopped
            // starts stopped.
            app.time.timeScale = 1;
        }
    }
}

TEST_F(GunControlTest, ARoadRaceTapHopsTheGunForwardOntoTheRoad) {
    Player& gun = Play(GameType::Racing1);
    Vector3 start = gun.transform().position();
    Tap();
    EXPECT_EQ(Count("vfx_spr"), 1);
    EXPECT_EQ(Count("SoundJump"), 1);
    float highest = start.y, turned = 0;
    Quaternion last = gun.transform().rotation();
    for (int f = 0; f < 120; ++f) {
        Frames(1);
        highest = std::max(highest, gun.transform().position().y);
        // The angle between two rotations is at most 180 degrees, so the turn is summed frame by
        // frame; comparing only start and end could never show 250.
        turned += Quaternion::Angle(last, gun.transform().rotation());
        last = gun.transform().rotation();
    }
    // Gives the gun time to come to rest before its place and speed are checked.
    Frames(60);
    EXPECT_GT(highest, start.y + 0.3f) << "a hop onto the road ahead; taller steps take quicker taps";
    EXPECT_GT(turned, 250.0f) << "it goes over";
    EXPECT_GT(gun.distance, 1.0f);
    EXPECT_LT(gun.distance, 5.0f);
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing) << "it lands on the road";
    EXPECT_LT(Body().velocity().Magnitude(), 0.1f);
}

TEST_F(GunControlTest, TheRoadRaceSpeedIsCappedByTheSkinAndNeverBackward) {
    struct Case {
        int skinIndex;
        float cap;
    };
    // In these rows the cap goes up by 2 for every 3 in the skin index, from 2 at index 2 to 10 at
    // index 14.
    for (const Case& c : {Case{2, 2}, Case{5, 4}, Case{8, 6}, Case{11, 8}, Case{14, 10}}) {
        SCOPED_TRACE(c.skinIndex);
        Player& gun = Play(GameType::Racing1, Keys::Level, c.skinIndex);
        EXPECT_EQ(gun.SpeedCap(), c.cap);
        float fastest = 0;
        // Three taps at a player's steady rhythm.
        for (int f = 0; f < 81; ++f) {
            // Over 81 passes this taps at 0, 27 and 54 and runs a plain frame in the others.
            if (f % 27 == 0) Tap();
            else Frames(1);
            // Forward is negative z, so the speed must lie between minus the cap and about zero.
            // For the same reason the fastest speed is the smallest value.
            EXPECT_GE(Body().velocity().z, -c.cap - 1e-4f);
            EXPECT_LE(Body().velocity().z, 1e-3f);
            fastest = std::min(fastest, Body().velocity().z);
        }
        // A kick gives the heavy road-race gun 3 to 5 units/s: the lowest cap is reached, the
        // higher ones leave room above it.
        EXPECT_LT(fastest, -std::min(c.cap, 3.0f) * 0.9f) << "the kicks reach the cap or their own speed";
    }
}

TEST_F(GunControlTest, ARoadRaceKickWithTheMuzzleStraightUpHasNoForwardPart) {
    Player& gun = Play(GameType::Racing1);
    // Turned so that the muzzle stands straight above the gun's origin.
    Vector3 muzzle = gun.positionBullet->localPosition();
    // The atan2 is the muzzle's own angle above the gun's z axis, and a negative turn about x
    // raises it, so the turn supplies what is lacking to 90 degrees. A muzzle level with the
    // origin needs -90; one as high as it is far forward needs only -45.
    gun.transform().SetEulerAngles({-90 + std::atan2(muzzle.y, muzzle.z) * kRad2Deg, 0, 0});
    Frames(1);
    ASSERT_NEAR(MuzzleDirection().z, 0, 1e-3f);
    Tap();
    Frames(3);
    EXPECT_NEAR(Body().velocity().z, 0, 1e-3f);
    EXPECT_GT(Body().velocity().y, 1.0f);
}

TEST_F(GunControlTest, SevenClimbingKicksSpendTheAmmunitionAndTheEighthOnlyReleasesAndSlows) {
    Player& gun = Play(GameType::Racing2);
    scene().Destroy(*scene().Find("SpawnBullet"));  // no pickups
    Frames(1);
    Vector3 start = gun.transform().position();
    for (int kick = 1; kick <= 7; ++kick) {
        // Each kick starts from the same place, so the climb gained by one does not carry the gun
        // off before the next.
        gun.transform().SetPosition(start);
        PressOnce();
        EXPECT_EQ(gun.bullets, 7 - kick);
        // Counts sound copies that are still alive. They last one second, so all seven kicks have
        // to fall within that time; longer waits between them would make the count fall short.
        EXPECT_EQ(Count("SoundJump"), kick);
        Frames(4);
    }
    gun.transform().SetPosition(start);
    // 3 units/s cut to a third leaves 1, a value that is easy to tell from both the uncut speed
    // and a kick.
    Body().SetVelocity({0, 3, 0});
    Body().useGravity = false;  // so that only the tap changes the velocity in its frame
    Body().drag = 0;
    PressOnce();
    EXPECT_EQ(gun.bullets, 0);
    EXPECT_EQ(Count("SoundJump"), 7) << "no sound without a kick";
    EXPECT_EQ(Count("vfx_spr"), 1) << "but the flash shows";
    Vector3 v = Body().velocity();
    EXPECT_NEAR(v.y, 1.0f, 1e-4f) << "the velocity is cut to a third";
    Frames(1);
    EXPECT_LT(Body().velocity().y, 1.0f) << "and no kick follows";
}

TEST_F(GunControlTest, TheClimbingAmmunitionIsCappedAndTheHeightMeasured) {
    Player& gun = Play(GameType::Racing2);
    // One more than the gun may hold; the next update brings it back to 7.
    gun.bullets = 8;
    Frames(1);
    EXPECT_EQ(gun.bullets, 7);
    gun.transform().SetPosition(gun.firstPosition + Vector3{0, 2.5f, 0});
    Frames(1);
    EXPECT_NEAR(gun.distance, 2.5f, 1e-5f);
}

TEST_F(GunControlTest, LaneRequestsMoveTheClimbingGunAcross) {
    Player& gun = Play(GameType::Racing2);
    Vector3 start = gun.transform().position();
    // The flags are requests that the update carries out and clears. The left request sets z to
    // rightZ and the right request sets it to leftZ, so the names cross over.
    gun.onceTimeLeft = true;
    Frames(1);
    EXPECT_EQ(gun.transform().position(), (Vector3{start.x, start.y, gun.rightZ}));
    gun.onceTimeRight = true;
    Frames(1);
    EXPECT_EQ(gun.transform().position().z, gun.leftZ);
    // The right request has the last word when both are set, so the order in which the update
    // handles them matters.
    gun.onceTimeLeft = gun.onceTimeRight = true;
    Frames(1);
    EXPECT_EQ(gun.transform().position().z, gun.leftZ) << "both in one frame end on the left lane";
    EXPECT_FALSE(gun.onceTimeLeft || gun.onceTimeRight);
}

TEST_F(GunControlTest, ASurvivalTapLiftsTheGunAndTurnsItTowardTheAttacker) {
    struct Case {
        float attackerZ;
        float pushZ;
        float spinX;
    };
    // An attacker at smaller z pushes the gun toward negative z and spins it positively about x;
    // one at larger z does the reverse. An equal z counts as the larger side.
    for (const Case& c : {Case{-5, -1, 1}, Case{5, 1, -1}, Case{0, 1, -1}}) {
        SCOPED_TRACE(c.attackerZ);
        Player& gun = Play(GameType::Survival);
        // The equal case stands exactly at the gun's z, as the gun's body reports it once it hangs.
        Frames(1);
        float z = c.attackerZ == 0 ? gun.transform().position().z : c.attackerZ;
        Ref<GameObject> attacker = scene().Instantiate("Enemy1", {0, 7, z}, Quaternion::Identity());
        // The attacker is put on the gun's list by hand, so the tap has just this one to turn
        // toward.
        gun.enemies.push_back(attacker->GetComponent<EnemyGameplay3>());
        Tap();
        EXPECT_GT(Body().velocity().y, 2.0f);
        // Multiplying by the expected sign lets one check serve both directions: a speed of -0.8
        // with a sign of -1 gives 0.8, which passes.
        EXPECT_GT(Body().velocity().z * c.pushZ, 0.5f);
        EXPECT_GT(Body().angularVelocity().x * c.spinX, 1.0f);
    }
}

TEST_F(GunControlTest, ASurvivalTapWithoutAttackersOnlyLifts) {
    Player& gun = Play(GameType::Survival);
    Tap();
    EXPECT_GT(Body().velocity().y, 2.0f);
    // Exact zeros are expected, as without an attacker there is no side to push or spin toward.
    EXPECT_EQ(Body().velocity().z, 0.0f);
    EXPECT_EQ(Body().angularVelocity(), Vector3::Zero());
    EXPECT_EQ(gun.score, 0);
}

TEST_F(GunControlTest, SurvivalSkinsFireTheirTiersPattern) {
    struct Case {
        int skinIndex;
        int bullets;  // after one tap and the burst's time
    };
    // The number of bullets does not simply grow with the skin: index 5 fires 3, index 8 only 2.
    for (const Case& c : {Case{1, 1}, Case{5, 3}, Case{8, 2}, Case{11, 4}, Case{14, 6}}) {
        SCOPED_TRACE(c.skinIndex);
        Play(GameType::Survival, Keys::Level, c.skinIndex);
        PressOnce();
        // Checks the bullets that appear with the press itself; those of a longer burst come in
        // later frames.
        for (Bullet* b : scene().FindObjectsOfType<Bullet>()) {
            EXPECT_EQ(b->owner, Bullet::Owner::Player);
            EXPECT_EQ(b->player.Get(), &Gun());
        }
        // Drops the bullets noted for the previous skin. Those of this press still in flight are
        // noted afresh by FiredOver, so the first shot is not lost.
        fired.clear();
        EXPECT_EQ(FiredOver(30), c.bullets);
    }
}

TEST_F(GunControlTest, TheSpreadTiltsTwoShotsToEitherSideOfTheMuzzle) {
    Play(GameType::Survival, Keys::Level, 5);
    Quaternion muzzle = Gun().positionBullet->rotation();
    PressOnce();
    auto shots = scene().FindObjectsOfType<Bullet>();
    ASSERT_EQ(shots.size(), 3u);
    Vector3 axis = muzzle * Vector3::Right();
    // A bullet flies along its own up axis, so the muzzle's up is the untilted direction.
    Vector3 straight = muzzle * Vector3::Up();
    std::vector<float> tilts;
    for (Bullet* b : shots) {
        Vector3 dir = b->transform().rotation() * Vector3::Up();
        float tilt = Vector3::Angle(straight, dir);
        EXPECT_NEAR(Vector3::Dot(dir, axis), 0, 1e-4f) << "tilted about the muzzle's x axis";
        // Vector3::Angle has no sign. The cross product points along the axis or against it,
        // depending on the side of the tilt, and supplies the sign.
        tilts.push_back(Vector3::Dot(Vector3::Cross(straight, dir), axis) < 0 ? -tilt : tilt);
    }
    // The shots come in no assumed order; once sorted, the first is the tilt to one side, the
    // second the straight shot, the third the tilt to the other side.
    std::sort(tilts.begin(), tilts.end());
    EXPECT_LE(tilts[0], -7.99f);
    // Each side shot has to lie between 8 and 16 degrees, with 0.01 allowed for rounding.
    EXPECT_GE(tilts[0], -16.01f);
    EXPECT_NEAR(tilts[1], 0, 1e-3f);
    EXPECT_GE(tilts[2], 7.99f);
    EXPECT_LE(tilts[2], 16.01f);
}

TEST_F(GunControlTest, ABurstTakesNoNewBurstButEveryTapKicks) {
    Player& gun = Play(GameType::Survival, Keys::Level, 8);
    PressOnce();
    EXPECT_FALSE(gun.isReadyFire);
    FiredOver(2);
    // This press falls inside the first burst: it must kick, as the sound count shows, but must
    // not add bullets.
    PressOnce();
    EXPECT_EQ(Count("SoundJump"), 2) << "both taps kick";
    EXPECT_EQ(FiredOver(14), 2) << "only the first tap's burst of two";
    EXPECT_FALSE(gun.isReadyFire);
    // The frames up to here stop just short of the 0.3 s, and these two pass it. Changing any of
    // the frame counts above moves this boundary.
    Frames(2);
    EXPECT_TRUE(gun.isReadyFire) << "ready again 0.3 s after the burst began";
    PressOnce();
    // The list was not cleared, so 4 is the first burst's 2 plus 2 new ones.
    EXPECT_EQ(FiredOver(10), 4) << "a new burst";
}

TEST_F(GunControlTest, TheSurvivalRunEndsWhenTheHitPointsAreGone) {
    Player& gun = Play(GameType::Survival, Keys::Endless);
    gun.hp = 0;
    // One frame has to cover the whole chain: the update sees no hit points left, ends the run,
    // settles it and shows the panel.
    Frames(1);
    EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::End);
    EXPECT_FALSE(gun.onceTime4) << "the end of the run is settled in the same update";
    EXPECT_TRUE(IsActive("endGamePanel"));
}

}  // namespace
}  // namespace vh::test
