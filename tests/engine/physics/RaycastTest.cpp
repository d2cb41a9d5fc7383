// Ray casts: the closest hit, the distance limit, the layers and triggers skipped, shapes as
// built from their geometry and scale, and what moved or changed since the last step.
#include <functional>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace vh;
using namespace vh::test;

namespace {
// From the origin along +z. The expected distances below are therefore the z of the face that is
// hit.
const Ray kAlongZ{{0, 0, 0}, {0, 0, 1}};
}  // namespace

using RaycastTest = PhysicsTest;

// The near box is a unit cube at z 5, so its front face is at 4.5. The limits 4.4 and 4.6 lie just
// short of that face and just past it. No step runs first: a cast must see objects that have only
// just been created.
TEST_F(RaycastTest, StopsAtTheFirstHitWithinItsDistance) {
    GameObject& near = Box("near", {0, 0, 5});
    Box("far", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_EQ(hit.gameObject, &near);
    EXPECT_EQ(hit.collider, near.GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

    EXPECT_FALSE(Physics::Raycast(scene(), kAlongZ, 4.4f, hit));
    EXPECT_TRUE(Physics::Raycast(scene(), kAlongZ, 4.6f, hit));
    // The same boxes lie behind this ray, and a cast must not look backwards.
    EXPECT_FALSE(Physics::Raycast(scene(), {{0, 0, 0}, {0, 0, -1}}, 100, hit));
}

// Four boxes in a row, each nearer one hiding the next unless it is skipped. The object that is
// hit shows how many were passed over.
TEST_F(RaycastTest, SkipsIgnoreRaycastLayerTriggersAndLayersOutsideTheMask) {
    GameObject& ignored = Box("ignored", {0, 0, 3});
    ignored.layer = Layers::IgnoreRaycast;
    GameObject& trigger = Box("trigger", {0, 0, 5});
    trigger.GetComponent<BoxCollider>()->isTrigger = true;
    GameObject& masked = Box("masked", {0, 0, 7});
    masked.layer = 9;
    GameObject& far = Box("far", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_EQ(hit.gameObject, &masked);
    // Clearing bit 9 takes out the box at z 7, so the ray goes on to the one at z 10.
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit, ~(1 << 9)));
    EXPECT_EQ(hit.gameObject, &far);
    // Also clears bit 0, the layer of the boxes whose layer was never set. Layer 2 is still in
    // this mask, yet its box is not reported.
    EXPECT_FALSE(Physics::Raycast(scene(), kAlongZ, 100, hit, ~0 & ~(1 << 9) & ~1));
    // Asking for layer 2 explicitly still skips it.
    EXPECT_FALSE(Physics::Raycast(scene(), kAlongZ, 100, hit, 1 << Layers::IgnoreRaycast));
}

// Both boxes belong to one body, so the layer has to be judged for each collider. Judging the body
// as a whole would either stop at the front box or lose the back one.
TEST_F(RaycastTest, SkipsTheIgnoredPartOfABodyAndHitsItsOtherPart) {
    GameObject& root = scene().CreateObject("root");
    GameObject& front = Box("front", {0, 0, 3}, Vector3::One(), &root);
    front.layer = Layers::IgnoreRaycast;
    GameObject& back = Box("back", {0, 0, 6}, Vector3::One(), &root);
    root.AddComponent<Rigidbody>().useGravity = false;
    app.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_EQ(hit.gameObject, &back);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
}

// The scale of 2 applies to size, centre and radius alike. The box 3 long becomes 6 and reaches 3
// toward the ray: 10 - 3 = 7. The sphere's radius becomes 1, giving 9.
TEST_F(RaycastTest, ShapesFollowTheirGeometryCentreAndObjectScale) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> build;
        float expectedDistance;  // along +z to an object at z = 10 scaled (2, 2, 2)
    };
    const Case cases[] = {
        {"box", [](GameObject& o) { o.AddComponent<BoxCollider>().size = {1, 1, 3}; }, 7},
        {"box off centre",
         [](GameObject& o) {
             auto& b = o.AddComponent<BoxCollider>();
             // The offset is scaled too: the centre lands at 10 - 2 = 8 and the half size is 1, so
             // the face is again at 7.
             b.center = {0, 0, -1};
             b.size = {1, 1, 1};
         },
         7},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 0.5f; }, 9},
        {"capsule along z",
         [](GameObject& o) {
             auto& c = o.AddComponent<CapsuleCollider>();
             // Lays the capsule along z. Its height of 3 includes the round ends and becomes 6, so
             // the tip is at 10 - 3 = 7. The last case keeps the default direction, and the ray
             // meets its side at 10 - 0.5 = 9.5.
             c.direction = 2;
             c.height = 3;
             c.radius = 0.25f;
         },
         7},
        {"capsule along y", [](GameObject& o) { o.AddComponent<CapsuleCollider>().radius = 0.25f; }, 9.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = scene().CreateObject(c.what);
        o.transform().SetPosition({0, 0, 10});
        o.transform().SetLocalScale({2, 2, 2});
        c.build(o);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
        EXPECT_NEAR(hit.distance, c.expectedDistance, 5e-3f);  // rays against capsules are iterative
        // Removed at once, since the next case puts its object at the same place.
        scene().DestroyImmediate(o);
    }
}

// Each cast follows a change directly, with no step between, so the cast itself has to bring the
// world up to date. Face positions in turn: 5 - 0.5, 5 - 1.5, 8 - 1.5 and 8 - 0.5.
TEST_F(RaycastTest, SeesTransformMovesAndResizesWithoutAStep) {
    GameObject& box = Box("box", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    box.GetComponent<BoxCollider>()->size = {1, 1, 3};
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    box.transform().SetPosition({0, 0, 8});
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    box.GetComponent<BoxCollider>()->size = {1, 1, 1};  // a second write, after a sync took the first
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
}

// The box has no body and its own transform is mostly left alone. A change to a parent, or to a
// field of the collider, must still reach the world.
TEST_F(RaycastTest, SeesChangesAboveAStaticColliderAndToItsOtherFields) {
    // A unit box two levels below its root, on the ray at z = 5 until something changes (a
    // scale above stretches its place too).
    struct Case {
        const char* what;
        std::function<void(GameObject& root, GameObject& middle, GameObject& box)> change;
        float expectedDistance;  // -1: the ray misses
    };
    // The root moved by 3 puts the box at 8, so the face is at 7.5. The middle scaled by 3 puts
    // the centre at 15 with a half size of 1.5, giving 13.5. The new parent changes nothing, as
    // the middle adds no offset.
    const Case cases[] = {
        {"nothing", [](GameObject&, GameObject&, GameObject&) {}, 4.5f},
        {"root moved", [](GameObject& r, GameObject&, GameObject&) { r.transform().SetPosition({0, 0, 3}); }, 7.5f},
        {"middle scaled", [](GameObject&, GameObject& m, GameObject&) { m.transform().SetLocalScale({1, 1, 3}); }, 13.5f},
        {"root turned away", [](GameObject& r, GameObject&, GameObject&) { r.transform().SetEulerAngles({0, 90, 0}); },
         -1},
        {"middle moved off the ray",
         [](GameObject&, GameObject& m, GameObject&) { m.transform().SetLocalPosition({3, 0, 0}); }, -1},
        {"centre moved", [](GameObject&, GameObject&, GameObject& b) { b.GetComponent<BoxCollider>()->center = {0, 0, 1}; },
         5.5f},
        {"made a trigger", [](GameObject&, GameObject&, GameObject& b) { b.GetComponent<BoxCollider>()->isTrigger = true; },
         -1},
        {"reparented to the root",
         [](GameObject& r, GameObject&, GameObject& b) { b.transform().SetParent(&r.transform(), false); }, 4.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& root = scene().CreateObject("root");
        GameObject& middle = scene().CreateObject("middle", &root);
        GameObject& box = Box("box", {0, 0, 5}, Vector3::One(), &middle);
        RaycastHit hit;
        // This first cast makes the world take in the collider at its old place. Without it the
        // change would come before the collider was ever used, and stale data could not show.
        ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));  // joined and looked at once
        c.change(root, middle, box);
        app.Step();
        bool hits = Physics::Raycast(scene(), kAlongZ, 100, hit);
        // A negative expected distance stands for a miss. The distance is compared only after a
        // hit, because `hit` still holds values from the cast before the change.
        EXPECT_EQ(hits, c.expectedDistance >= 0);
        if (hits) EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f);
        // Takes the middle and the box along, so the next case starts with an empty ray.
        scene().DestroyImmediate(root);
    }
}

TEST_F(RaycastTest, MissesDestroyedObjectsAndOnlySurvivorsCrossASceneLoad) {
    GameObject& gone = Box("gone", {0, 0, 3});
    GameObject& kept = Box("kept", {0, 0, 6});
    scene().DontDestroyOnLoad(kept);
    scene().Destroy(gone);
    // `Destroy` takes effect at the end of the frame, so a frame has to pass before the ray can
    // miss the box.
    app.Step();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_EQ(hit.gameObject, &kept);

    // Placed in front of the kept box: if it outlived the load, the ray would stop at it first.
    Box("old", {0, 0, 1});
    app.RegisterScene("Next", [](Scene&) {});
    app.LoadScene("Next");
    // `scene()` asks for the active scene on each call, so this cast goes to the new one, where
    // the kept box must be found without a step.
    ASSERT_TRUE(Physics::Raycast(scene(), kAlongZ, 100, hit));
    EXPECT_EQ(hit.gameObject, &kept);
}

// The box lies on the ray and would be hit at 4.5 if the values were finite. A NaN direction and
// an infinite distance must both be turned away as a miss, not passed on.
TEST_F(RaycastTest, NonFiniteRayHitsNothingWithALogLine) {
    Box("box", {0, 0, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(scene(), {{0, 0, 0}, {0, 0, NAN}}, 100, hit));
    EXPECT_FALSE(Physics::Raycast(scene(), kAlongZ, INFINITY, hit));
    EXPECT_TRUE(app.log.Contains("non-finite ray"));
}
