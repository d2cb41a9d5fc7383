#pragma once
// A rigid body: makes its object and the colliders on it and below it (down to the next body)
// one moving body of the scene's physics world. The physics step moves the object's transform;
// setting the transform's position or rotation teleports the body there.
//
// A change of a public field takes effect in the next physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/MarkedField.h"
#include "engine/physics/RigidbodyConstraints.h"

namespace vh {

struct BodyEntry;
class PhysicsWorldImpl;

class Rigidbody;

// A setting of a rigid body that the physics world applies to its Bullet body: writing it tells
// the world, which takes the change over at its next step.
template <class T>
using BodySetting = MarkedField<Rigidbody, T>;

class Rigidbody : public Component {
public:
    BodySetting<float> mass{*this, 1};             // kg; a value that is not positive and finite counts as 1
    BodySetting<float> drag{*this, 0};             // 1/s: each step multiplies the velocity by 1 / (1 + drag × step)
    BodySetting<float> angularDrag{*this, 0.05f};  // 1/s: the same for the angular velocity
    BodySetting<bool> useGravity{*this, true};     // gravity (0, −9.81, 0)
    BodySetting<bool> isKinematic{*this, false};   // moved only by its transform; pushes dynamic bodies, is not pushed
    BodySetting<RigidbodyConstraints> constraints{*this, RigidbodyConstraints::None};  // frozen world axes
    float maxAngularVelocity = 7;  // rad/s; the angular speed is cut to this after forces and steps

    // World velocity of the body's centre of mass, m/s.
    Vector3 velocity() const;
    void SetVelocity(Vector3 value);
    // World angular velocity, rad/s.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(Vector3 value);

    // Continuous force and torque in world axes (N, N·m). They add up until the next physics
    // step, which applies them for its duration only: Δv = F·step/m, Δω = I⁻¹·τ·step with the
    // world inverse inertia tensor. Nothing of them is left for the step after.
    void AddForce(Vector3 force);
    void AddTorque(Vector3 torque);

    void OnEnable() override;
    void OnDisable() override;

    // A setting changed: the world applies the settings again at its next sync.
    void FieldWritten();

private:
    friend class PhysicsWorldImpl;
    BodyEntry* entry = nullptr;  // set while the body is in a world
    Vector3 pendingForce;
    Vector3 pendingTorque;
    // Velocities kept while the body is not in a world.
    Vector3 heldVelocity;
    Vector3 heldAngularVelocity;
};

}  // namespace vh
