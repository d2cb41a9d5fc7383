#pragma once
// What OnCollisionEnter receives: the other side of a contact that has just begun. The
// pointers are valid during the call.
#include <vector>

#include "engine/core/Math.h"

namespace vh {

class Collider;
class Rigidbody;
class GameObject;

struct ContactPoint {
    Vector3 point;         // world position, midway between the two surfaces
    Vector3 normal;        // unit normal pointing from the other collider toward this one
    float separation = 0;  // distance between the surfaces; negative where they overlap
};

struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // its rigid body, null for a static collider
    GameObject* gameObject = nullptr;  // the other body's object, or the collider's own without a body
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;          // the other's velocity minus this side's, before the step
};

}  // namespace vh
