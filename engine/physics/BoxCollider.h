#pragma once
// A box collider; centre and size may change at run time.
#include "engine/physics/Collider.h"

namespace vh {

class BoxCollider : public Collider {
public:
    ShapeField<Vector3> center{*this, {}};            // in the object's local frame
    ShapeField<Vector3> size{*this, Vector3::One()};  // edge lengths, before the object's scale

    ColliderGeometry geometry() const override {
        ColliderGeometry g;
        g.kind = ColliderGeometry::Kind::Box;
        g.center = center;
        g.size = size;
        return g;
    }
};

}  // namespace vh
