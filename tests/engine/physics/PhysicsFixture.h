#pragma once
// A headless App with the physics system and one empty scene, and helpers that build the small
// scenes the physics tests need.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace vh::test {

// Keeps every contact and trigger entry its object receives.
class Recorder : public Component {
public:
    void OnCollisionEnter(const Collision& c) override { collisions.push_back(c); }
    void OnTriggerEnter(Collider& other) override { triggers.push_back(&other); }
    std::vector<Collision> collisions;
    std::vector<Collider*> triggers;
};

// A headless App with the physics system and an empty scene loaded.
inline std::unique_ptr<App> PhysicsApp() {
    auto app = std::make_unique<App>();
    app->Install(std::make_unique<PhysicsSystem>());
    app->RegisterScene("S", [](Scene&) {});
    app->LoadScene("S");
    return app;
}

// An object with a box collider of `size` at `position`.
inline GameObject& Box(Scene& scene, const char* name, Vector3 position, Vector3 size = Vector3::One(),
                       GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject(name, parent);
    o.transform().SetPosition(position);
    o.AddComponent<BoxCollider>().size = size;
    return o;
}

class PhysicsTest : public ::testing::Test {
protected:
    Scene& scene() { return *app.activeScene(); }

    GameObject& Box(const char* name, Vector3 position, Vector3 size = Vector3::One(), GameObject* parent = nullptr) {
        return test::Box(scene(), name, position, size, parent);
    }
    // A dynamic unit box without gravity or drag.
    Rigidbody& FloatingBody(const char* name, Vector3 position, Vector3 size = Vector3::One()) {
        Rigidbody& rb = Box(name, position, size).AddComponent<Rigidbody>();
        rb.useGravity = false;
        rb.angularDrag = 0;
        return rb;
    }

    std::unique_ptr<App> owner = PhysicsApp();
    App& app = *owner;
};

}  // namespace vh::test
