// Screen points to rays and world points back to the screen.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Camera.h"

using namespace vh;

// The round trip needs no expected rays worked out by hand: a screen point turned into a ray and
// back has to give itself.
TEST(Camera, ScreenCentreRayLooksForwardAndWorldPointsMapBack) {
    App app;
    Camera* cam = nullptr;
    app.RegisterScene("S", [&](Scene& s) {
        auto& o = s.CreateObject("Main Camera");
        o.tag = "MainCamera";
        // The camera stands off the origin and is turned about two axes, so a conversion that
        // dropped its position or rotation would fail.
        o.transform().SetPosition({0, 2, -10});
        o.transform().SetRotation(Quaternion::Euler(10, 20, 0));
        cam = &o.AddComponent<Camera>();
    });
    app.LoadScene("S");
    ASSERT_EQ(Camera::main(), cam);
    Ray centre = cam->ScreenPointToRay({640, 360});
    Vector3 f = cam->transform().forward();
    EXPECT_NEAR(Vector3::Dot(centre.direction, f), 1.0f, 1e-5f);

    // Whatever the distance along the ray, the point must land on the same pixel; 25 is just one
    // such distance. A positive z tells that it lies in front of the camera.
    for (Vector2 p : {Vector2{100, 600}, Vector2{1200, 50}, Vector2{640, 360}}) {
        Ray r = cam->ScreenPointToRay(p);
        Vector3 back = cam->WorldToScreenPoint(r.GetPoint(25));
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
        EXPECT_GT(back.z, 0);
    }
    // A point up and to the right of the view lands up and right on the screen.
    Vector3 upRight = cam->WorldToScreenPoint(cam->transform().TransformPoint({1, 1, 10}));
    // Screen y grows upwards here: a higher point has a y above the centre's 360.
    EXPECT_GT(upRight.x, 640);
    EXPECT_GT(upRight.y, 360);
}

TEST(Camera, MainIsTheFirstActiveTaggedCameraAfterEachChange) {
    App app;
    app.RegisterScene("S", [](Scene& s) {
        for (const char* name : {"first", "second", "third"}) {
            auto& o = s.CreateObject(name);
            // The std::string makes this compare the text; two plain char pointers would compare
            // addresses.
            if (name != std::string("first")) o.tag = "MainCamera";
            o.AddComponent<Camera>();
        }
    });
    app.LoadScene("S");
    Scene& s = *app.activeScene();
    // Objects are looked up by name at each use, because the steps below destroy some and create
    // others.
    auto object = [&](const char* name) -> GameObject& { return *s.Find(name); };
    auto camera = [&](const char* name) { return object(name).GetComponent<Camera>(); };
    // Kept as a pointer, so that switching it back on needs no search by name while its object is
    // inactive.
    Camera* second = camera("second");
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* main;  // the object of the main camera after it
    };
    // Each step starts from the state the one before it left, so their order matters. When second
    // is untagged, for instance, first is already destroyed, which leaves third.
    const Change changes[] = {
        {"none", [] {}, "second"},
        {"second deactivated", [&] { object("second").SetActive(false); }, "third"},
        {"second activated", [&] { second->gameObject().SetActive(true); }, "second"},
        {"second's camera disabled", [&] { second->SetEnabled(false); }, "third"},
        {"second's camera enabled", [&] { second->SetEnabled(true); }, "second"},
        {"first tagged", [&] { object("first").tag = "MainCamera"; }, "first"},
        {"first destroyed", [&] { s.DestroyImmediate(object("first")); }, "second"},
        {"second untagged", [&] { object("second").tag = "Untagged"; }, "third"},
        {"a tagged camera added, third's removed",
         [&] {
             auto& o = s.CreateObject("fourth");
             o.tag = "MainCamera";
             o.AddComponent<Camera>();
             // The removal takes effect at the end of a frame, hence the step before the main
             // camera is asked for.
             s.Destroy(*camera("third"));
             app.Step();
         },
         "fourth"},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        Camera* main = Camera::main();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->gameObject().name, c.main);
    }
}
