#pragma once
// Bullet shapes from collider geometry (physics sources only).
#include <memory>

#include "engine/physics/Collider.h"

class btCollisionShape;

namespace vh {

// The shape of `geometry` at the object's world `scale`, centred on its own origin (the centre
// offset is the caller's business).
std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& geometry, Vector3 scale);
// The volume of a shape MakeShape built; a body's mass is shared among its parts by volume.
float ShapeVolume(const btCollisionShape& shape);

}  // namespace vh
