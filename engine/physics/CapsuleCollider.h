#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis.
#include "engine/physics/Collider.h"

namespace vh {

class CapsuleCollider : public Collider {
public:
    ShapeField<Vector3> center{*this, {}};  // in the object's local frame
    ShapeField<float> radius{*this, 0.5f};  // before the object's scale (largest of the two cross axes)
    ShapeField<float> height{*this, 2};     // whole length, caps included; never less than 2 × radius in effect
    ShapeField<int> direction{*this, 1};    // the axis: 0 x, 1 y, 2 z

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
