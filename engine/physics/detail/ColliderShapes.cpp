/*
 * Builds Bullet boxes, spheres and capsules with the object's scale worked into their dimensions,
 * and computes the volume of such shapes. Signs of sizes and scales are dropped, so a mirrored
 * object gets the same shape as an unmirrored one.
 */
#include "engine/physics/detail/ColliderShapes.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>

namespace vh {

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g, Vector3 scale) {
    Vector3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    switch (g.kind) {
        case ColliderGeometry::Kind::Box:
            return std::make_unique<btBoxShape>(
                btVector3(std::fabs(g.size.x) * s.x, std::fabs(g.size.y) * s.y, std::fabs(g.size.z) * s.z) * 0.5f);
        case ColliderGeometry::Kind::Sphere:
            return std::make_unique<btSphereShape>(std::fabs(g.radius) * std::max({s.x, s.y, s.z}));
        case ColliderGeometry::Kind::Capsule: {
            int axis = std::clamp(g.direction, 0, 2);
            float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
            float across = axis == 0 ? std::max(s.y, s.z) : (axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
            float radius = std::fabs(g.radius) * across;
            // The height includes both round caps, while Bullet takes only the cylinder between
            // them. At scale 1, height 2 and radius 0.5 leave 1; height 0.5 would leave -0.5 and
            // is held at 0, which makes a sphere.
            float cylinder = std::max(0.0f, std::fabs(g.height) * along - 2 * radius);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(radius, cylinder);
            if (axis == 1) return std::make_unique<btCapsuleShape>(radius, cylinder);
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        }
    }
    return nullptr;
}

float ShapeVolume(const btCollisionShape& shape) {
    constexpr float sphere = 4.0f / 3.0f * kPi;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = static_cast<const btSphereShape&>(shape).getRadius();
            return sphere * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            float r = capsule.getRadius();
            // The two caps together make one sphere. Capsules along X and Z share this shape type
            // and derive from btCapsuleShape, so the cast holds for them too.
            return kPi * r * r * 2 * capsule.getHalfHeight() + sphere * r * r * r;
        }
        default:
            return 0;
    }
}

}  // namespace vh
