// The small components of the scenery and clean-up: swinging, leapfrogging background, lights
// that follow their former parents, effects that remove themselves.
#include <cmath>
#include <functional>

#include "engine/core/Light.h"
#include "game/foundation/GameType.h"
#include "game/world/AutoDestroy.h"
#include "game/world/DynamicBackground2.h"
#include "game/world/ElementBackground.h"
#include "game/world/ObjectRotation.h"
#include "game/world/ParentLight.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

// Tests run in the endless racing scene that SetUp loads, stepping frames and then reading
// transforms back. The swing tests build their own bars and compare the component's yaw with
// timings, with a second implementation of the same rule, and with a rotation changed from
// outside. The leapfrog tests use the background strip already in the scene, where the ids of its
// segments decide which one moves and isHandle marks a pending move. The light and effect tests
// check what remains after an object is destroyed.
class SceneryTest : public WorldFixture {
protected:
    void SetUp() override { Play(GameType::Racing1, Keys::Endless); }
};

// At 10 degrees a second the bar needs 2.5 s to reach 25 degrees and as long again to come back,
// so the turns fall at 2.5 s and 5 s. A turn is judged after the move, so the yaw may overshoot by
// one frame, 10 / 60 = 0.17 degrees; hence the limit of 25.2.
TEST_F(SceneryTest, SwingStaysBetweenZeroAndTwentyFiveDegrees) {
    GameObject& bar = scene().CreateObject("Bar");
    auto& swing = bar.AddComponent<ObjectRotation>();
    swing.speed = 10;
    float turnedAt = -1, backAt = -1, maxYaw = 0;
    int wrapped = 0;
    for (int frame = 1; frame <= 60 * 10; ++frame) {
        // Taken before the step, so that a change from Left to Right can be seen in the very frame
        // it happens.
        auto before = swing.typeRotation;
        app.Step();
        float yaw = bar.transform().eulerAngles().y;
        // A yaw just below zero reads back near 360. Such frames are counted apart, or they would
        // spoil maxYaw; ten seconds hold two returns to zero, at 5 s and 10 s.
        if (yaw >= 335) ++wrapped;
        else maxYaw = std::max(maxYaw, yaw);
        float t = frame / 60.0f;
        if (turnedAt < 0 && swing.typeRotation == ObjectRotation::TypeRotation::Left) turnedAt = t;
        if (turnedAt > 0 && backAt < 0 && before == ObjectRotation::TypeRotation::Left &&
            swing.typeRotation == ObjectRotation::TypeRotation::Right)
            backAt = t;
    }
    EXPECT_NEAR(turnedAt, 2.5f, 0.02f);
    EXPECT_NEAR(backAt, 5.0f, 0.04f);
    EXPECT_LE(maxYaw, 25.2f);
    EXPECT_LE(wrapped, 2);  // a frame at most at each turn near 0
}

TEST_F(SceneryTest, SwingTurnsAsIfItReadTheAnglesBackEveryFrame) {
    // The swing as the rule states it, on a transform of its own: read the Euler angles back,
    // move the yaw, write them, and judge the turn on the yaw read back again.
    struct Reference {
        Transform& t;
        bool right = true;
        void Step(float degrees) {
            Vector3 e = t.eulerAngles();
            e.y += right ? degrees : -degrees;
            t.SetEulerAngles(e);
            float yaw = t.eulerAngles().y;
            // Moving left, the yaw passes zero and reads as 359 or so, which is why that turn is
            // tested with 335. The same rule handles odd starts: from 340 at speed 5 the first
            // step reads 340.08, which is over 25, so it turns left; the next reads 340, over 335,
            // and it turns right again, frame after frame.
            if (right ? yaw >= 25 : yaw >= 335) right = !right;
        }
    };
    struct Case {
        Vector3 start;
        float speed;
        Vector3 parent;  // the Euler angles of the object both hang under
    };
    // The starts outside 0..25 turn on the first frame, and the tilted ones make the Euler angles
    // read back differ from those written. With a parent yaw of 30 the world yaw is already past
    // 25, so the angle judged must be the world one.
    const Case cases[] = {{{0, 0, 0}, 18, {}},       {{0, 0, 0}, 10, {}},          {{0, 300, 0}, 37, {}},
                          {{0, 340, 0}, 5, {}},      {{20, 10, 5}, 18, {}},        {{0, 0, 0}, 18, {0, 30, 0}},
                          {{0, 0, 0}, 18, {10, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start.x << " " << c.start.y << " " << c.start.z << " speed "
                                        << c.speed << " parent " << c.parent.x << " " << c.parent.y);
        GameObject& holder = scene().CreateObject("Holder");
        holder.transform().SetEulerAngles(c.parent);
        // Bar and mirror hang under the same holder, so the parent's rotation enters both in the
        // same way.
        GameObject& bar = scene().CreateObject("Bar", &holder);
        GameObject& mirror = scene().CreateObject("Mirror", &holder);
        bar.transform().SetEulerAngles(c.start);
        mirror.transform().SetEulerAngles(c.start);
        auto& swing = bar.AddComponent<ObjectRotation>();
        swing.speed = c.speed;
        Reference reference{mirror.transform()};
        for (int frame = 0; frame < 60 * 20; ++frame) {
            app.Step();
            // Runs after the frame, so that deltaTime is the one the component has just used.
            reference.Step(c.speed * app.time.deltaTime);
            // Checked every frame and fatal, because once the two differ each later step starts
            // from a different angle.
            ASSERT_EQ(bar.transform().rotation(), mirror.transform().rotation()) << "frame " << frame;
            ASSERT_EQ(swing.typeRotation == ObjectRotation::TypeRotation::Right, reference.right) << "frame " << frame;
        }
        scene().Destroy(holder);
    }
}

// The component must go on from the rotation it finds and not from a yaw it remembers. With the
// parent turned by 5 degrees, the 3 degrees reached so far read as 8, and one more step gives 8.1.
TEST_F(SceneryTest, SwingGoesOnFromARotationChangedFromElsewhere) {
    struct Case {
        const char* what;
        std::function<void(Transform& holder, Transform& bar)> change;
        Vector3 eulerAfterOneFrame;  // the change, then one step of 0.1 degrees to the right
    };
    const Case cases[] = {
        {"set on the object", [](Transform&, Transform& bar) { bar.SetRotation(Quaternion::Euler(20, 10, 0)); },
         {20, 10.1f, 0}},
        {"parent turned", [](Transform& holder, Transform&) { holder.SetRotation(Quaternion::Euler(0, 5, 0)); },
         {0, 8.1f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& holder = scene().CreateObject("Holder");
        GameObject& bar = scene().CreateObject("Bar", &holder);
        bar.AddComponent<ObjectRotation>().speed = 6;
        // Speed 6 is 0.1 degrees a frame at 60 frames a second, so 30 frames bring the yaw to 3.
        app.StepFrames(30);
        ASSERT_NEAR(bar.transform().eulerAngles().y, 3.0f, 0.15f);
        c.change(holder.transform(), bar.transform());
        app.Step();
        Vector3 euler = bar.transform().eulerAngles();
        EXPECT_NEAR(euler.x, c.eulerAfterOneFrame.x, 0.01f);
        EXPECT_NEAR(euler.y, c.eulerAfterOneFrame.y, 0.01f);
        EXPECT_NEAR(euler.z, c.eulerAfterOneFrame.z, 0.01f);
    }
}

TEST_F(SceneryTest, TwoTriggerEntriesThreeSecondsApartMakeOneLeapfrog) {
    auto& strip = *scene().FindObjectOfType<DynamicBackground2>();
    ElementBackground& a = *strip.listEmelent[0];
    ElementBackground& b = *strip.listEmelent[1];
    ASSERT_EQ(a.id, 0);
    ASSERT_EQ(b.id, 1);
    float aZ = a.transform().position().z;
    // The third child of a segment marks where the other one is set down, so its z is read before
    // anything moves.
    float bEnd = b.transform().GetChild(2).position().z;
    Vector3 trigger = b.transform().Find("Trigger")->position();
    Vector3 away = Gun().transform().position();
    // The gun stays two physics steps at the trigger and two away from it, so that the next pass
    // counts as a new entry.
    auto passTrigger = [&] {
        PlaceGun({away.x, away.y, trigger.z});
        Steps(2);
        PlaceGun(away);
        Steps(2);
    };
    passTrigger();
    ASSERT_TRUE(strip.isHandle);
    Seconds(3);
    // Comes while the first request is still pending. If it restarted the wait, the move would
    // come about 8 s after the first entry instead of 5.
    passTrigger();
    Seconds(1.8f);  // about 4.9 s since the first entry
    EXPECT_EQ(a.transform().position().z, aZ);
    Seconds(0.3f);
    EXPECT_EQ(a.transform().position().z, bEnd);
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 0);
    // Long enough for a move 5 s after the second entry, or 5 s after the first move, to show
    // itself.
    Seconds(6);  // the second entry asked for nothing more
    EXPECT_EQ(a.transform().position().z, bEnd);
}

TEST_F(SceneryTest, LeapfrogMovesTheSegmentMarkedZero) {
    auto& strip = *scene().FindObjectOfType<DynamicBackground2>();
    ElementBackground& a = *strip.listEmelent[0];
    ElementBackground& b = *strip.listEmelent[1];
    // Raises the request directly, without the trigger, and waits just past the 5 s delay. The
    // assertion inside leaves only the lambda when it fails, not the test.
    auto leapfrog = [&] {
        strip.isHandle = true;
        Seconds(5.1f);
        ASSERT_FALSE(strip.isHandle);
    };
    // The ids are set against the list order, so a choice by list index would move the wrong
    // segment.
    a.id = 1;
    b.id = 0;
    Vector3 bBefore = b.transform().position();
    leapfrog();
    EXPECT_EQ(b.transform().position(), Vector3(bBefore.x, bBefore.y, a.transform().GetChild(2).position().z));
    EXPECT_EQ(a.id, 0);
    EXPECT_EQ(b.id, 1);
    // The first move swapped the ids, so now it is the other segment's turn.
    leapfrog();
    EXPECT_EQ(a.transform().position().z, b.transform().GetChild(2).position().z);

    // With no segment marked 0 nothing moves, and the request is dropped.
    a.id = b.id = 1;
    Vector3 aBefore = a.transform().position();
    bBefore = b.transform().position();
    leapfrog();
    EXPECT_EQ(a.transform().position(), aBefore);
    EXPECT_EQ(b.transform().position(), bBefore);
}

TEST_F(SceneryTest, LightFollowsTheGunItWasPlacedUnderAndOutlivesIt) {
    GameObject& lamp = scene().CreateObject("Lamp", &Gun().gameObject());
    // This offset must not survive: the lamp is expected exactly at the gun's position, not one
    // unit above it.
    lamp.transform().SetLocalPosition({0, 1, 0});
    lamp.AddComponent<Light>();
    lamp.AddComponent<ParentLight>();
    EXPECT_EQ(lamp.transform().parent(), nullptr);
    const Vector3 scale = lamp.transform().localScale();  // the gun's own, kept when it was detached
    Gun().transform().SetPositionAndRotation({2, 5, 10}, Quaternion::Euler(30, 0, 0));
    // Position and rotation are followed but scale is not, so the gun's new scale must leave the
    // lamp as it was.
    Gun().transform().SetLocalScale({3, 3, 3});
    app.Step();
    EXPECT_EQ(lamp.transform().position(), Gun().transform().position());
    EXPECT_NEAR(Quaternion::Angle(lamp.transform().rotation(), Gun().transform().rotation()), 0, 0.01f);
    EXPECT_EQ(lamp.transform().localScale(), scale);
    Vector3 last = lamp.transform().position();
    // The lamp is no longer a child, so it is not destroyed along with the gun; with nothing left
    // to follow it stays at its last position.
    scene().Destroy(Gun().gameObject());
    app.StepFrames(2);
    EXPECT_FALSE(lamp.isDestroyed());
    EXPECT_EQ(lamp.transform().position(), last);
}

TEST_F(SceneryTest, EffectRemovesItselfAfterItsSeconds) {
    // Its lifetime is set by the template, before it wakes.
    app.RegisterTemplate("Effect", [](Scene& s) -> GameObject& {
        GameObject& effect = s.CreateObject("Effect");
        effect.AddComponent<AutoDestroy>().seconds = 0.5f;
        return effect;
    });
    Ref<GameObject> ref = scene().Instantiate("Effect");
    ASSERT_TRUE(ref);
    // The checks at 0.45 s and 0.55 s enclose the lifetime of 0.5 s.
    Seconds(0.45f);
    EXPECT_TRUE(ref);
    Seconds(0.1f);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace vh::test
