// Rigid bodies: continuous forces and torques, velocity writes, gravity, drag, freezes, and
// the mass distribution that follows from the colliders.
#include <cmath>

#include "tests/engine/physics/PhysicsFixture.h"

using namespace vh;
using namespace vh::test;

namespace {

// Each test builds bodies, writes forces, velocities or settings to them, advances the app by
// whole steps and compares the result with a value worked out by hand. Forces and torques wait for
// the next step, so the order write, step, read matters throughout. The mass distribution is never
// read directly: a torque of 1 about the vertical for one step from rest gives an angular velocity
// of kStep divided by the inertia, so that speed reveals how the colliders were combined. Tests
// that change a built body first run a step or two, so that the change meets a body already in the
// simulation.
constexpr float kStep = 0.02f;

// The tolerance holds for each axis by itself, not for the length of the difference.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace

class RigidbodyTest : public PhysicsTest {
protected:
    // A unit box at x = 0 on the root and a box of edge 2 (eight times the volume) at x = 3 on an
    // arm below it: one body of mass 9, free of gravity and drag.
    Rigidbody& TwoBoxes(GameObject*& arm) {
        GameObject& root = scene().CreateObject("root");
        Box("small", {0, 0, 0}, {1, 1, 1}, &root);
        // The arm stays at the root's origin, so the large box is at x = 3 in both frames. Moving
        // the arm by 3 later puts the box at x = 6.
        arm = &scene().CreateObject("arm", &root);
        Box("large", {3, 0, 0}, {2, 2, 2}, arm);
        Rigidbody& rb = root.AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.angularDrag = 0;
        // Mass is shared out by volume, 1 to 8, so a total of 9 gives the small box mass 1 and the
        // large one mass 8. The inertia sums in the tests below rest on these two numbers.
        rb.mass = 9;
        // This keeps the cap far above the fastest spin given to this body, π, so that no expected
        // value is cut by it.
        rb.maxAngularVelocity = 100;
        return rb;
    }
};

TEST_F(RigidbodyTest, ForceActsDuringTheNextStepOnlyAndAccumulatesUntilThen) {
    struct Case {
        const char* what;
        std::vector<float> frames;  // frame lengths; the force is added before the first
        float expectedVy;           // m = 2, F = (0, 100, 0): one step gives Δv = 1
    };
    const Case cases[] = {
        {"one step", {kStep}, 1},
        {"the step after adds nothing", {kStep, kStep, kStep}, 1},
        {"a frame without a step keeps it", {0.01f, 0.01f}, 1},
        {"two steps in one frame apply it once", {2 * kStep}, 1},
        {"no step yet", {0.01f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody& rb = FloatingBody(c.what, {0, 0, 0});
        rb.mass = 2;
        rb.AddForce({0, 60, 0});
        // The force comes in two parts so that only their sum fits: 100 / 2 · 0.02 = 1, while
        // keeping just the last call would give 0.4.
        rb.AddForce({0, 40, 0});
        // Two frames of 0.01 add up to one physics step, and one frame of 0.04 holds two. If the
        // force acted in both of those, the speed would be 2 and not 1.
        for (float frame : c.frames) app.Step(frame);
        EXPECT_NEAR(rb.velocity().y, c.expectedVy, 1e-5f);
        EXPECT_EQ(rb.velocity().x, 0);
        // All cases place their body at the origin, so each one must be gone before the next is
        // made.
        scene().DestroyImmediate(rb.gameObject());
    }
}

// Three unequal edges and a tilted pose make the three moments of inertia differ and mix in world
// space. A cube would pass even if the rotation were left out.
TEST_F(RigidbodyTest, TorqueChangesAngularVelocityThroughTheWorldInverseInertia) {
    Rigidbody& rb = FloatingBody("box", {0, 0, 0}, {1, 2, 3});
    rb.mass = 3;
    rb.maxAngularVelocity = 100;
    Quaternion q = Quaternion::Euler(30, 45, 10);
    rb.transform().SetRotation(q);
    Vector3 torque{1, -2, 0.5f};
    rb.AddTorque(torque);
    app.Step(kStep);

    // A box's inertia about its centre: m/12 (b² + c², a² + c², a² + b²).
    Vector3 inertia = Vector3(4 + 9, 1 + 9, 1 + 4) * (3.0f / 12);
    // The inertia is diagonal only in the box's own axes, here (3.25, 2.5, 1.25). The torque is
    // therefore turned into those axes, divided axis by axis, and the result turned back into the
    // world.
    Vector3 local = q.Inverse() * torque;
    Vector3 expected = q * Vector3(local.x / inertia.x, local.y / inertia.y, local.z / inertia.z) * kStep;
    ExpectNear(rb.angularVelocity(), expected, 1e-6f);
    // No torque is added before this second step, so an unchanged speed shows that the first step
    // used the torque up.
    app.Step(kStep);
    ExpectNear(rb.angularVelocity(), expected, 1e-6f);
}

TEST_F(RigidbodyTest, VelocityWritesMoveAndTurnTheBody) {
    Rigidbody& rb = FloatingBody("box", {1, 1, 1});
    rb.SetVelocity({1, 2, 3});
    rb.SetAngularVelocity({0, kPi, 0});
    // Both values can be read back exactly before any step has run.
    EXPECT_EQ(rb.velocity(), Vector3(1, 2, 3));
    EXPECT_EQ(rb.angularVelocity(), Vector3(0, kPi, 0));
    for (int i = 0; i < 25; ++i) app.Step(kStep);  // half a second
    // Half a second at (1, 2, 3) adds (0.5, 1, 1.5) to the start at (1, 1, 1), and π radians per
    // second turn the box by 90 degrees.
    ExpectNear(rb.transform().position(), Vector3(1.5f, 2, 2.5f), 1e-4f);
    EXPECT_NEAR(rb.transform().eulerAngles().y, 90, 1e-3f);
    ExpectNear(rb.velocity(), {1, 2, 3}, 1e-6f);
}

TEST_F(RigidbodyTest, VelocityWrittenWhileInactiveIsKeptForActivation) {
    Rigidbody& rb = FloatingBody("box", {0, 0, 0});
    rb.gameObject().SetActive(false);
    rb.SetVelocity({0, 0, 5});
    // A step while inactive must neither move the body nor use up the velocity. The first step
    // after activation then covers 5 · 0.02 = 0.1.
    app.Step(kStep);
    EXPECT_EQ(rb.transform().position(), Vector3::Zero());
    rb.gameObject().SetActive(true);
    app.Step(kStep);
    ExpectNear(rb.transform().position(), {0, 0, 0.1f}, 1e-5f);
}

TEST_F(RigidbodyTest, GravityOffHoldsABodyStillAndOnAcceleratesIt) {
    Rigidbody& still = FloatingBody("still", {0, 5, 0});
    Rigidbody& falling = FloatingBody("falling", {10, 5, 0});
    falling.useGravity = true;
    // Fifty steps make one second, so the speed reaches 9.81. The fall is 9.81 · 0.0004 · 1275 ≈
    // 5.003, where 1275 is the sum of 1 to 50. The exact parabola gives 4.905, which the tolerance
    // below tells apart.
    for (int i = 0; i < 50; ++i) app.Step(kStep);
    EXPECT_EQ(still.transform().position(), Vector3(0, 5, 0));
    EXPECT_EQ(still.velocity(), Vector3::Zero());
    EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-4f);
    // Semi-implicit steps: the velocity of each step moves the body in that step.
    EXPECT_NEAR(falling.transform().position().y, 5 - 9.81f * kStep * kStep * (50 * 51 / 2), 1e-3f);
}

TEST_F(RigidbodyTest, DragDividesVelocityByOnePlusDragTimesStep) {
    Rigidbody& rb = FloatingBody("box", {0, 0, 0});
    rb.drag = 5;
    rb.angularDrag = 10;
    rb.SetVelocity({10, 0, 0});
    rb.SetAngularVelocity({0, 2, 0});
    app.Step(kStep);
    // The divisor is 1.1 here and 1.2 for the spin, giving about 9.091 and 1.667. Multiplying by 1
    // − drag · step would give 9 and 1.6, and would turn negative for a large drag, which the
    // division can't.
    EXPECT_NEAR(rb.velocity().x, 10 / (1 + 5 * kStep), 1e-4f);
    EXPECT_NEAR(rb.angularVelocity().y, 2 / (1 + 10 * kStep), 1e-5f);
}

TEST_F(RigidbodyTest, FrozenAxesNeitherMoveNorTurn) {
    struct Case {
        const char* what;
        RigidbodyConstraints constraints;
        Vector3 velocity, force, torque;
        // In the first case the starting speed of 3 along x is dropped, while the force of 10
        // along y still gives 10 · 0.02 = 0.2.
        Vector3 expectedVelocity;  // after one step, unit mass
        bool turnsAboutX;
    };
    const Case cases[] = {
        {"position x", RigidbodyConstraints::FreezePositionX, {3, 0, 0}, {10, 10, 0}, {}, {0, 0.2f, 0}, false},
        {"position", RigidbodyConstraints::FreezePosition, {1, 1, 1}, {5, 5, 5}, {}, {0, 0, 0}, false},
        {"rotation z", RigidbodyConstraints::FreezeRotationZ, {}, {}, {5, 0, 5}, {}, true},
        {"rotation", RigidbodyConstraints::FreezeRotation, {}, {}, {5, 5, 5}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody& rb = FloatingBody(c.what, {0, 0, 0});
        rb.constraints = c.constraints;
        rb.SetVelocity(c.velocity);
        rb.AddForce(c.force);
        rb.AddTorque(c.torque);
        app.Step(kStep);
        ExpectNear(rb.velocity(), c.expectedVelocity, 1e-5f);
        // The velocity left after the step is the one that moved the body, so 0.2 along y gives a
        // shift of 0.004.
        ExpectNear(rb.transform().position(), c.expectedVelocity * kStep, 1e-5f);
        // With only z frozen, the x part of the torque must still turn the body. This separates a
        // per-axis freeze from one that stops all rotation.
        EXPECT_EQ(rb.angularVelocity().x != 0, c.turnsAboutX);
        EXPECT_EQ(rb.angularVelocity().z, 0);
        scene().DestroyImmediate(rb.gameObject());
    }
}

TEST_F(RigidbodyTest, KinematicBodyFollowsOnlyItsTransformUntilMadeDynamic) {
    Rigidbody& rb = FloatingBody("box", {0, 5, 0});
    rb.isKinematic = true;
    rb.useGravity = true;
    // This force must not be saved up: carried over to the first dynamic step, it would show as a
    // velocity along x at the end of the test.
    rb.AddForce({100, 0, 0});
    app.StepFrames(10);
    EXPECT_EQ(rb.transform().position(), Vector3(0, 5, 0));
    rb.transform().SetPosition({2, 5, 0});
    app.StepFrames(10);
    EXPECT_EQ(rb.transform().position(), Vector3(2, 5, 0));
    EXPECT_EQ(rb.velocity(), Vector3::Zero());  // a teleport gives no velocity

    rb.isKinematic = false;
    app.Step(kStep);
    EXPECT_NEAR(rb.velocity().y, -9.81f * kStep, 1e-5f);
    EXPECT_EQ(rb.velocity().x, 0);  // the force added while kinematic is gone
}

TEST_F(RigidbodyTest, SettingsWrittenAfterTheBodyWasBuiltTakeEffectInTheNextStep) {
    struct Case {
        const char* what;
        void (*write)(Rigidbody& rb);
        // Drag acts after the force has been added, so its case divides both parts by 1.1: (10, 0,
        // 0.2) becomes about (9.09, 0, 0.18). With mass 4 the force gives 10 / 4 · 0.02 = 0.05.
        Vector3 expectedVelocity;  // after one step from (10, 0, 0) with a force of (0, 0, 10)
    };
    const Case cases[] = {
        {"gravity", [](Rigidbody& rb) { rb.useGravity = true; }, {10, -9.81f * kStep, 10 * kStep}},
        {"drag", [](Rigidbody& rb) { rb.drag = 5; }, Vector3{10, 0, 10 * kStep} / (1 + 5 * kStep)},
        {"constraints", [](Rigidbody& rb) { rb.constraints = RigidbodyConstraints::FreezePositionX; }, {0, 0, 10 * kStep}},
        {"mass", [](Rigidbody& rb) { rb.mass = 4; }, {10, 0, 2.5f * kStep}},
        {"kinematic", [](Rigidbody& rb) { rb.isKinematic = true; }, {0, 0, 0}},
    };
    float height = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bodies of earlier cases stay in the scene, so each new one starts 50 higher, out of
        // their reach.
        Rigidbody& rb = FloatingBody(c.what, {0, height += 50, 0});
        app.Step(kStep);
        app.Step(kStep);
        c.write(rb);
        // The velocity is written after the setting, so the kinematic case also shows that a
        // kinematic body does not keep a velocity written to it.
        rb.SetVelocity({10, 0, 0});
        rb.AddForce({0, 0, 10});
        app.Step(kStep);
        ExpectNear(rb.velocity(), c.expectedVelocity, 1e-4f);
    }
}

TEST_F(RigidbodyTest, AngularSpeedIsCutToItsMaximum) {
    Rigidbody& rb = FloatingBody("box", {0, 0, 0});
    rb.maxAngularVelocity = 7;
    // The torque asks for a speed far beyond the cap in a single step. The write of 50 further
    // down shows that the cap also holds for velocities set directly, once a step has run.
    rb.AddTorque({0, 0, 1e8f});
    app.Step(kStep);
    EXPECT_NEAR(rb.angularVelocity().z, 7, 1e-4f);
    rb.SetAngularVelocity({0, 50, 0});
    app.Step(kStep);
    EXPECT_NEAR(rb.angularVelocity().Magnitude(), 7, 1e-4f);
}

TEST_F(RigidbodyTest, CollidersBelowTheRootMakeOneBodyAboutTheirCentreOfMass) {
    // The centre of mass lies at 8·3/9 on the line between the boxes.
    GameObject* arm = nullptr;
    Rigidbody& rb = TwoBoxes(arm);
    GameObject& root = rb.gameObject();
    rb.AddTorque({0, 1, 0});
    app.Step(kStep);

    // About the vertical axis through the centre: each box's own m/12 (a² + c²) plus m·d².
    float centre = 8 * 3 / 9.0f;
    // The parallel axis theorem, term by term with the centre at 2.667: 0.167 + 7.111 + 5.333 +
    // 0.889 = 13.5. One step of unit torque then gives 0.02 / 13.5 ≈ 0.00148.
    float inertia = 1 * 2 / 12.0f + 1 * centre * centre + 8 * 8 / 12.0f + 8 * (3 - centre) * (3 - centre);
    EXPECT_NEAR(rb.angularVelocity().y, kStep / inertia, 1e-6f);

    rb.SetAngularVelocity({0, kPi, 0});
    for (int i = 0; i < 50; ++i) app.Step(kStep);  // half a turn about the centre of mass
    // A free body turns about its centre of mass, so that point stays put while the root, 2.667 to
    // one side of it, ends up as far on the other side, at 5.333.
    ExpectNear(root.transform().TransformPoint({centre, 0, 0}), {centre, 0, 0}, 1e-3f);
    ExpectNear(root.transform().position(), {2 * centre, 0, 0}, 1e-3f);
}

TEST_F(RigidbodyTest, MovingAnObjectBetweenAPartAndTheRootReshapesTheBody) {
    // The arm carrying the large box moves out to x = 6: the body's inertia is that of the new
    // layout (the part's own transform did not change, the one above it did).
    GameObject* arm = nullptr;
    Rigidbody& rb = TwoBoxes(arm);
    // This step builds the body with the old layout. A stale inertia would then show clearly: 13.5
    // before the move against 37.5 after it.
    app.Step(kStep);
    arm->transform().SetLocalPosition({3, 0, 0});
    rb.AddTorque({0, 1, 0});
    app.Step(kStep);
    float centre = 8 * 6 / 9.0f;
    float inertia = 1 * 2 / 12.0f + 1 * centre * centre + 8 * 8 / 12.0f + 8 * (6 - centre) * (6 - centre);
    EXPECT_NEAR(rb.angularVelocity().y, kStep / inertia, 1e-6f);
}

TEST_F(RigidbodyTest, ReparentingOrScalingWhatIsBelowTheRootReshapesTheBody) {
    // After the change the large box lies `at` from the small one, and every length is `scale`
    // times what it was.
    struct Case {
        const char* what;
        void (*change)(GameObject& root, GameObject& arm, GameObject& offset);
        float at, scale;
    };
    const Case cases[] = {
        {"arm under the offset", [](GameObject&, GameObject& arm, GameObject& offset) {
             // Without keeping the world pose, the arm's local position of zero now counts from
             // the offset at x = 3, which puts the box at x = 6.
             arm.transform().SetParent(&offset.transform(), false);
         }, 6, 1},
        {"root scaled", [](GameObject& root, GameObject&, GameObject&) { root.transform().SetLocalScale({2, 2, 2}); }, 6, 2},
        // Out from under the root the part stays the body's, measured in the world.
        {"arm taken out and moved", [](GameObject&, GameObject& arm, GameObject&) {
             // Called with the parent alone, SetParent keeps the world pose. Otherwise the arm
             // would drop from the root's height to the origin before it is moved.
             arm.transform().SetParent(nullptr);
             arm.transform().Translate({3, 0, 0});
         }, 6, 1},
    };
    float height = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* arm = nullptr;
        Rigidbody& rb = TwoBoxes(arm);
        GameObject& root = rb.gameObject();
        root.transform().SetPosition({0, height += 50, 0});
        GameObject& offset = scene().CreateObject("offset", &root);
        offset.transform().SetLocalPosition({3, 0, 0});
        app.Step(kStep);
        app.Step(kStep);
        c.change(root, *arm, offset);
        rb.AddTorque({0, 1, 0});
        app.Step(kStep);
        float centre = 8 * c.at / 9;
        // The total mass stays 9 under scaling, so each box's own inertia grows with the square of
        // its edges. The distances need no factor, because `at` is already the scaled one. For the
        // scaled root: 0.667 + 28.444 + 21.333 + 3.556 = 54.
        float s2 = c.scale * c.scale;
        float inertia = 1 * 2 * s2 / 12.0f + 1 * centre * centre + 8 * 8 * s2 / 12.0f + 8 * (c.at - centre) * (c.at - centre);
        EXPECT_NEAR(rb.angularVelocity().y, kStep / inertia, 1e-6f);
    }
}

TEST_F(RigidbodyTest, ABodyBelowAnotherTakesTheCollidersUnderItAndGivesThemBackWhenRemoved) {
    GameObject* arm = nullptr;
    Rigidbody& rb = TwoBoxes(arm);
    app.Step(kStep);
    // The new body takes the large box away from the outer one. The outer body keeps its mass of
    // 9, now all in the small box: 9 · 2 / 12 = 1.5.
    Rigidbody& inner = arm->AddComponent<Rigidbody>();
    inner.useGravity = false;
    struct Phase {
        const char* what;
        float inertia;  // of the outer body about the vertical through its centre of mass
    };
    float centre = 8 * 3 / 9.0f;
    float both = 1 * 2 / 12.0f + centre * centre + 8 * 8 / 12.0f + 8 * (3 - centre) * (3 - centre);
    for (Phase p : {Phase{"the small box alone", 9 * 2 / 12.0f}, Phase{"both boxes again", both}}) {
        SCOPED_TRACE(p.what);
        // Both phases must start from rest, or the spin of the first would be added to that of the
        // second.
        rb.SetAngularVelocity(Vector3::Zero());
        rb.AddTorque({0, 1, 0});
        app.Step(kStep);
        EXPECT_NEAR(rb.angularVelocity().y, kStep / p.inertia, 1e-6f);
        // Disabling the inner body after the first phase hands the large box back for the second.
        // The repeat at the end of the second phase changes nothing.
        inner.SetEnabled(false);
    }
}

TEST_F(RigidbodyTest, WritingAPartsShapeAfterTheBodyWasBuiltReshapesTheBody) {
    struct Case {
        const char* what;
        void (*change)(BoxCollider& large);
        // Shrunk to a unit cube, the large box has the same volume as the small one, so the mass
        // of 9 splits into 4.5 and 4.5 and the centre moves to x = 1.5.
        float largeMass, largeAt, largeEdge;  // the large box as it is after the change
    };
    const Case cases[] = {
        {"size", [](BoxCollider& b) { b.size = Vector3::One(); }, 4.5f, 3, 1},
        {"centre", [](BoxCollider& b) { b.center = {3, 0, 0}; }, 8, 6, 2},
    };
    float height = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* arm = nullptr;
        Rigidbody& rb = TwoBoxes(arm);
        rb.transform().SetPosition({0, height += 50, 0});  // clear of the bodies before
        app.Step(kStep);
        app.Step(kStep);
        // TwoBoxes puts the large collider on a child of the arm, not on the arm itself.
        c.change(*arm->transform().GetChild(0).gameObject().GetComponent<BoxCollider>());
        rb.AddTorque({0, 1, 0});
        app.Step(kStep);
        float smallMass = 9 - c.largeMass;
        float centre = c.largeMass * c.largeAt / 9;
        float inertia = smallMass * 2 / 12.0f + smallMass * centre * centre +
                        c.largeMass * 2 * c.largeEdge * c.largeEdge / 12.0f +
                        c.largeMass * (c.largeAt - centre) * (c.largeAt - centre);
        EXPECT_NEAR(rb.angularVelocity().y, kStep / inertia, 1e-6f);
    }
}

TEST_F(RigidbodyTest, NonFiniteWritesAreRefusedWithALogLine) {
    Rigidbody& rb = FloatingBody("box", {0, 0, 0});
    rb.SetVelocity({1, 0, 0});
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // One bad component refuses the whole write, so the earlier (1, 0, 0) stays in force.
    rb.SetVelocity({nan, 0, 0});
    rb.SetAngularVelocity({0, inf, 0});
    rb.AddForce({0, 0, -inf});
    rb.AddTorque({nan, nan, nan});
    EXPECT_TRUE(app.log.Contains("non-finite velocity refused on 'box'"));
    EXPECT_TRUE(app.log.Contains("non-finite angular velocity refused"));
    EXPECT_TRUE(app.log.Contains("non-finite force refused"));
    EXPECT_TRUE(app.log.Contains("non-finite torque refused"));
    // The step shows that nothing bad was queued either: a single NaN or infinity among the
    // waiting forces would spread into the velocity here.
    app.Step(kStep);
    EXPECT_EQ(rb.velocity(), Vector3(1, 0, 0));
    EXPECT_EQ(rb.angularVelocity(), Vector3::Zero());
}
