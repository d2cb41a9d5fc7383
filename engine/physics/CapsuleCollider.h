#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis.
#include "engine/physics/Collider.h"

namespace vh {

class CapsuleCollider : public Collider {
public:
    Vector3 center;       // in the object's local frame
    float radius = 0.5f;  // before the object's scale (largest of the two cross axes)
    float height = 2;     // whole length, caps included; never less than 2 × radius in effect
    int direction = 1;    // the axis: 0 x, 1 y, 2 z

    ColliderGeometry geometry() const override {
        ColliderGeometry g;
        g.kind = ColliderGeometry::Kind::Capsule;
        g.center = center;
        g.radius = radius;
        g.height = height;
        g.direction = direction;
        return g;
    }
};

}  // namespace vh
