// Contacts and trigger entries: who receives them, once per pair start; objects moved by their
// transforms; handlers that destroy; bodies leaving the world; determinism.
#include <cmath>
#include <functional>

#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace vh;
using namespace vh::test;

namespace {

// Moves its object along its own up axis by a fixed distance every frame, as bullets do.
class Jumper : public Component {
public:
    // Units covered in one Update. The direction is the object's own up, so its rotation aims the
    // jump.
    float distance = 6;
    void Update() override { transform().SetPosition(transform().position() + transform().up() * distance); }
};

// Runs an action on the object it touches, the first time only.
class OnTouch : public Component {
public:
    // Empty until a test sets it, and a touch then does nothing.
    std::function<void(GameObject& other)> action;
    void OnCollisionEnter(const Collision& c) override {
        // The member is emptied before the call, so a further contact, even one delivered while
        // the action runs, finds nothing to run. The call goes through the value `exchange`
        // returns, which keeps the function alive until it ends. `gameObject` is the object of the
        // other side's body, or of its collider when it has no body.
        if (action) std::exchange(action, nullptr)(*c.gameObject);
    }
};

// Goes to `there` in the Update after `go` is set, and back in the fixed update that follows,
// before the next physics step sees it there.
class OneFrameVisit : public Component {
public:
    Vector3 there, back;
    bool go = false;
    void Update() override {
        // Clearing `go` as it is read makes one request give one visit.
        if (!std::exchange(go, false)) return;
        transform().SetPosition(there);
        visiting = true;
    }
    void FixedUpdate() override {
        // The flag limits the return to once per visit, so fixed updates at other times leave the
        // object where it is. In a frame without a fixed update the object stays at `there` until
        // a later frame has one.
        if (std::exchange(visiting, false)) transform().SetPosition(back);
    }

private:
    bool visiting = false;
};

// Jumps into a box in the Update after `go` is set; in the next Update, takes a new velocity and
// jumps out again.
class Dive : public Component {
public:
    Vector3 into, out, velocityAfter;
    bool go = false;
    void Update() override {
        // The two jumps sit in exclusive branches, so the way in and the way out fall in different
        // Updates and the object spends the time between them inside the box.
        if (std::exchange(go, false)) {
            transform().SetPosition(into);
            inside = true;
        } else if (std::exchange(inside, false)) {
            // The velocity changes while the body is still inside. A contact that took its
            // velocity from a later moment would show this value instead of the one the body came
            // in with.
            GetComponent<Rigidbody>()->SetVelocity(velocityAfter);
            transform().SetPosition(out);
        }
    }

private:
    bool inside = false;
};

// A static trigger box ten metres ahead of the origin, the place the visits of these tests go to.
GameObject& TriggerZone(Scene& s) {
    // A unit box, so it spans z 9.5 to 10.5. A unit box centred at z 10.2 spans 9.7 to 10.7 and
    // overlaps it without matching its centre.
    GameObject& zone = test::Box(s, "zone", {0, 0, 10});
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    return zone;
}

}  // namespace

using ContactTest = PhysicsTest;

// The ground's top is at y 0.5 and the box's underside starts at 2.5, so it falls 2 units. Under a
// gravity of 9.81 it lands at about 6.3 units per second, which clears the bound of 5 below. Four
// seconds leave time for bounces or sleep to produce a second entry, which would fail the test.
TEST_F(ContactTest, BodyDroppedOnAStaticBoxReportsOneContactBeginToBothSides) {
    GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
    auto& groundLog = ground.AddComponent<Recorder>();
    GameObject& falling = Box("falling", {0, 3, 0});
    Rigidbody& rb = falling.AddComponent<Rigidbody>();
    auto& fallingLog = falling.AddComponent<Recorder>();

    app.StepSeconds(4);  // falls, lands, settles and goes to sleep

    ASSERT_EQ(fallingLog.collisions.size(), 1u);
    const Collision& hit = fallingLog.collisions[0];
    EXPECT_EQ(hit.collider, ground.GetComponent<BoxCollider>());
    // The ground has no Rigidbody, so the contact carries a null body and `gameObject` falls back
    // to the collider's own object.
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.gameObject, &ground);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);  // from the ground toward the body
    EXPECT_NEAR(hit.contacts[0].point.y, 0.5f, 0.1f);
    EXPECT_GT(hit.relativeVelocity.y, 5);               // the ground comes up at the falling body

    ASSERT_EQ(groundLog.collisions.size(), 1u);
    const Collision& felt = groundLog.collisions[0];
    EXPECT_EQ(felt.collider, falling.GetComponent<BoxCollider>());
    EXPECT_EQ(felt.rigidbody, &rb);
    EXPECT_EQ(felt.gameObject, &falling);
    // Each side gets the contact from its own point of view: the normal points toward the receiver
    // and the relative velocity changes sign. Code that treats both reports alike would push one
    // side the wrong way.
    EXPECT_NEAR(felt.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_NEAR(felt.relativeVelocity.y, -hit.relativeVelocity.y, 1e-6f);

    // Resting height: half the ground (0.5) plus half the box (0.5).
    EXPECT_NEAR(falling.transform().position().y, 1, 0.05f);
    EXPECT_TRUE(groundLog.triggers.empty());
}

// A teleport has no path between the two places, so the entry has to come from the overlap found
// at the new place. The cases cover the pairings of static, kinematic and dynamic sides, since at
// least one side here has a body in each.
TEST_F(ContactTest, ObjectTeleportedIntoATriggerReportsOneEntryToBothSides) {
    struct Case {
        const char* what;
        bool triggerHasKinematicBody;
        bool moverKinematic;  // otherwise a dynamic body without gravity
    };
    const Case cases[] = {
        {"kinematic box into a static trigger", false, true},
        {"dynamic box into a static trigger", false, false},
        {"kinematic box into a kinematic trigger", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets an App of its own, so neither bodies nor the place in the frame and step
        // cycle carry over from the case before. The fixture's own `app` stays unused here.
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();

        GameObject& zone = TriggerZone(s);
        if (c.triggerHasKinematicBody) zone.AddComponent<Rigidbody>().isKinematic = true;
        auto& zoneLog = zone.AddComponent<Recorder>();

        GameObject& mover = test::Box(s, "mover", {0, 0, 0});
        auto& moverCollider = *mover.GetComponent<BoxCollider>();
        auto& body = mover.AddComponent<Rigidbody>();
        body.isKinematic = c.moverKinematic;
        // Without this the dynamic mover would drop away from the height of the trigger before the
        // teleport and miss the exact position checked below.
        body.useGravity = false;
        auto& moverLog = mover.AddComponent<Recorder>();

        // These frames let both objects join the world while apart, which shows that the entry
        // below comes from the move and not from the setup.
        fresh.StepFrames(5);
        EXPECT_TRUE(zoneLog.triggers.empty());
        mover.transform().SetPosition({0, 0, 10.2f});
        // Many more frames than the entry needs: staying inside must not add a second one.
        fresh.StepFrames(20);
        ASSERT_EQ(zoneLog.triggers.size(), 1u);
        EXPECT_EQ(zoneLog.triggers[0], &moverCollider);
        ASSERT_EQ(moverLog.triggers.size(), 1u);
        EXPECT_EQ(moverLog.triggers[0], zone.GetComponent<BoxCollider>());
        EXPECT_TRUE(zoneLog.collisions.empty());
        EXPECT_TRUE(moverLog.collisions.empty());
        EXPECT_EQ(mover.transform().position(), Vector3(0, 0, 10.2f));  // a trigger does not push

        // Leaving ends the pair, so coming back counts as a new start and brings the total to 2.
        // Three frames of 1/60 s last 0.05 s, enough for at least two steps of 0.02 s at each
        // place.
        mover.transform().SetPosition({0, 0, 0});
        fresh.StepFrames(3);
        mover.transform().SetPosition({0, 0, 10});
        fresh.StepFrames(3);
        EXPECT_EQ(zoneLog.triggers.size(), 2u);
    }
}

// The mover is back in place by the time the next step runs, so a world that compared positions
// only at steps would miss the overlap. The places visited between steps have to be looked at as
// well, whichever side of the pair moves.
TEST_F(ContactTest, VisitEndingInTheFixedUpdateBeforeTheNextStepIsStillReported) {
    struct Case {
        const char* what;
        bool moverIsTheTrigger;  // a static trigger visits a kinematic box; otherwise the box visits it
    };
    const Case cases[] = {{"kinematic box visits a static trigger", false}, {"static trigger visits a kinematic box", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        GameObject& zone = TriggerZone(s);
        auto& zoneLog = zone.AddComponent<Recorder>();
        GameObject& box = test::Box(s, "box", {0, 0, 0});
        box.AddComponent<Rigidbody>().isKinematic = true;
        auto& boxLog = box.AddComponent<Recorder>();

        GameObject& mover = c.moverIsTheTrigger ? zone : box;
        auto& visit = mover.AddComponent<OneFrameVisit>();
        // Taken from where the mover stands now, since the trigger and the box start at different
        // places. Each target then lies 0.2 units off the other object's centre.
        visit.back = mover.transform().position();
        visit.there = c.moverIsTheTrigger ? Vector3(0, 0, 0.2f) : Vector3(0, 0, 10.2f);
        fresh.StepFrames(5);
        for (int frame = 0; frame < 6; ++frame) {  // each place in the cycle of frames and steps
            SCOPED_TRACE(testing::Message() << "visit " << frame);
            visit.go = true;
            fresh.StepFrames(4);
            EXPECT_EQ(mover.transform().position(), visit.back);
            // One more entry per visit: `frame` counts from 0, so the first visit expects 1 and
            // the sixth expects 6. Both a missed visit and one reported twice would show here.
            EXPECT_EQ(zoneLog.triggers.size(), static_cast<size_t>(frame + 1));
            EXPECT_EQ(boxLog.triggers.size(), static_cast<size_t>(frame + 1));
            fresh.StepFrames(1 + frame % 2);
        }
    }
}

// Taking something out of the world between the visit and the next step must not drop the entry
// already due. The cases go from an unrelated body to parts of the visitor itself.
TEST_F(ContactTest, VisitIsReportedWhateverLeavesTheWorldInItsFrame) {
    // A kinematic body with two boxes visits a static trigger with its front box for one frame,
    // back before the next step sees it there; in the frame of the visit something leaves.
    struct Case {
        const char* what;
        // Gets all three objects so that each case can pick the one it removes.
        std::function<void(GameObject& visitor, GameObject& rear, GameObject& other)> leave;
    };
    const Case cases[] = {
        {"another body destroyed", [](GameObject&, GameObject&, GameObject& o) { o.scene().Destroy(o); }},
        {"another body deactivated", [](GameObject&, GameObject&, GameObject& o) { o.SetActive(false); }},
        {"the visitor's body destroyed, its boxes staying",
         [](GameObject& v, GameObject&, GameObject&) { v.scene().Destroy(*v.GetComponent<Rigidbody>()); }},
        {"the visitor's rear box destroyed", [](GameObject&, GameObject& r, GameObject&) { r.scene().Destroy(r); }},
        {"the collider of the visitor's rear box destroyed",
         [](GameObject&, GameObject& r, GameObject&) { r.scene().Destroy(*r.GetComponent<BoxCollider>()); }},
    };
    for (const Case& c : cases) {
        for (int warmUp = 0; warmUp < 6; ++warmUp) {  // each place in the cycle of frames and steps
            SCOPED_TRACE(testing::Message() << c.what << ", warm-up frames " << warmUp);
            std::unique_ptr<App> owner = PhysicsApp();
            App& fresh = *owner;
            Scene& s = *fresh.activeScene();
            GameObject& zone = TriggerZone(s);
            auto& zoneLog = zone.AddComponent<Recorder>();
            // Twenty units to the side, out of reach of both the trigger and the visitor, so it
            // can add no entries of its own.
            GameObject& other = test::Box(s, "other", {20, 0, 0});
            other.AddComponent<Rigidbody>().useGravity = false;

            GameObject& visitor = s.CreateObject("visitor");
            // The body sits on an object without a collider and the two boxes are its children, so
            // one box can go while the body and the other box remain.
            visitor.AddComponent<Rigidbody>().isKinematic = true;
            test::Box(s, "front", {0, 0, 0}, Vector3::One(), &visitor);
            // At rest it lies 3 units behind the front box. During the visit its centre is at z
            // 7.2, so it ends at 7.7, well short of the trigger's near face at 9.5, and the single
            // entry expected can come only from the front box.
            GameObject& rear = test::Box(s, "rear", {0, 0, -3}, Vector3::One(), &visitor);
            auto& visit = visitor.AddComponent<OneFrameVisit>();
            visit.there = {0, 0, 10.2f};
            // Between 1 and 6 frames. Six frames of 1/60 s last as long as five steps of 0.02 s,
            // after which the pattern repeats.
            fresh.StepFrames(warmUp + 1);

            visit.go = true;
            // Runs before the frame that makes the visit. `SetActive(false)` acts at once, while
            // `Destroy` waits for the end of the frame, so the cases cover removal on either side
            // of the move.
            c.leave(visitor, rear, other);
            fresh.StepFrames(4);
            EXPECT_EQ(visitor.transform().position(), visit.back);
            EXPECT_EQ(zoneLog.triggers.size(), 1u);
        }
    }
}

// The body enters at (0, 0, 1) and has (0, 7, 0) by the time it jumps out. The report must hold
// the first: 1 along z and 0 along y. Reading the velocity at delivery could give 7 along y.
TEST_F(ContactTest, ContactBegunBetweenStepsReportsTheVelocityTheBodyHadThere) {
    for (int warmUp = 0; warmUp < 6; ++warmUp) {  // each place in the cycle of frames and steps
        SCOPED_TRACE(testing::Message() << "warm-up frames " << warmUp);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        // Spans -1 to 1 on each axis, so the dive to z 0.5 ends well inside it and the start at z
        // -20 is far outside.
        test::Box(s, "box", {0, 0, 0}, {2, 2, 2});
        GameObject& diver = test::Box(s, "diver", {0, 0, -20});
        Rigidbody& body = diver.AddComponent<Rigidbody>();
        body.useGravity = false;
        auto& dive = diver.AddComponent<Dive>();
        dive.into = {0, 0, 0.5f};
        dive.out = {0, 0, -20};
        dive.velocityAfter = {0, 7, 0};
        auto& log = diver.AddComponent<Recorder>();
        fresh.StepFrames(warmUp + 1);
        // Set after the warm-up, so the body waits at its starting place for however many frames
        // the warm-up takes.
        body.SetVelocity({0, 0, 1});
        dive.go = true;
        fresh.StepFrames(4);
        ASSERT_EQ(log.collisions.size(), 1u);
        // Only the size is checked along z, which leaves the sign convention to the first test of
        // the file.
        EXPECT_NEAR(std::fabs(log.collisions[0].relativeVelocity.z), 1, 1e-4f);
        EXPECT_NEAR(log.collisions[0].relativeVelocity.y, 0, 1e-4f);
    }
}

// Here the trigger does the moving and the box stays still, asleep in two of the cases. A sleeping
// body must still get its entries, though nothing touches it or wakes it beforehand.
TEST_F(ContactTest, TriggerTeleportedOntoABodyAndAwayReportsOneEntryPerVisit) {
    struct Case {
        const char* what;
        bool bodyKinematic;     // otherwise a dynamic box resting (and asleep) on the ground
        bool triggerOnABody;    // the trigger has a kinematic body of its own
    };
    const Case cases[] = {
        {"static trigger onto a sleeping dynamic box", false, false},
        {"static trigger onto a kinematic box", true, false},
        {"kinematic trigger onto a sleeping dynamic box", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        test::Box(s, "ground", {0, 0, 0}, {10, 1, 10});
        GameObject& box = test::Box(s, "box", {0, 1, 0});
        Rigidbody& body = box.AddComponent<Rigidbody>();
        body.isKinematic = c.bodyKinematic;
        auto& boxLog = box.AddComponent<Recorder>();

        // Clear of the ground, which a trigger on a body would also report.
        GameObject& zone = test::Box(s, "zone", {0, 1, 20}, {2, 0.8f, 2});
        // The zone is 0.8 high around y 1, so its underside at 0.6 stays 0.1 above the ground's
        // top at 0.5.
        zone.GetComponent<BoxCollider>()->isTrigger = true;
        if (c.triggerOnABody) zone.AddComponent<Rigidbody>().isKinematic = true;
        auto& zoneLog = zone.AddComponent<Recorder>();

        fresh.StepSeconds(3);  // the dynamic box lands and falls asleep
        EXPECT_TRUE(zoneLog.triggers.empty());
        struct Visit {
            float z;
            size_t entries;  // entries each side has heard after it
        };
        // In order: in, moved while still overlapping (no new entry), out, in again, out on the
        // other side, in again. The zone reaches 1 unit and the box 0.5 from their centres along
        // z, so they overlap while the distance is below 1.5.
        const Visit visits[] = {{0.3f, 1}, {0.1f, 1}, {20, 1}, {0, 2}, {-20, 2}, {-0.5f, 3}};
        for (const Visit& v : visits) {
            SCOPED_TRACE(testing::Message() << "trigger at z " << v.z);
            zone.transform().SetPosition({0, 1, v.z});
            fresh.StepFrames(4);
            EXPECT_EQ(zoneLog.triggers.size(), v.entries);
            EXPECT_EQ(boxLog.triggers.size(), v.entries);
        }
        EXPECT_TRUE(boxLog.collisions.size() <= 1u);  // the landing, nothing from the trigger
        // The box is still where it was put, so the visiting trigger neither pushed it nor made it
        // fall.
        EXPECT_LT(Vector3::Distance(box.transform().position(), {0, 1, 0}), 0.05f);
    }
}

TEST_F(ContactTest, LongThinBoxJumpingSixUnitsPerFrameIsReportedHittingAThinBox) {
    // Frames of 1/60 s against steps of 0.02 s: every sixth frame has no step, so the bullet
    // jumps 12 units between two steps; the 7-unit box must still be seen overlapping.
    for (int warmUp = 0; warmUp < 6; ++warmUp) {
        // Eight starts, 0 to 5.25, spread over one jump so that the target is met by different
        // parts of the bullet.
        for (float start = 0; start < 6; start += 0.75f) {
            SCOPED_TRACE(testing::Message() << "warm-up frames " << warmUp << ", start " << start);
            std::unique_ptr<App> owner = PhysicsApp();
            App& fresh = *owner;
            Scene& s = *fresh.activeScene();
            // The warm-up runs before the bullet exists. It shifts the place in the step cycle
            // without moving the bullet away from `start`.
            fresh.StepFrames(warmUp);

            GameObject& target = test::Box(s, "target", {0, 0, 40}, {1, 1, 0.2f});
            auto& targetLog = target.AddComponent<Recorder>();

            GameObject& bullet = s.CreateObject("bullet");
            bullet.transform().SetPositionAndRotation({0, 0, start}, Quaternion::Euler(90, 0, 0));  // up is +z
            auto& box = bullet.AddComponent<BoxCollider>();
            box.center = {0, -2.65f, 0};
            box.size = {0.07f, 7, 0.13f};
            bullet.AddComponent<Rigidbody>().isKinematic = true;
            bullet.AddComponent<Jumper>();
            auto& bulletLog = bullet.AddComponent<Recorder>();

            // Fifteen jumps of 6 make 90 units, so the bullet is far past the target at z 40 when
            // the counts are read.
            fresh.StepFrames(15);
            ASSERT_EQ(targetLog.collisions.size(), 1u);
            EXPECT_EQ(targetLog.collisions[0].collider, &box);
            EXPECT_EQ(targetLog.collisions[0].gameObject, &bullet);
            ASSERT_EQ(bulletLog.collisions.size(), 1u);
            EXPECT_EQ(bulletLog.collisions[0].gameObject, &target);
        }
    }
}

// The body is on `gun`, the collider on `part`, with the bare `model` between them. Both the
// body's object and the collider's object receive the entries, while the other side is given the
// collider itself along with the body and the body's object.
TEST_F(ContactTest, ColliderTwoLevelsBelowItsBodyReportsWithThatBody) {
    GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
    auto& groundLog = ground.AddComponent<Recorder>();
    GameObject& pickup = Box("pickup", {0, 2, 0}, {2, 0.5f, 2});
    // The trigger spans y 1.75 to 2.25, between the gun's start at 4 and the ground's top at 0.5,
    // so the falling part passes through it once before it lands.
    pickup.GetComponent<BoxCollider>()->isTrigger = true;
    auto& pickupLog = pickup.AddComponent<Recorder>();

    GameObject& gun = scene().CreateObject("gun");
    gun.transform().SetPosition({0, 4, 0});
    Rigidbody& rb = gun.AddComponent<Rigidbody>();
    auto& gunLog = gun.AddComponent<Recorder>();
    GameObject& model = scene().CreateObject("model", &gun);
    GameObject& part = Box("part", {0, 4, 0}, {1, 0.5f, 0.5f}, &model);
    auto& partLog = part.AddComponent<Recorder>();
    auto* partCollider = part.GetComponent<BoxCollider>();
    // Holds before any step has run: the body is found through the parents as soon as the collider
    // is there.
    EXPECT_EQ(partCollider->attachedRigidbody(), &rb);

    app.StepSeconds(3);

    ASSERT_EQ(pickupLog.triggers.size(), 1u);
    EXPECT_EQ(pickupLog.triggers[0], partCollider);
    EXPECT_EQ(&pickupLog.triggers[0]->transform().parent()->parent()->gameObject(), &gun);
    EXPECT_EQ(gunLog.triggers.size(), 1u);
    EXPECT_EQ(partLog.triggers.size(), 1u);

    ASSERT_EQ(groundLog.collisions.size(), 1u);
    EXPECT_EQ(groundLog.collisions[0].collider, partCollider);
    EXPECT_EQ(groundLog.collisions[0].rigidbody, &rb);
    // The collider's own object is `part`, but a contact names the body's object.
    EXPECT_EQ(groundLog.collisions[0].gameObject, &gun);
    ASSERT_EQ(gunLog.collisions.size(), 1u);
    EXPECT_EQ(gunLog.collisions[0].gameObject, &ground);
    EXPECT_EQ(partLog.collisions.size(), 1u);
    EXPECT_TRUE(model.GetComponents<Recorder>().empty());
    // Ground top at 0.5 plus half the part's height, 0.25.
    EXPECT_NEAR(part.transform().position().y, 0.75f, 0.05f);
}

// Three kinds of overlap are in play. The sensor with its own body's box and the static zone with
// the static ground must stay silent, and the sensor with the ground must report.
TEST_F(ContactTest, TriggerOnAFallingBodyFollowsItWhileOwnAndStaticPairsStaySilent) {
    GameObject& ground = Box("ground", {0, 0, 0}, {10, 1, 10});
    auto& groundLog = ground.AddComponent<Recorder>();
    // Overlaps the ground, but its near side at x 2 stays out of reach of the sensor, whose radius
    // of 1.5 is centred at x 0.
    GameObject& staticZone = Box("static zone", {3, 0, 0}, {2, 2, 2});
    staticZone.GetComponent<BoxCollider>()->isTrigger = true;
    auto& staticZoneLog = staticZone.AddComponent<Recorder>();

    GameObject& falling = Box("falling", {0, 4, 0});
    falling.AddComponent<Rigidbody>();
    auto& fallingLog = falling.AddComponent<Recorder>();
    GameObject& sensor = scene().CreateObject("sensor", &falling);
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.radius = 1.5f;
    sphere.isTrigger = true;

    // The sensor's lowest point starts at 4 - 1.5 = 2.5. Under a gravity of 9.81 it sinks about
    // 0.44 in this time, which leaves it well above the ground's top at 0.5.
    app.StepSeconds(0.3f);  // still clear of the ground: the sensor overlaps only its own box
    EXPECT_TRUE(fallingLog.triggers.empty());
    app.StepSeconds(2.7f);
    ASSERT_EQ(groundLog.triggers.size(), 1u);
    EXPECT_EQ(groundLog.triggers[0], &sphere);
    // The sensor sits on a child object, yet the Recorder on the body's object hears its entry.
    ASSERT_EQ(fallingLog.triggers.size(), 1u);
    EXPECT_EQ(fallingLog.triggers[0], ground.GetComponent<BoxCollider>());
    // The solid box and the sensor meet the same ground separately: one gives a collision, the
    // other a trigger entry.
    EXPECT_EQ(groundLog.collisions.size(), 1u);
    EXPECT_TRUE(staticZoneLog.triggers.empty());
    EXPECT_NEAR(falling.transform().position().y, 1, 0.05f);
}

// A handler may remove an object whose own report is still waiting. With `Destroy` the object
// lives until the frame ends and still hears its contact. With the other two it is gone or
// inactive at once and must hear nothing. The other boxes must get theirs in all three cases.
TEST_F(ContactTest, HandlersMayDestroyOrDeactivateTheOtherSideDuringDelivery) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> action;
        size_t otherSideHears;  // the body's own contacts delivered after the ground's
    };
    const Case cases[] = {
        {"destroy at the end of the frame", [](GameObject& o) { o.scene().Destroy(o); }, 1},
        {"destroy now", [](GameObject& o) { o.scene().DestroyImmediate(o); }, 0},
        {"deactivate", [](GameObject& o) { o.SetActive(false); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        // The ground joins first, so its side of each pair is delivered first.
        test::Box(s, "ground", {0, 0, 0}, {20, 1, 20}).AddComponent<OnTouch>().action = c.action;
        // Held as Refs because the first box may be destroyed by the time its log is read. The
        // checks below rely on a Ref testing false once its object is destroyed and still giving
        // access to the recorded count.
        std::vector<Ref<Recorder>> logs;
        // The same height for all three makes them land together, so contacts of the second and
        // third are still to be delivered when the first is removed. At x 0, 3 and 6 they do not
        // touch each other.
        for (int i = 0; i < 3; ++i) {
            GameObject& box = test::Box(s, "box", {i * 3.0f, 2, 0});
            box.AddComponent<Rigidbody>();
            logs.emplace_back(box.AddComponent<Recorder>());
        }
        fresh.StepSeconds(2);
        EXPECT_EQ(logs[0]->collisions.size(), c.otherSideHears);
        // Covers both outcomes: a destroyed box fails the first test, a deactivated one the
        // second.
        EXPECT_FALSE(logs[0] && logs[0]->isActiveAndEnabled());
        EXPECT_EQ(logs[1]->collisions.size(), 1u);
        EXPECT_EQ(logs[2]->collisions.size(), 1u);
    }
}

// A body at rest has to notice that its support is gone, even if it has fallen asleep on it.
TEST_F(ContactTest, RemovedObjectsLeaveTheWorldBeforeTheNextStep) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> remove;
    };
    const Case cases[] = {
        {"destroyed", [](GameObject& o) { o.scene().Destroy(o); }},
        {"deactivated", [](GameObject& o) { o.SetActive(false); }},
        {"collider disabled", [](GameObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        GameObject& ground = test::Box(s, "ground", {0, 0, 0}, {10, 1, 10});
        GameObject& box = test::Box(s, "box", {0, 1, 0});
        Rigidbody& rb = box.AddComponent<Rigidbody>();
        fresh.StepSeconds(1);
        EXPECT_NEAR(box.transform().position().y, 1, 0.05f);

        c.remove(ground);
        fresh.StepSeconds(0.5f);
        // With a gravity of 9.81 the fall from y 1 to 0 takes about 0.45 s of the 0.5 s given, so
        // a support that lingers for more than a few steps would fail the check.
        EXPECT_LT(box.transform().position().y, 0);
        EXPECT_LT(rb.velocity().y, -3);
    }
}

// The move and the removal happen with no frame between them. A pending move applied after the
// removal could put the collider back, and the box would stay up.
TEST_F(ContactTest, ColliderMovedAndRemovedInOneFrameLeavesNothingBehind) {
    const std::pair<const char*, std::function<void(GameObject&)>> removals[] = {
        {"destroyed now", [](GameObject& o) { o.scene().DestroyImmediate(o); }},
        {"deactivated", [](GameObject& o) { o.SetActive(false); }},
        {"collider disabled", [](GameObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); }},
    };
    for (const auto& [what, remove] : removals) {
        SCOPED_TRACE(what);
        std::unique_ptr<App> owner = PhysicsApp();
        App& fresh = *owner;
        Scene& s = *fresh.activeScene();
        GameObject& ledge = test::Box(s, "ledge", {0, 0, 0}, {4, 1, 4});
        GameObject& box = test::Box(s, "box", {0, 1, 0});
        box.AddComponent<Rigidbody>();
        fresh.StepSeconds(1);
        // The ledge now spans z -1.5 to 2.5, so a leftover at the old place or at the new one
        // would hold the box up.
        ledge.transform().SetPosition({0, 0, 0.5f});  // still under the box
        remove(ledge);
        fresh.StepSeconds(0.5f);
        EXPECT_LT(box.transform().position().y, 0);
    }
}

// Two separate Apps are built and driven the same way, and their results are compared without a
// tolerance.
TEST_F(ContactTest, SteppingIsDeterministicForTheSameInputs) {
    auto run = [](std::vector<Vector3>& positions, std::vector<Quaternion>& rotations) {
        App app;
        app.Install(std::make_unique<PhysicsSystem>());
        app.RegisterScene("S", [](Scene& s) {
            s.CreateObject("ground").AddComponent<BoxCollider>().size = {30, 1, 30};
            for (int i = 0; i < 12; ++i) {
                GameObject& o = s.CreateObject("box");
                // Staggered by less than a box's width and turned by differing angles, so the
                // objects fall onto one another and the result depends on the order in which
                // contacts are solved.
                o.transform().SetPositionAndRotation({(i % 4) * 0.7f, 2.0f + i * 1.1f, (i / 4) * 0.6f},
                                                     Quaternion::Euler(i * 7.0f, i * 13.0f, 0));
                if (i % 2) o.AddComponent<SphereCollider>();
                else o.AddComponent<BoxCollider>();
                // Masses run from 1 to 12, so exchanging two bodies would change the outcome.
                o.AddComponent<Rigidbody>().mass = 1 + i;
            }
        });
        app.LoadScene("S");
        for (int frame = 0; frame < 180; ++frame) {
            if (frame % 30 == 0)
                for (Rigidbody* rb : app.activeScene()->FindObjectsOfType<Rigidbody>()) {
                    // Applied at frames 0, 30, 60, 90, 120 and 150, which keeps the pile moving
                    // and also covers forces as an input.
                    rb->AddForce({50, 300, 0});
                    rb->AddTorque({0, 20, 5});
                }
            app.Step();
        }
        // The results are copied out because the App ends with the lambda. Comparing them by index
        // also needs the search to return the bodies in the same order in both runs.
        for (Rigidbody* rb : app.activeScene()->FindObjectsOfType<Rigidbody>()) {
            positions.push_back(rb->transform().position());
            rotations.push_back(rb->transform().rotation());
        }
    };
    std::vector<Vector3> p1, p2;
    std::vector<Quaternion> r1, r2;
    run(p1, r1);
    run(p2, r2);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(r1, r2);
    // Guards against an empty success, such as all bodies ending at one default position.
    EXPECT_NE(p1[0], p1[1]);
}
