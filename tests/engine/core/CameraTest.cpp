// Screen points to rays and world points back to the screen.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Camera.h"

using namespace vh;

TEST(Camera, ScreenCentreRayLooksForwardAndWorldPointsMapBack) {
    App app;
    Camera* cam = nullptr;
    app.RegisterScene("S", [&](Scene& s) {
        auto& o = s.CreateObject("Main Camera");
        o.tag = "MainCamera";
        o.transform().SetPosition({0, 2, -10});
        o.transform().SetRotation(Quaternion::Euler(10, 20, 0));
        cam = &o.AddComponent<Camera>();
    });
    app.LoadScene("S");
    ASSERT_EQ(Camera::main(), cam);
    Ray centre = cam->ScreenPointToRay({640, 360});
    Vector3 f = cam->transform().forward();
    EXPECT_NEAR(Vector3::Dot(centre.direction, f), 1.0f, 1e-5f);

    for (Vector2 p : {Vector2{100, 600}, Vector2{1200, 50}, Vector2{640, 360}}) {
        Ray r = cam->ScreenPointToRay(p);
        Vector3 back = cam->WorldToScreenPoint(r.GetPoint(25));
        EXPECT_NEAR(back.x, p.x, 0.05f);
        EXPECT_NEAR(back.y, p.y, 0.05f);
        EXPECT_GT(back.z, 0);
    }
    // A point up and to the right of the view lands up and right on the screen.
    Vector3 upRight = cam->WorldToScreenPoint(cam->transform().TransformPoint({1, 1, 10}));
    EXPECT_GT(upRight.x, 640);
    EXPECT_GT(upRight.y, 360);
}
