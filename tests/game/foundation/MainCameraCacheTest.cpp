/*
 * Checks that the cached main camera stays the same while it can serve, and is looked up again
 * once it cannot. Each test loads a scene, fills a fresh cache with a first Get, changes the
 * camera or its scene, and compares the next Get with the search done by Camera::main.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/foundation/MainCameraCache.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {
namespace {

class MainCameraCacheTest : public GameFixture {};

TEST_F(MainCameraCacheTest, KeepsTheSceneCameraAndLetsGoOfOneThatCanNoLongerServe) {
    struct Case {
        const char* change;
        std::function<void(Camera&)> apply;
    };
    // Each change takes away one thing the kept camera needs to serve as main camera; the cache
    // has to notice by itself, as nothing here tells it.
    const Case cases[] = {
        {"destroyed",
         [this](Camera& kept) {
             scene().Destroy(kept.gameObject());
             Frames(1);
         }},
        {"deactivated", [](Camera& kept) { kept.gameObject().SetActive(false); }},
        {"disabled", [](Camera& kept) { kept.SetEnabled(false); }},
        {"retagged", [](Camera& kept) { kept.gameObject().tag = "Untagged"; }},
        {"left behind by a scene load", [this](Camera&) { Load("Gameplay2"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        Load("Gameplay1");
        MainCameraCache cache;
        Camera* kept = cache.Get();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept, Camera::main());
        // A second main camera, created later, is not the one the scene's search finds first.
        GameObject& spare = scene().CreateObject("Spare Camera");
        spare.tag = "MainCamera";
        // The spare takes over once the kept camera drops out. In the scene load case the newly
        // loaded scene supplies the camera instead.
        spare.AddComponent<Camera>();
        EXPECT_EQ(cache.Get(), kept);

        c.apply(*kept);
        Camera* found = cache.Get();
        ASSERT_NE(found, nullptr);
        EXPECT_NE(found, kept);
        EXPECT_EQ(found, Camera::main());
        EXPECT_EQ(cache.Get(), found);
    }
}

TEST_F(MainCameraCacheTest, KeepsNoCameraAliveAfterItsSceneHasGone) {
    Load("Gameplay1");
    MainCameraCache cache;
    Camera* kept = cache.Get();
    ASSERT_NE(kept, nullptr);
    // A weak pointer does not keep the object alive, so it expires only if the cache holds no
    // owning reference either.
    std::weak_ptr<GameObject> object = kept->gameObject().weak_from_this();
    Load("Gameplay2");
    EXPECT_TRUE(object.expired());
    EXPECT_EQ(cache.Get(), Camera::main());
}

TEST_F(MainCameraCacheTest, FindsNothingWhereNoMainCameraServes) {
    Load("Gameplay1");
    MainCameraCache cache;
    Camera* kept = cache.Get();
    ASSERT_NE(kept, nullptr);
    kept->gameObject().SetActive(false);
    // Finding nothing must not be remembered: the same cache serves the camera again once its
    // object is active.
    EXPECT_EQ(cache.Get(), nullptr);
    kept->gameObject().SetActive(true);
    EXPECT_EQ(cache.Get(), kept);
}

}  // namespace
}  // namespace vh::test
