#pragma once
// The base of the shapes of the physics world. A collider is part of the nearest enabled
// rigid body on its object or above it (found when either of them is enabled; a collider moved
// under another body by re-parenting joins it when enabled again); without one it is static.
// Two colliders without a body never meet. A trigger does not push: it reports the colliders
// that enter it (OnTriggerEnter on both sides).
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/MarkedField.h"

namespace vh {

class Rigidbody;
struct ColliderEntry;
class PhysicsWorldImpl;

// A collider's shape in its object's local frame, before the object's scale.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 center;      // offset from the object's origin
    Vector3 size;        // box: edge lengths
    float radius = 0;    // sphere and capsule
    float height = 0;    // capsule: whole length, caps included
    int direction = 1;   // capsule: its axis, 0 x, 1 y, 2 z
    bool operator==(const ColliderGeometry&) const = default;
};

class Collider;

// A field of a collider that shapes what the physics world holds: writing it tells the world,
// which takes the change over at its next step.
template <class T>
using ShapeField = MarkedField<Collider, T>;

class Collider : public Component {
public:
    ShapeField<bool> isTrigger{*this, false};  // taken over at the next physics step

    // The rigid body this collider is part of; null for a static collider or one not in a world.
    Rigidbody* attachedRigidbody() const;
    // The current shape; the world rebuilds its copy when this changes.
    virtual ColliderGeometry geometry() const = 0;

    void OnEnable() override;
    void OnDisable() override;

    // A shape field changed: the world looks at this collider again at its next sync.
    void FieldWritten();

private:
    friend class PhysicsWorldImpl;
    ColliderEntry* entry = nullptr;  // set while the collider is in a world
};

}  // namespace vh
