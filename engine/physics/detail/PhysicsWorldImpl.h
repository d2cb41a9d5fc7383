#pragma once
// The physics world's inner parts on Bullet. Included by the physics sources only; nothing
// outside engine/physics sees a Bullet type.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/Rigidbody.h"

namespace vh {

class Scene;
struct BodyEntry;
struct RaycastHit;

// What a Bullet object's user pointer points at, told by its user index.
constexpr int kBodyObject = 1;      // a BodyEntry
constexpr int kColliderObject = 2;  // a ColliderEntry (a standalone collider)

// A position and rotation, in the world or relative to a body's root.
struct Pose {
    Vector3 position;
    Quaternion rotation;
    bool operator==(const Pose&) const = default;
};

// What a collider's Bullet shape was built from.
struct ShapeKey {
    ColliderGeometry geometry;
    Vector3 scale;  // the world scale of the collider's object
    Pose pose;      // a part: relative to its body's root; a standalone collider: unused
    bool operator==(const ShapeKey&) const = default;
};

// A collider in the world. A solid collider of a body is a part of the body's shape; every
// other one (static, or a trigger) is a collision object of its own.
struct ColliderEntry {
    PhysicsWorldImpl* world;
    Collider* collider;
    uint32_t serial;              // unique in the world, ascending with registration
    bool trigger;                 // as registered; a change registers the collider anew
    BodyEntry* body = nullptr;    // the body it belongs to; null when static
    bool dirty = true;            // the shape is built at the next sync
    bool reshaped = false;        // a shape field was written since the key was last found the same
    ShapeKey key;                 // as built
    Pose pose;                    // standalone: world pose as last synced
    // A part: its body root's world scale, and each transform from the part up to the root (the
    // root left out) with its local change version, as the key was last found the same.
    Vector3 rootScale;
    std::vector<std::pair<const Transform*, unsigned>> chain;
    unsigned worldVersion = 0;    // standalone: its transform's world version when last synced
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone only

    bool isPart() const { return body && !trigger; }
};

struct BodyEntry {
    PhysicsWorldImpl* world;
    Rigidbody* rigidbody;
    uint32_t serial;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape; a single part's own otherwise
    std::vector<ColliderEntry*> parts;           // in the order of the shape's children; null where removed
    std::vector<ColliderEntry*> members;         // every collider whose body this is: its parts and the triggers it carries
    btTransform centerOfMass = btTransform::getIdentity();  // the Bullet body's frame relative to the root
    btTransform rootFromBody = btTransform::getIdentity();  // its inverse
    Pose pose;                                  // the root's world pose as last synced or written
    unsigned poseVersion = 0;                   // the root's world version when `pose` was taken
    bool dirty = true;                          // shape and mass are rebuilt at the next sync
    // What the parts' keys depend on besides their geometry, as the keys were last found the
    // same: the root's world scale and its below version (every local value under the root).
    Vector3 partsScale;
    unsigned partsVersion = 0;
    bool partsKnown = false;     // false: the keys are looked at in the next sync
    bool partOutside = false;    // a part's transform is no longer under the root: looked at every sync
    bool settingsWritten = true;  // a setting of the rigid body was written since they were applied
    // Settings as applied to Bullet.
    float massField = 0;
    float effectiveMass = 1;
    bool kinematic = false;
    int gravity = -1;  // unknown until first applied
    float drag = -1, angularDrag = -1, dampingStep = 0;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    btVector3 linearFactor{1, 1, 1};
    btVector3 angularFactor{1, 1, 1};
    Vector3 reportVelocity;  // velocity before the step, reported as contacts' relative velocity
    bool reportKept = false;  // reportVelocity holds the velocity a due check is to report

    bool inWorld() const { return body->getBroadphaseHandle() != nullptr; }
};

// The colliders of one world on one transform: the transform's watcher, which queues them when
// it moves (no search for them on every move).
struct WatchedTransform final : TransformWatcher {
    PhysicsWorldImpl* world = nullptr;
    std::vector<ColliderEntry*> colliders;
    void WorldChanged(Transform& transform) override;
};

// Watches the transforms of its colliders, so that a sync looks only at what changed.
class PhysicsWorldImpl {
public:
    explicit PhysicsWorldImpl(Scene& scene);
    ~PhysicsWorldImpl();

    // The collider is looked at in the next sync (its shape, trigger flag or pose changed).
    void Queue(ColliderEntry& c);

    void Add(Rigidbody& rb);
    void Remove(Rigidbody& rb);
    void Add(Collider& collider);
    void Remove(Collider& collider);

    // Takes over what changed outside the world since the last sync: flags, shapes, poses.
    void Sync();
    void Step(float dt);
    // At the end of a frame: takes over what changed and leaves the check of what moved due.
    void DetectMoved();
    // Runs a due check of what moved before anything changes the Bullet world (a sync that
    // moves or rebuilds, a body or collider joining or leaving, a velocity written, a ray).
    void SettleDetection();
    // Before a velocity is written to the body: a due check must see the body as it was, so its
    // velocity is kept for the check's report (and a body asleep, which the write wakes, has the
    // check run first).
    void BeforeVelocityWrite(BodyEntry& b);
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);

    // The registered collider with this serial, or null.
    ColliderEntry* FindCollider(uint32_t serial) const;
    // The collider of a Bullet object hit or touched at a shape child index (read for every
    // contact point after every step).
    static ColliderEntry* PartAt(const btCollisionObject* object, int childIndex) {
        if (object->getUserIndex() == kColliderObject) return static_cast<ColliderEntry*>(object->getUserPointer());
        const auto& parts = static_cast<BodyEntry*>(object->getUserPointer())->parts;
        if (parts.size() == 1) return parts[0];
        return childIndex >= 0 && childIndex < static_cast<int>(parts.size()) ? parts[childIndex] : nullptr;
    }
    // Whether every child index of the Bullet object names the same collider.
    static bool SinglePart(const btCollisionObject* object) {
        return object->getUserIndex() == kColliderObject || static_cast<BodyEntry*>(object->getUserPointer())->parts.size() == 1;
    }
    // The body a Bullet object belongs to (its own, or a trigger's), or null.
    static BodyEntry* BodyOf(const btCollisionObject* object);

    static bool InWorld(const Collider& collider) { return collider.entry != nullptr; }

    // Every Bullet object in the world: bodies, then standalone colliders, in registration order
    // (static colliders are in the broadphase only, not in the Bullet world's list of objects).
    std::vector<const btCollisionObject*> Objects() const;

    Scene& scene;

private:
    BodyEntry* FindBody(GameObject& object) const;
    // Attaches each collider at or below `t` to the body it now belongs to.
    void AttachBelow(const Transform& t);
    void Attach(ColliderEntry& c, BodyEntry* body);
    void Detach(ColliderEntry& c);
    // Whether a body or collider is on its way out of the world: removed, or on an object being
    // destroyed or deactivated. Its pairs can no longer be reported (a collider that comes back
    // joins with a new serial), so a due check need not see it go; it must see what stays change.
    static bool Leaving(const GameObject& object);
    static bool Leaving(const BodyEntry& b);
    static bool Leaving(const ColliderEntry& c);
    // Take an object out of the Bullet world (a due check first, unless what goes is leaving).
    void TakeOut(BodyEntry& b);
    void TakeOut(ColliderEntry& c);
    // Puts a static collider's object into the broadphase (see the definition).
    void AddStatic(btCollisionObject& o);
    void SyncBody(BodyEntry& b);
    void SyncStandalone(ColliderEntry& c);
    void RebuildBody(BodyEntry& b);
    void BuildStandalone(ColliderEntry& c, const ShapeKey& key, const Pose& pose);
    void ApplySettings(BodyEntry& b);
    void ApplyForces(BodyEntry& b, float dt);
    // Moves the Bullet body to the pose taken last (KeepPose).
    void Teleport(BodyEntry& b);
    // After a teleport of an object in the Bullet world.
    void Moved(btCollisionObject& object);
    // Tests the pairs of what was moved since the last collision detection, where Bullet holds
    // it now, and keeps the pairs that began for the next step's delivery.
    void CheckMoved();
    // Notes that an object was moved, rebuilt or added since the last collision detection.
    void Mark(btCollisionObject& object);
    bool MovedSinceDetection(const btBroadphaseProxy* proxy) const;
    // One side of the pair was teleported since the last collision detection (Bullet's third
    // user index holds the count of that detection).
    bool TeleportedSinceDetection(const btBroadphasePair& pair) const;
    // Empties the pair's contact points, as the next detection must find them anew.
    void ForgetContacts(btBroadphasePair& pair);
    // The triggers carried by dynamic bodies (kept until a collider or body changes).
    const std::vector<ColliderEntry*>& Followers();
    void WriteBack(BodyEntry& b);
    void FollowBody(ColliderEntry& c);
    ShapeKey PartKey(const BodyEntry& b, const Collider& collider) const;
    // Whether a part's key differs from the one it was built with (recomputed only where the
    // chain it depends on changed).
    bool PartChanged(BodyEntry& b, ColliderEntry& p, Vector3 rootScale) const;
    void KeepChain(BodyEntry& b, ColliderEntry& p) const;
    // Records what the parts' keys were found to depend on, and the root's world pose.
    void KeepParts(BodyEntry& b);
    void KeepPose(BodyEntry& b);

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<BodyEntry>> bodies;         // in registration order
    std::vector<std::unique_ptr<ColliderEntry>> colliders;  // in registration order (by serial)
    // The colliders the next sync looks at (one leaving the world leaves this list too), and
    // those a sync is looking at.
    std::vector<ColliderEntry*> queued;
    std::vector<ColliderEntry*> taken;
    std::unordered_map<const Transform*, std::unique_ptr<WatchedTransform>> watched;
    std::unordered_map<const GameObject*, int> bodyObjects;  // the objects carrying bodies, with their count
    uint32_t nextSerial = 1;
    bool moved = false;  // something was teleported or rebuilt since the last collision detection
    bool teleported = false;  // something was teleported since the last collision detection
    // A frame ended with moves that no detection has seen. The check waits: if the next step
    // comes before anything else changes, its own detection sees the same poses and the check
    // is not needed; otherwise it runs just before the first change (SettleDetection).
    bool detectionDue = false;
    btManifoldArray manifolds;  // scratch for ForgetContacts
    // Counts collision detections (steps and checks between them); an object marked with the
    // current count was moved since the last one (Bullet's second user index holds the mark).
    unsigned detection = 1;
    std::vector<ColliderEntry*> followers;
    bool followersKnown = false;
    float stepSeconds = 0.02f;
    ContactTracker contacts;
};

}  // namespace vh
