#pragma once
// A sphere collider. A non-uniform object scale takes its largest axis.
#include "engine/physics/Collider.h"

namespace vh {

class SphereCollider : public Collider {
public:
    ShapeField<Vector3> center{*this, {}};  // in the object's local frame
    ShapeField<float> radius{*this, 0.5f};  // before the object's scale

    ColliderGeometry geometry() const override {
        ColliderGeometry g;
        g.kind = ColliderGeometry::Kind::Sphere;
        g.center = center;
        g.radius = radius;
        return g;
    }
};

}  // namespace vh
