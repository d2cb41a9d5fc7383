// Ray casts against a scene's physics world.
#include "engine/physics/Physics.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace vh {

namespace {

bool IsFinite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The closest solid collider whose layer the mask takes, skipping "Ignore Raycast".
class ClosestCollider : public btCollisionWorld::RayResultCallback {
public:
    explicit ClosestCollider(int layerMask) : mask(layerMask) {}

    // Replaces Bullet's filter-group test, so groups and filter masks play no part here. A
    // standalone trigger is dropped at once; a body goes through, as the part that is met is known
    // only at the hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object->getUserIndex() != kColliderObject || !static_cast<ColliderEntry*>(object->getUserPointer())->trigger;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // Shape info is absent when the object hit has no compound shape. With -1, PartAt can
        // still name a standalone collider or a body's single part.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderEntry* c = PhysicsWorldImpl::PartAt(r.m_collisionObject, child);
        // A refused hit hands back the old fraction, so the ray is not shortened and what lies
        // behind can still be found.
        if (!c || c->trigger) return m_closestHitFraction;
        int layer = c->collider->gameObject().layer;
        // The range test must come first, since shifting by a negative count or by 32 and more is
        // undefined. Layer 3 needs the bit of value 8 in the mask.
        if (layer < 0 || layer > 31 || layer == Layers::IgnoreRaycast || !(mask & (1u << layer)))
            return m_closestHitFraction;
        // Bullet passes on only hits nearer than this fraction, so the last one accepted is the
        // closest.
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        hit = c;
        normal = normalInWorldSpace ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    ColliderEntry* hit = nullptr;
    btVector3 normal{0, 0, 0};

private:
    unsigned mask;
};

}  // namespace

bool PhysicsWorldImpl::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask) {
    if (!IsFinite(ray.origin) || !IsFinite(ray.direction) || !std::isfinite(maxDistance)) {
        scene.app().log.Warn("ray cast with a non-finite ray or distance ignored");
        return false;
    }
    Vector3 direction = ray.direction.Normalized();
    if (direction == Vector3::Zero() || !(maxDistance > 0)) return false;
    Sync();
    SettleDetection();  // a due check gives what the last step moved its bounds there
    btVector3 from = ToBt(ray.origin);
    btVector3 to = ToBt(ray.origin + direction * maxDistance);
    ClosestCollider result(layerMask);
    world->rayTest(from, to, result);
    // `hit` is written only past this point; a miss leaves the caller's struct as it was.
    if (!result.hit) return false;
    hit.collider = result.hit->collider;
    hit.gameObject = &hit.collider->gameObject();
    // `direction` has length 1, so the fraction scales straight to a distance: 0.25 on a ray of 40
    // gives 10.
    hit.distance = result.m_closestHitFraction * maxDistance;
    hit.point = ray.origin + direction * hit.distance;
    hit.normal = FromBt(result.normal).Normalized();
    return true;
}

bool Physics::Raycast(Scene& scene, const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask) {
    PhysicsWorld* world = scene.FindExtension<PhysicsWorld>();
    return world && world->Raycast(ray, maxDistance, hit, layerMask);
}

}  // namespace vh
