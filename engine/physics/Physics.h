#pragma once
// Queries of a scene's physics world.
#include "engine/core/Math.h"

namespace vh {

class Scene;
class Collider;
class GameObject;

struct RaycastHit {
    Collider* collider = nullptr;      // the collider hit
    GameObject* gameObject = nullptr;  // its object
    Vector3 point;                     // world position of the hit
    Vector3 normal;                    // unit surface normal at the hit
    float distance = 0;                // from the ray's origin
};

namespace Physics {

// The closest collider along `ray` within `maxDistance` whose layer is in `layerMask`.
// Triggers and objects on layer 2 ("Ignore Raycast") are never hit. Transforms moved since the
// last physics step are taken into account. A non-finite ray or distance hits nothing.
bool Raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask = ~0);

}  // namespace Physics

}  // namespace vh
