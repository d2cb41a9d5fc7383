/*
 * Checks how the match camera follows the gun: where it starts, how fast it closes in, which
 * limits each game type sets, and how lane triggers move the gun. The tests place the gun by hand,
 * run frames and read the main camera's position. Because the camera approaches its goal
 * gradually, the limit tests hold the gun in place for a second before they compare. The lane
 * tests build their own trigger around or away from the gun and give the contact a few frames to
 * take effect.
 */
#include "content/SkinTable.h"
#include "engine/physics/BoxCollider.h"
#include "game/match/FollowCamera.h"
#include "game/match/TriggerCamera.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class FollowCameraTest : public PlayFixture {
protected:
    FollowCamera& Follow() { return *Camera::main()->GetComponent<FollowCamera>(); }
    Vector3 CameraPosition() { return Camera::main()->transform().position(); }
    // Holds the gun at `at` for a second, long enough for the camera to close in.
    void HoldGunAt(Vector3 at) {
        for (int i = 0; i < 60; ++i) {
            // Set again before each frame, so that gravity or the gun's own movement cannot carry
            // it away from `at` while the camera closes in.
            Gun().transform().SetPosition(at);
            Frames(1);
        }
    }
};

TEST_F(FollowCameraTest, TheCameraRegistersAndTakesTheGun) {
    for (GameType type : kGameTypes) {
        SCOPED_TRACE(DisplayName(type));
        Player& gun = Play(type);
        EXPECT_EQ(Manager().camera, &Follow());
        EXPECT_TRUE(Follow().target == &gun.transform());
        EXPECT_EQ(static_cast<int>(Follow().gameplay), ToInt(type));
        if (type != GameType::Shoot) {
            Vector3 start = gun.transform().Find("FirstPositionCamera")->position();
            EXPECT_LT(Vector3::Distance(CameraPosition(), start), 1e-3f) << "it starts at the gun's camera point";
        }
    }
}

TEST_F(FollowCameraTest, EachFrameCoversItsShareOfTheWay) {
    Player& gun = Play(GameType::Shoot);
    Vector3 camera = CameraPosition();
    gun.transform().SetPosition(gun.transform().position() + Vector3{0, 1, 0});
    Frames(1);
    // The gun rose by 1, so the first frame covers 0.3 of the way. At the same share per frame 0.7
    // is left after one frame and 0.49 after two, which is why 60 more frames end well within the
    // tolerance below.
    EXPECT_NEAR(CameraPosition().y - camera.y, 0.3f, 1e-4f);
    Frames(60);
    EXPECT_NEAR(CameraPosition().y - camera.y, 1.0f, 1e-3f);
}

TEST_F(FollowCameraTest, TheRoadRaceCameraStaysInsideItsBox) {
    Play(GameType::Racing1);
    // Each point lies far outside the box in both height and depth, and the two lie on opposite
    // sides, so together they press the camera against its four limits.
    for (Vector3 at : {Vector3{0, 30, -60}, Vector3{0, -20, 80}}) {
        HoldGunAt(at);
        Vector3 c = CameraPosition();
        EXPECT_GE(c.y, 1.15f);
        EXPECT_LE(c.y, 4.21f);
        EXPECT_GE(c.z, 13.63f);
        EXPECT_LE(c.z, 26.33f);
    }
}

TEST_F(FollowCameraTest, FloorsOfTheShootingAndSurvivalCameras) {
    Play(GameType::Survival);
    HoldGunAt({0, -30, 0});
    // Compared almost exactly because the height is a fixed floor. The gun is 30 units below zero,
    // so a camera without the floor would have sunk far past it.
    EXPECT_FLOAT_EQ(CameraPosition().y, 1.3f);
    Play(GameType::Shoot);
    HoldGunAt({-1.4f, -30, 0});
    EXPECT_FLOAT_EQ(CameraPosition().y, -0.08999991f);
}

TEST_F(FollowCameraTest, TheClimbingCameraHoldsItsHighestHeightAndItsDepth) {
    Player& gun = Play(GameType::Racing2);
    Vector3 start = gun.transform().position();
    HoldGunAt(start + Vector3{0, 10, 0});
    float high = CameraPosition().y;
    // The gun returns to its start, 10 units lower, and the camera must not follow it down.
    HoldGunAt(start);
    EXPECT_FLOAT_EQ(CameraPosition().y, high);
    EXPECT_FLOAT_EQ(CameraPosition().z, 19.8f);

    // Switched to a gun lower down (the camera is put at its camera point), the camera takes its
    // offset anew and forgets the height reached.
    Vector3 lower = gun.transform().Find("FirstPositionCamera")->position();
    Camera::main()->transform().SetPosition(lower);
    // This flag makes the camera measure its offset from the gun again. Without it the height kept
    // from the climb would still hold the camera up.
    Follow().onceTime1 = true;
    Frames(30);
    EXPECT_NEAR(CameraPosition().y, lower.y, 1e-3f);
    // The climb was 10 units, so a margin of 5 clearly separates a forgotten height from a kept
    // one.
    EXPECT_LT(CameraPosition().y, high - 5);
}

TEST_F(FollowCameraTest, ALaneTriggerAsksTheGunToChangeLane) {
    Player& gun = Play(GameType::Racing2);
    struct Case {
        TriggerCamera::Type type;
        float lane;
    };
    // The pairing is crosswise: a LEFT trigger brings the gun to rightZ and a RIGHT one to leftZ.
    // The second case starts in the lane where the first one ended, as Play is not called in
    // between.
    for (const Case& c : {Case{TriggerCamera::Type::LEFT, gun.rightZ}, Case{TriggerCamera::Type::RIGHT, gun.leftZ}}) {
        GameObject& trigger = scene().CreateObject("LaneTrigger");
        trigger.transform().SetPosition(gun.transform().position());
        auto& box = trigger.AddComponent<BoxCollider>();
        box.isTrigger = true;
        box.size = {3, 3, 3};
        trigger.AddComponent<TriggerCamera>().type = c.type;
        Frames(3);
        EXPECT_FLOAT_EQ(gun.transform().position().z, c.lane);
        // Both request flags are down again once the lane has changed, so a request does not
        // linger and repeat the move.
        EXPECT_FALSE(gun.onceTimeLeft);
        EXPECT_FALSE(gun.onceTimeRight);
        // The old trigger is removed, and a frame passes, before the next one is made at the gun's
        // new position; otherwise two opposite triggers could act on it together.
        scene().Destroy(trigger);
        Frames(1);
    }
}

TEST_F(FollowCameraTest, ALaneTriggerIgnoresCollidersThatAreNoGun) {
    Player& gun = Play(GameType::Racing2);
    GameObject& trigger = scene().CreateObject("LaneTrigger");
    // Placed 20 units above the gun, so the crate is what touches the trigger and the gun does
    // not.
    trigger.transform().SetPosition(gun.transform().position() + Vector3{0, 20, 0});
    auto& box = trigger.AddComponent<BoxCollider>();
    box.isTrigger = true;
    trigger.AddComponent<TriggerCamera>().type = TriggerCamera::Type::LEFT;
    GameObject& crate = scene().CreateObject("Crate");
    crate.transform().SetPosition(trigger.transform().position());
    crate.AddComponent<BoxCollider>();
    // Gravity is off so that the crate stays inside the trigger for the frames that follow.
    crate.AddComponent<Rigidbody>().useGravity = false;
    Frames(3);
    EXPECT_FALSE(gun.onceTimeLeft);
    EXPECT_FLOAT_EQ(gun.transform().position().z, Tuning(GameType::Racing2).startPosition.z);
}

}  // namespace
}  // namespace vh::test
