#pragma once
// The rigid-body world of one scene (made on first use by the scene's bodies and colliders).
// Gravity is (0, −9.81, 0). Bodies and colliders join it when enabled and leave it when disabled
// or destroyed. Stepping is deterministic for the same scene and inputs.
#include <memory>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace vh {

class Rigidbody;
class Collider;
class PhysicsWorldImpl;
struct RaycastHit;

class PhysicsWorld : public SceneExtension {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    // One physics step of `dt` seconds: takes over transforms moved and shapes changed since the
    // last one, applies the forces added since, steps, writes the poses of dynamic bodies back
    // to their transforms, then delivers the contacts and trigger entries that began.
    void Step(float dt);
    // At the end of a frame: looks for overlaps of what was moved by its transform since the
    // last step, so that an object that jumps through another between two steps is reported
    // with the next step's events. The look itself waits for the next change to the world and
    // is left to the next step's own detection when nothing changes before it.
    void DetectMoved();
    // See Physics::Raycast.
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);

    // Used by Rigidbody and Collider as they are enabled and disabled.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);

    // The Bullet side, for the physics sources and for benchmarks that compare with bare Bullet.
    PhysicsWorldImpl& internals() { return *impl; }

private:
    std::unique_ptr<PhysicsWorldImpl> impl;
};

}  // namespace vh
