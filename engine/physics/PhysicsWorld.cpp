#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/ColliderShapes.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace vh {

namespace {

// Collision filter groups: a body and everything on it, and colliders without a body. Two
// static colliders never meet; a kinematic body meets static colliders and triggers, which
// Bullet's default groups would keep apart.
constexpr int kBodyGroup = 1;
constexpr int kStaticGroup = 2;

const btVector3 kGravity(0, -9.81f, 0);

btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }
// A standalone collider's world pose: its object's, moved to the centre.
Pose ColliderPose(const Collider& c) {
    const Transform& t = c.transform();
    return {t.TransformPoint(c.geometry().center), t.rotation()};
}

// Equality that also holds for two equal NaNs, so an invalid field does not count as changed.
bool Same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Bullet's damping d scales a velocity by (1 − d)^dt per step; drag asks for 1 / (1 + drag·dt).
float BulletDamping(float drag, float dt) {
    if (!(drag > 0) || !(dt > 0)) return 0;
    return 1 - std::pow(1 / (1 + drag * dt), 1 / dt);
}

// The pose and scale of `t` relative to the root `root` of the body it belongs to.
struct Relative {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
Relative RelativeTo(const Transform& root, const Transform& t) {
    if (&t == &root) return {Vector3::Zero(), Quaternion::Identity(), root.lossyScale()};
    if (!t.parent()) {
        // Moved out from under its body since it joined: measure in the world.
        Quaternion inv = root.rotation().Inverse();
        return {inv * (t.position() - root.position()), inv * t.rotation(), t.lossyScale()};
    }
    Relative p = RelativeTo(root, *t.parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.localPosition()), p.rotation * t.localRotation(),
            Vector3::Scale(p.scale, t.localScale())};
}

// Bullet tests a pair only when one side is awake. Static triggers sleep, so that their bounds
// are not taken anew every step, yet must still see the sleeping bodies inside them.
class TriggerDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (a->isActive() || b->isActive() || !(IsTrigger(*a) || IsTrigger(*b)))
            return btCollisionDispatcher::needsCollision(a, b);
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }

private:
    static bool IsTrigger(const btCollisionObject& o) {
        return o.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    }
};

// Keeps apart what must not meet: two static colliders (by the groups) and pieces of one body.
class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        BodyEntry* b0 = PhysicsWorldImpl::BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        BodyEntry* b1 = PhysicsWorldImpl::BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        return !b0 || b0 != b1;
    }
};

}  // namespace

// ---- Registration ----

PhysicsWorldImpl::PhysicsWorldImpl(Scene& s) : scene(s) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<TriggerDispatcher>(config.get());
    auto tree = std::make_unique<btDbvtBroadphase>();
    // The tree of resting objects is rebalanced by one pass a step, as the tree of moving ones
    // is, rather than by passes in proportion to its size: a world that keeps what it left
    // behind would otherwise pay for all of it at every step.
    tree->m_fupdates = 0;
    broadphase = std::move(tree);
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    filter = std::make_unique<PairFilter>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(kGravity);
    // Only awake objects get new bounds in a step; static colliders get theirs when moved.
    world->setForceUpdateAllAabbs(false);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsWorldImpl::~PhysicsWorldImpl() {
    detectionDue = false;  // no step follows to deliver what the check would find
    // What is still registered belongs to objects that outlive the scene (survivors of a scene
    // load): they let go of this world and join the next one.
    for (auto& c : colliders) {
        TakeOut(*c);
        c->collider->entry = nullptr;
        c->collider->transform().Watch(nullptr);
    }
    for (auto& b : bodies) {
        Rigidbody& rb = *b->rigidbody;
        rb.heldVelocity = FromBt(b->body->getLinearVelocity());
        rb.heldAngularVelocity = FromBt(b->body->getAngularVelocity());
        TakeOut(*b);
        rb.entry = nullptr;
    }
}

void PhysicsWorldImpl::Add(Rigidbody& rb) {
    if (rb.entry) return;
    SettleDetection();
    auto entry = std::make_unique<BodyEntry>();
    BodyEntry& b = *entry;
    b.world = this;
    b.rigidbody = &rb;
    b.serial = nextSerial++;
    b.ownShape = std::make_unique<btEmptyShape>();
    b.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, b.ownShape.get()));
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kBodyObject);
    // Gravity is set per body; no gyroscopic term, so that a torque's effect is I⁻¹·τ·step and
    // a free body keeps its angular velocity.
    b.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    b.body->setLinearVelocity(ToBt(rb.heldVelocity));
    b.body->setAngularVelocity(ToBt(rb.heldAngularVelocity));
    rb.entry = &b;
    ++bodyObjects[&rb.gameObject()];
    bodies.push_back(std::move(entry));
    // Colliders below it that were static or part of a body further up are now its own.
    AttachBelow(rb.transform());
}

void PhysicsWorldImpl::AttachBelow(const Transform& t) {
    // The colliders of the subtree in the order of a search (depth first, each object's in the
    // order of its components), found through the transforms this world watches.
    if (auto it = watched.find(&t); it != watched.end())
        for (auto& component : t.gameObject().AllComponents())
            for (ColliderEntry* c : it->second->colliders)
                if (c->collider == component.get()) Attach(*c, FindBody(c->collider->gameObject()));
    for (int i = 0; i < t.childCount(); ++i) AttachBelow(t.GetChild(i));
}

void PhysicsWorldImpl::Remove(Rigidbody& rb) {
    BodyEntry* b = rb.entry;
    if (!b) return;
    // Colliders of the body that stay in the world go on without it (in the order they joined the
    // world): a due check sees them first.
    std::vector<ColliderEntry*> own = b->members;
    std::sort(own.begin(), own.end(), [](const ColliderEntry* x, const ColliderEntry* y) { return x->serial < y->serial; });
    if (std::any_of(own.begin(), own.end(), [&](const ColliderEntry* c) { return !Leaving(*c); })) SettleDetection();
    rb.heldVelocity = FromBt(b->body->getLinearVelocity());
    rb.heldAngularVelocity = FromBt(b->body->getAngularVelocity());
    rb.entry = nullptr;
    if (auto it = bodyObjects.find(&rb.gameObject()); it != bodyObjects.end() && --it->second == 0) bodyObjects.erase(it);
    TakeOut(*b);
    for (ColliderEntry* c : own) Attach(*c, FindBody(c->collider->gameObject()));
    bodies.erase(std::find_if(bodies.begin(), bodies.end(), [&](auto& e) { return e.get() == b; }));
}

void PhysicsWorldImpl::Add(Collider& collider) {
    if (collider.entry) return;
    SettleDetection();
    auto entry = std::make_unique<ColliderEntry>();
    ColliderEntry& c = *entry;
    c.world = this;
    c.collider = &collider;
    c.serial = nextSerial++;
    c.trigger = collider.isTrigger;
    collider.entry = &c;
    std::unique_ptr<WatchedTransform>& watch = watched[&collider.transform()];
    if (!watch) {
        watch = std::make_unique<WatchedTransform>();
        watch->world = this;
    }
    watch->colliders.push_back(&c);
    collider.transform().Watch(watch.get());
    colliders.push_back(std::move(entry));
    followersKnown = false;
    Queue(c);
    Attach(c, FindBody(collider.gameObject()));
}

void PhysicsWorldImpl::Remove(Collider& collider) {
    ColliderEntry* c = collider.entry;
    if (!c) return;
    collider.entry = nullptr;
    Detach(*c);
    if (c->body) std::erase(c->body->members, c);
    followersKnown = false;
    std::erase(queued, c);
    // The transform stays watched while another collider of this world is on it.
    Transform& t = collider.transform();
    if (auto it = watched.find(&t); it != watched.end()) {
        std::erase(it->second->colliders, c);
        if (it->second->colliders.empty()) {
            if (t.watcherOf() == it->second.get()) t.Watch(nullptr);
            watched.erase(it);
        }
    }
    colliders.erase(std::find_if(colliders.begin(), colliders.end(), [&](auto& e) { return e.get() == c; }));
}

ColliderEntry* PhysicsWorldImpl::FindCollider(uint32_t serial) const {
    auto it = std::lower_bound(colliders.begin(), colliders.end(), serial,
                               [](const auto& e, uint32_t s) { return e->serial < s; });
    return it != colliders.end() && (*it)->serial == serial ? it->get() : nullptr;
}

BodyEntry* PhysicsWorldImpl::FindBody(GameObject& object) const {
    // Only the objects known to carry a body are asked for it: a cast that fails is dear, and most
    // objects on the way up carry none.
    for (Transform* t = &object.transform(); t; t = t->parent()) {
        if (!bodyObjects.contains(&t->gameObject())) continue;
        for (auto& component : t->gameObject().AllComponents())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get()); rb && rb->entry) return rb->entry;
    }
    return nullptr;
}

void PhysicsWorldImpl::Attach(ColliderEntry& c, BodyEntry* body) {
    if (c.body == body) return;
    Detach(c);
    if (c.body) std::erase(c.body->members, &c);
    c.body = body;
    if (body) body->members.push_back(&c);
    followersKnown = false;
    c.dirty = true;
    Queue(c);
    if (c.isPart()) {
        body->parts.push_back(&c);
        TakeOut(*body);
        body->dirty = true;
    }
}

void PhysicsWorldImpl::Detach(ColliderEntry& c) {
    if (c.isPart()) {
        // The body leaves the Bullet world until its shape is rebuilt without this part.
        std::replace(c.body->parts.begin(), c.body->parts.end(), &c, static_cast<ColliderEntry*>(nullptr));
        TakeOut(*c.body);
        c.body->dirty = true;
    } else {
        TakeOut(c);
    }
}

bool PhysicsWorldImpl::Leaving(const GameObject& object) {
    return object.isDestroyPending() || !object.activeInHierarchy();
}

bool PhysicsWorldImpl::Leaving(const BodyEntry& b) {
    return b.rigidbody->entry != &b || Leaving(b.rigidbody->gameObject());
}

bool PhysicsWorldImpl::Leaving(const ColliderEntry& c) {
    return c.collider->entry != &c || Leaving(c.collider->gameObject());
}

void PhysicsWorldImpl::TakeOut(BodyEntry& b) {
    if (!b.inWorld()) return;
    if (detectionDue && !Leaving(b)) SettleDetection();
    world->removeRigidBody(b.body.get());
}

void PhysicsWorldImpl::TakeOut(ColliderEntry& c) {
    btCollisionObject* o = c.object.get();
    if (!o || !o->getBroadphaseHandle()) return;
    if (detectionDue && !Leaving(c)) SettleDetection();
    if (o->getWorldArrayIndex() >= 0) {
        world->removeCollisionObject(o);
        return;
    }
    broadphase->getOverlappingPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), dispatcher.get());
    broadphase->destroyProxy(o->getBroadphaseHandle(), dispatcher.get());
    o->setBroadphaseHandle(nullptr);
}

void PhysicsWorldImpl::AddStatic(btCollisionObject& o) {
    // Bullet walks its list of objects several times a step (bounds, islands, kinematic state)
    // though a static object takes part in none of it; only its broadphase entry is needed for
    // pairs, contacts and rays. So it gets the entry alone and no place in the list.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    o.setBroadphaseHandle(broadphase->createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, kStaticGroup,
                                                  kBodyGroup, dispatcher.get()));
}

std::vector<const btCollisionObject*> PhysicsWorldImpl::Objects() const {
    std::vector<const btCollisionObject*> out;
    for (auto& b : bodies)
        if (b->inWorld()) out.push_back(b->body.get());
    for (auto& c : colliders)
        if (c->object && c->object->getBroadphaseHandle()) out.push_back(c->object.get());
    return out;
}

BodyEntry* PhysicsWorldImpl::BodyOf(const btCollisionObject* object) {
    if (object->getUserIndex() == kColliderObject) return static_cast<ColliderEntry*>(object->getUserPointer())->body;
    return static_cast<BodyEntry*>(object->getUserPointer());
}

// ---- Taking over changes ----

void WatchedTransform::WorldChanged(Transform&) {
    for (ColliderEntry* c : colliders) world->Queue(*c);
}

void PhysicsWorldImpl::Queue(ColliderEntry& c) { queued.push_back(&c); }

void PhysicsWorldImpl::Sync() {
    // Only the colliders queued since the last sync can have changed, looked at in the order
    // they joined. A collider whose trigger flag changed joins anew, so its pairs begin again.
    // The queue is mostly in that order already (the same objects move in the same order every frame).
    auto take = [&] {
        taken.swap(queued);
        queued.clear();
        auto bySerial = [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; };
        if (!std::is_sorted(taken.begin(), taken.end(), bySerial)) std::sort(taken.begin(), taken.end(), bySerial);
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
    };
    take();
    std::vector<Collider*> flipped;
    for (ColliderEntry* c : taken)
        if (c->collider->isTrigger != c->trigger) flipped.push_back(c->collider);
    if (!flipped.empty()) {
        for (ColliderEntry* c : taken)
            if (c->collider->isTrigger == c->trigger) queued.push_back(c);
        for (Collider* c : flipped) {
            Remove(*c);
            Add(*c);
        }
        take();
    }
    for (auto& b : bodies) SyncBody(*b);
    for (ColliderEntry* c : taken)
        if (!c->isPart()) SyncStandalone(*c);
}

ShapeKey PhysicsWorldImpl::PartKey(const BodyEntry& b, const Collider& collider) const {
    ShapeKey key{collider.geometry(), {}, {}};
    Relative r = RelativeTo(b.rigidbody->transform(), collider.transform());
    key.scale = r.scale;
    key.pose = {r.position + r.rotation * Vector3::Scale(r.scale, key.geometry.center), r.rotation};
    return key;
}

bool PhysicsWorldImpl::PartChanged(BodyEntry& b, ColliderEntry& p, Vector3 rootScale) const {
    // The key is made of the geometry, the root's world scale and the local values along the
    // chain from the part up to the root: where none of them changed, neither did the key. The
    // geometry changes only through the collider's shape fields, which mark the entry.
    const Transform& root = b.rigidbody->transform();
    bool same = rootScale == p.rootScale && !p.reshaped;
    size_t i = 0;
    for (const Transform* t = &p.collider->transform(); same && t != &root; ++i) {
        same = t && i < p.chain.size() && p.chain[i].first == t && p.chain[i].second == t->version();
        t = t ? t->parent() : nullptr;
    }
    if (same && i == p.chain.size()) return false;
    if (PartKey(b, *p.collider) != p.key) return true;
    KeepChain(b, p);
    return false;
}

void PhysicsWorldImpl::KeepChain(BodyEntry& b, ColliderEntry& p) const {
    const Transform& root = b.rigidbody->transform();
    p.rootScale = root.lossyScale();
    p.reshaped = false;
    p.chain.clear();
    const Transform* t = &p.collider->transform();
    for (; t && t != &root; t = t->parent()) p.chain.emplace_back(t, t->version());
    if (!t) b.partOutside = true;
}

void PhysicsWorldImpl::KeepParts(BodyEntry& b) {
    const Transform& root = b.rigidbody->transform();
    b.partsScale = root.lossyScale();
    b.partsVersion = root.belowVersion();
    b.partsKnown = true;
}

void PhysicsWorldImpl::KeepPose(BodyEntry& b) {
    const Transform& root = b.rigidbody->transform();
    b.pose = WorldPose(root);
    b.poseVersion = root.worldVersion();
}

void PhysicsWorldImpl::SyncBody(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    const Transform& root = rb.transform();
    bool settings = std::exchange(b.settingsWritten, false);
    if (settings && (rb.isKinematic != b.kinematic || !Same(rb.mass, b.massField))) b.dirty = true;
    // The root's world values read as when the pose was taken while its world version stands, and
    // the parts' keys are as built while nothing under the root changed (a shape field written
    // drops partsKnown), unless the root's scale did.
    bool rootChanged = root.worldVersion() != b.poseVersion;
    if (!b.dirty && (!b.partsKnown || b.partOutside || root.belowVersion() != b.partsVersion ||
                     (rootChanged && root.lossyScale() != b.partsScale))) {
        Vector3 rootScale = root.lossyScale();
        b.partOutside = false;
        for (ColliderEntry* p : b.parts)
            if (!b.dirty && p && PartChanged(b, *p, rootScale)) b.dirty = true;
        if (!b.dirty) KeepParts(b);
    }
    if (b.dirty) {
        RebuildBody(b);
        Mark(*b.body);
    } else if (rootChanged) {
        Pose was = b.pose;
        KeepPose(b);
        if (b.pose != was) Teleport(b);
    }
    if (settings || stepSeconds != b.dampingStep) ApplySettings(b);
}

void PhysicsWorldImpl::RebuildBody(BodyEntry& b) {
    SettleDetection();
    TakeOut(b);
    Rigidbody& rb = *b.rigidbody;
    b.parts.erase(std::remove(b.parts.begin(), b.parts.end(), nullptr), b.parts.end());
    b.partOutside = false;
    for (ColliderEntry* p : b.parts) {
        p->key = PartKey(b, *p->collider);
        KeepChain(b, *p);
        p->shape = MakeShape(p->key.geometry, p->key.scale);
        p->dirty = false;
    }
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        rb.app().log.Warn("rigid body on '" + rb.gameObject().name + "' has mass " + std::to_string(rb.mass) +
                          "; using 1");
        mass = 1;
    }

    // The shape: nothing, a single part in its own frame, or a compound about the centre of mass
    // on the principal axes of the parts' inertia.
    std::unique_ptr<btCollisionShape> previous = std::move(b.ownShape);
    btCollisionShape* shape = nullptr;
    btVector3 inertia(0, 0, 0);
    if (b.parts.empty()) {
        b.ownShape = std::make_unique<btEmptyShape>();
        shape = b.ownShape.get();
        b.centerOfMass.setIdentity();
        inertia = btVector3(1, 1, 1) * (mass / 6);  // a unit cube's
    } else if (b.parts.size() == 1) {
        shape = b.parts[0]->shape.get();
        b.centerOfMass = ToBt(b.parts[0]->key.pose);
        shape->calculateLocalInertia(mass, inertia);
    } else {
        auto compound = std::make_unique<btCompoundShape>();
        std::vector<btScalar> masses;
        float volume = 0;
        for (ColliderEntry* p : b.parts) {
            compound->addChildShape(ToBt(p->key.pose), p->shape.get());
            masses.push_back(ShapeVolume(*p->shape));
            volume += masses.back();
        }
        for (btScalar& m : masses) m = volume > 0 ? mass * m / volume : mass / static_cast<float>(masses.size());
        btTransform principal;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        btTransform inverse = principal.inverse();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
            compound->updateChildTransform(i, inverse * compound->getChildTransform(i), false);
        compound->recalculateLocalAabb();
        b.centerOfMass = principal;
        shape = compound.get();
        b.ownShape = std::move(compound);
    }
    b.rootFromBody = b.centerOfMass.inverse();
    b.body->setCollisionShape(shape);
    previous.reset();

    b.kinematic = rb.isKinematic;
    followersKnown = false;
    b.massField = rb.mass;
    b.effectiveMass = mass;
    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) {
        b.body->setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        b.body->setMassProps(mass, inertia);
    }
    b.body->setCollisionFlags(flags);

    KeepPose(b);
    KeepParts(b);
    btTransform t = ToBt(b.pose) * b.centerOfMass;
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.body->updateInertiaTensor();
    world->addRigidBody(b.body.get(), kBodyGroup, kBodyGroup | kStaticGroup);
    world->updateSingleAabb(b.body.get());  // with the contact margin, which adding leaves out
    // Kinematic bodies are moved by teleports, which Bullet only notices on bodies kept awake.
    b.body->forceActivationState(b.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    b.dirty = false;
}

void PhysicsWorldImpl::Teleport(BodyEntry& b) {
    SettleDetection();
    btTransform t = ToBt(b.pose) * b.centerOfMass;
    b.body->setWorldTransform(t);
    // The same interpolation pose: a teleported kinematic body gets no velocity from the jump.
    b.body->setInterpolationWorldTransform(t);
    // A kinematic body's inverse inertia is zero in any pose.
    if (!b.kinematic) {
        b.body->updateInertiaTensor();
        b.body->activate(true);
    }
    if (b.inWorld()) Moved(*b.body);
}

void PhysicsWorldImpl::Moved(btCollisionObject& object) {
    world->updateSingleAabb(&object);
    object.setUserIndex3(static_cast<int>(detection));
    teleported = true;
    Mark(object);
}

bool PhysicsWorldImpl::TeleportedSinceDetection(const btBroadphasePair& pair) const {
    auto jumped = [&](const btBroadphaseProxy* p) {
        return static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex3() == static_cast<int>(detection);
    };
    return jumped(pair.m_pProxy0) || jumped(pair.m_pProxy1);
}

void PhysicsWorldImpl::ForgetContacts(btBroadphasePair& pair) {
    // A jump starts its pairs' contact state afresh: old points would be kept where they look
    // deeper than before. The pair keeps its algorithm and manifolds, emptied, so that a jump
    // every frame does not make them anew.
    if (!pair.m_algorithm) return;
    manifolds.resize(0);
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

void PhysicsWorldImpl::Mark(btCollisionObject& object) {
    object.setUserIndex2(static_cast<int>(detection));
    moved = true;
}

bool PhysicsWorldImpl::MovedSinceDetection(const btBroadphaseProxy* proxy) const {
    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex2() == static_cast<int>(detection);
}

void PhysicsWorldImpl::ApplySettings(BodyEntry& b) {
    Rigidbody& rb = *b.rigidbody;
    int gravity = rb.useGravity ? 1 : 0;
    if (gravity != b.gravity) {
        SettleDetection();
        b.gravity = gravity;
        b.body->setGravity(gravity ? kGravity : btVector3(0, 0, 0));
        if (gravity && !b.kinematic) b.body->activate(true);
    }
    if (rb.constraints != b.constraints) {
        SettleDetection();
        auto free = [&](RigidbodyConstraints axis) { return HasConstraint(rb.constraints, axis) ? 0.0f : 1.0f; };
        b.constraints = rb.constraints;
        b.linearFactor = {free(RigidbodyConstraints::FreezePositionX), free(RigidbodyConstraints::FreezePositionY),
                          free(RigidbodyConstraints::FreezePositionZ)};
        b.angularFactor = {free(RigidbodyConstraints::FreezeRotationX), free(RigidbodyConstraints::FreezeRotationY),
                           free(RigidbodyConstraints::FreezeRotationZ)};
        b.body->setLinearFactor(b.linearFactor);
        b.body->setAngularFactor(b.angularFactor);
    }
    if (!Same(rb.drag, b.drag) || !Same(rb.angularDrag, b.angularDrag) || stepSeconds != b.dampingStep) {
        SettleDetection();
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.dampingStep = stepSeconds;
        b.body->setDamping(BulletDamping(rb.drag, stepSeconds), BulletDamping(rb.angularDrag, stepSeconds));
    }
}

void PhysicsWorldImpl::SyncStandalone(ColliderEntry& c) {
    const Collider& collider = *c.collider;
    const Transform& t = collider.transform();
    // The world pose and scale are as last synced unless the transform or one above it changed,
    // and the geometry is the one built unless a shape field was written since.
    bool reshape = c.dirty || c.reshaped;
    if (!reshape && t.worldVersion() == c.worldVersion) return;
    c.reshaped = false;
    ColliderGeometry fresh;
    if (reshape) fresh = collider.geometry();
    const ColliderGeometry& geometry = reshape ? fresh : c.key.geometry;
    // The world values are read once; the pose is ColliderPose's.
    Vector3 scale = t.lossyScale();
    Quaternion rotation = t.rotation();
    Pose pose{t.position() + rotation * Vector3::Scale(scale, geometry.center), rotation};
    c.worldVersion = t.worldVersion();
    if (c.dirty || (reshape && geometry != c.key.geometry) || scale != c.key.scale) {
        BuildStandalone(c, {geometry, scale, {}}, pose);
        Mark(*c.object);
    } else if (pose != c.pose) {
        SettleDetection();
        c.pose = pose;
        c.object->setWorldTransform(ToBt(pose));
        Moved(*c.object);
    }
}

void PhysicsWorldImpl::BuildStandalone(ColliderEntry& c, const ShapeKey& key, const Pose& pose) {
    SettleDetection();
    TakeOut(c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        followersKnown = false;
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kColliderObject);
    }
    std::unique_ptr<btCollisionShape> previous = std::move(c.shape);
    c.shape = MakeShape(key.geometry, key.scale);
    c.object->setCollisionShape(c.shape.get());
    previous.reset();
    c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    c.object->setWorldTransform(ToBt(pose));
    c.key = key;
    c.pose = pose;
    bool onBody = c.body != nullptr;
    if (onBody) world->addCollisionObject(c.object.get(), kBodyGroup, kBodyGroup | kStaticGroup);
    else AddStatic(*c.object);
    world->updateSingleAabb(c.object.get());  // with the contact margin, which adding leaves out
    // A trigger carried by a body stays awake, so that its bounds follow the body; a static one
    // sleeps like every static collider (the dispatcher still tests what is inside it).
    c.object->forceActivationState(c.trigger && onBody ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c.dirty = false;
}

// ---- Stepping ----

void PhysicsWorldImpl::ApplyForces(BodyEntry& b, float dt) {
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    btVector3 v = body.getLinearVelocity();
    btVector3 w = body.getAngularVelocity();
    b.reportVelocity = FromBt(v);
    if (rb.pendingForce != Vector3::Zero() || rb.pendingTorque != Vector3::Zero()) {
        v += ToBt(rb.pendingForce) * (dt / b.effectiveMass) * b.linearFactor;
        w += body.getInvInertiaTensorWorld() * ToBt(rb.pendingTorque) * dt * b.angularFactor;
        body.activate(true);
    }
    rb.pendingForce = rb.pendingTorque = Vector3::Zero();
    v *= b.linearFactor;
    w *= b.angularFactor;
    if (float max = rb.maxAngularVelocity; max >= 0 && w.length2() > max * max) w *= max / w.length();
    body.setLinearVelocity(v);
    body.setAngularVelocity(w);
}

void PhysicsWorldImpl::WriteBack(BodyEntry& b) {
    btRigidBody& body = *b.body;
    btVector3 w = body.getAngularVelocity();
    if (float max = b.rigidbody->maxAngularVelocity; max >= 0 && w.length2() > max * max)
        body.setAngularVelocity(w * (max / w.length()));
    btTransform root = body.getWorldTransform() * b.rootFromBody;
    Transform& t = b.rigidbody->transform();
    t.SetPositionAndRotation(FromBt(root.getOrigin()), FromBt(root.getRotation()));
    KeepPose(b);
}

const std::vector<ColliderEntry*>& PhysicsWorldImpl::Followers() {
    if (followersKnown) return followers;
    followers.clear();
    for (auto& c : colliders)
        if (c->trigger && c->body && !c->body->kinematic && c->object) followers.push_back(c.get());
    followersKnown = true;
    return followers;
}

void PhysicsWorldImpl::FollowBody(ColliderEntry& c) {
    c.pose = ColliderPose(*c.collider);
    c.object->setWorldTransform(ToBt(c.pose));
}

void PhysicsWorldImpl::Step(float dt) {
    stepSeconds = dt;
    Sync();
    // A check still due saw no change come before this step, whose detection sees the same poses.
    detectionDue = false;
    for (auto& b : bodies) {
        b->reportKept = false;
        if (b->kinematic) {
            b->reportVelocity = Vector3::Zero();
            b->rigidbody->pendingForce = b->rigidbody->pendingTorque = Vector3::Zero();
        } else {
            ApplyForces(*b, dt);
        }
    }
    // Bullet takes new bounds only for awake objects; sleeping bodies get theirs here, as
    // every body always has (static colliders get theirs when they move).
    for (auto& b : bodies)
        if (b->inWorld() && !b->body->isActive()) world->updateSingleAabb(b->body.get());
    if (teleported) {
        btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i)
            if (TeleportedSinceDetection(pairs[i])) ForgetContacts(pairs[i]);
    }
    teleported = false;
    world->stepSimulation(dt, 0, dt);
    moved = false;
    ++detection;
    for (auto& b : bodies)
        if (!b->kinematic) WriteBack(*b);
    // Triggers on dynamic bodies go where their bodies went.
    for (ColliderEntry* c : Followers())
        if (!c->dirty) FollowBody(*c);
    contacts.AfterStep(*dispatcher);
    contacts.Dispatch(*this);
}

void PhysicsWorldImpl::DetectMoved() {
    Sync();
    if (moved) detectionDue = true;
}

void PhysicsWorldImpl::BeforeVelocityWrite(BodyEntry& b) {
    if (!detectionDue || b.kinematic) return;
    if (!b.body->isActive()) {
        SettleDetection();
    } else if (!b.reportKept) {
        b.reportVelocity = FromBt(b.body->getLinearVelocity());
        b.reportKept = true;
    }
}

void PhysicsWorldImpl::SettleDetection() {
    if (!detectionDue) return;
    detectionDue = false;
    CheckMoved();
}

void PhysicsWorldImpl::CheckMoved() {
    moved = false;
    // What the last step moved gets its bounds where it went; new pairs of the moved objects
    // joined the pair cache as they were moved.
    for (auto& b : bodies)
        if (!b->kinematic && b->inWorld() && b->body->isActive()) world->updateSingleAabb(b->body.get());
    for (ColliderEntry* c : Followers())
        if (c->object->getBroadphaseHandle()) world->updateSingleAabb(c->object.get());
    // Only the pairs of what was moved are tested; every other pair stands as the step left it.
    btBroadphasePairArray& pairs = broadphase->getOverlappingPairCache()->getOverlappingPairArray();
    btNearCallback nearCallback = dispatcher->getNearCallback();
    for (int i = 0; i < pairs.size(); ++i)
        if (MovedSinceDetection(pairs[i].m_pProxy0) || MovedSinceDetection(pairs[i].m_pProxy1)) {
            if (teleported && TeleportedSinceDetection(pairs[i])) ForgetContacts(pairs[i]);
            nearCallback(pairs[i], *dispatcher, world->getDispatchInfo());
        }
    teleported = false;
    ++detection;
    for (auto& b : bodies) {
        if (!std::exchange(b->reportKept, false))
            b->reportVelocity = b->kinematic ? Vector3::Zero() : FromBt(b->body->getLinearVelocity());
    }
    contacts.BetweenSteps(*dispatcher);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(Scene& scene) : impl(std::make_unique<PhysicsWorldImpl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) { impl->Step(dt); }
void PhysicsWorld::DetectMoved() { impl->DetectMoved(); }
bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask) {
    return impl->Raycast(ray, maxDistance, hit, layerMask);
}
void PhysicsWorld::Add(Rigidbody& body) { impl->Add(body); }
void PhysicsWorld::Remove(Rigidbody& body) { impl->Remove(body); }
void PhysicsWorld::Add(Collider& collider) { impl->Add(collider); }
void PhysicsWorld::Remove(Collider& collider) { impl->Remove(collider); }

}  // namespace vh
