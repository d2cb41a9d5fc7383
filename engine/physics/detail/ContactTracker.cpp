/*
 * Turns Bullet's contact manifolds into begin events and calls the enter handlers for them.
 * Collect gathers the collider pairs that touch now, sorted by key, and AddBegins makes events for
 * those not yet known. AfterStep puts its events into `ready` along with those BetweenSteps left
 * in `pending`, and Dispatch then empties `ready`. The pointers in `touches` are used only within
 * the call that collected them; events carry serials and copied contact data instead, so they can
 * outlast the colliders they name.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace vh {

namespace {

// Sorting by this key sorts by the lower serial, then by the higher. Serials 2 and 5 give 2 · 2^32
// + 5 = 8589934597, and Dispatch takes the two halves apart again.
uint64_t KeyOf(const ColliderEntry& lo, const ColliderEntry& hi) {
    return (static_cast<uint64_t>(lo.serial) << 32) | hi.serial;
}

Vector3 ReportedVelocity(const ColliderEntry& c) { return c.body ? c.body->reportVelocity : Vector3::Zero(); }

// Calls `call` on every enabled component of an active object; the list may grow meanwhile.
template <class F>
void CallOn(GameObject& object, F&& call) {
    // The size is read anew each round, so a component that a handler adds to the end is reached
    // as well.
    const auto& list = object.AllComponents();
    for (size_t i = 0; i < list.size(); ++i)
        if (Component* c = list[i].get(); c->isActiveAndEnabled()) call(*c);
}

// The receivers of one side: the collider's own object and, if it is another, its body's.
template <class F>
void CallOnSide(Collider& self, F&& call) {
    if (!PhysicsWorldImpl::InWorld(self)) return;
    CallOn(self.gameObject(), call);
    // Asked again because the handlers just called may have taken the collider out of the world.
    if (!PhysicsWorldImpl::InWorld(self)) return;
    Rigidbody* body = self.attachedRigidbody();
    // A body on the collider's own object was served by the first call; without this test its
    // components would be called twice.
    if (body && &body->gameObject() != &self.gameObject()) CallOn(body->gameObject(), call);
}

Collision CollisionWith(Collider& other, Rigidbody* otherBody, Vector3 relativeVelocity) {
    Collision c;
    c.collider = &other;
    c.rigidbody = otherBody;
    c.gameObject = otherBody ? &otherBody->gameObject() : &other.gameObject();
    c.relativeVelocity = relativeVelocity;
    return c;
}

}  // namespace

void ContactTracker::Collect(btCollisionDispatcher& dispatcher) {
    touches.clear();
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        // Bullet keeps a pair's manifold, and points that look deeper after a move through the
        // other object, until its broadphase drops the pair a few steps later: a pair whose
        // bounding boxes no longer meet does not touch.
        const btBroadphaseProxy* p0 = m->getBody0()->getBroadphaseHandle();
        const btBroadphaseProxy* p1 = m->getBody1()->getBroadphaseHandle();
        // A missing handle means that the object is not in the broadphase, so it has no bounds to
        // compare.
        if (!m->getNumContacts() || !p0 || !p1 ||
            !TestAabbAgainstAabb2(p0->m_aabbMin, p0->m_aabbMax, p1->m_aabbMin, p1->m_aabbMax))
            continue;
        // Where both sides are one collider each, every point names the same pair.
        int points = PhysicsWorldImpl::SinglePart(m->getBody0()) && PhysicsWorldImpl::SinglePart(m->getBody1())
                         ? 1
                         : m->getNumContacts();
        ColliderEntry* last0 = nullptr;
        ColliderEntry* last1 = nullptr;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderEntry* a = PhysicsWorldImpl::PartAt(m->getBody0(), p.m_index0);
            ColliderEntry* b = PhysicsWorldImpl::PartAt(m->getBody1(), p.m_index1);
            if (!a || !b || a == b || (a == last0 && b == last1)) continue;
            last0 = a, last1 = b;
            // Bullet may list the two bodies either way round; the swap gives a pair the same key
            // in both cases.
            if (a->serial > b->serial) std::swap(a, b);
            touches.push_back({KeyOf(*a, *b), static_cast<uint32_t>(touches.size()), a, b, m});
        }
    }
    // By pair, in the order found within a pair (a sort that needs no buffer of its own).
    std::sort(touches.begin(), touches.end(),
              [](const Touch& x, const Touch& y) { return x.key < y.key || (x.key == y.key && x.found < y.found); });
    current.clear();
    for (const Touch& t : touches)
        if (current.empty() || current.back() != t.key) current.push_back(t.key);
}

ContactTracker::PairEvent ContactTracker::MakeEvent(size_t first, size_t last) const {
    const Touch& t = touches[first];
    PairEvent event{t.key, t.lo->trigger || t.hi->trigger, {}, ReportedVelocity(*t.lo), ReportedVelocity(*t.hi)};
    // Trigger events carry no contact points, as OnTriggerEnter is handed only the other collider.
    if (event.trigger) return event;
    for (size_t i = first; i < last; ++i) {
        const btPersistentManifold* m = touches[i].manifold;
        for (int j = 0, points = m->getNumContacts(); j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            ColliderEntry* a = PhysicsWorldImpl::PartAt(m->getBody0(), p.m_index0);
            ColliderEntry* b = PhysicsWorldImpl::PartAt(m->getBody1(), p.m_index1);
            // Bullet's normal points from body 1 toward body 0.
            float toLo;
            if (a == t.lo && b == t.hi) toLo = 1;
            else if (a == t.hi && b == t.lo) toLo = -1;
            else continue;
            // The point lies midway between the two surfaces, and the normal is turned to point
            // toward the lower serial's collider. If that one is on body 1, `toLo` is -1 and flips
            // Bullet's normal.
            event.contacts.push_back({FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                                      FromBt(p.m_normalWorldOnB * toLo), p.getDistance()});
        }
    }
    return event;
}

void ContactTracker::AddBegins(std::vector<PairEvent>& out) const {
    // Touches with equal keys lie side by side after the sort, so each run from `first` up to
    // `last` is one pair, even when it comes from several manifolds.
    for (size_t first = 0; first < touches.size();) {
        size_t last = first + 1;
        while (last < touches.size() && touches[last].key == touches[first].key) ++last;
        uint64_t key = touches[first].key;
        // Binary search needs both lists sorted, which holds because set_union writes them in
        // order from sorted input.
        if (!std::binary_search(touching.begin(), touching.end(), key) &&
            !std::binary_search(pendingKeys.begin(), pendingKeys.end(), key))
            out.push_back(MakeEvent(first, last));
        first = last;
    }
}

void ContactTracker::AfterStep(btCollisionDispatcher& dispatcher) {
    Collect(dispatcher);
    // Must run before `touching` is overwritten and `pendingKeys` cleared below, as both decide
    // which pairs are new. A pair already seen between steps is left out here, and its event comes
    // from `pending` instead.
    AddBegins(ready);
    std::move(pending.begin(), pending.end(), std::back_inserter(ready));
    pending.clear();
    if (ready.size() > 1)
        std::stable_sort(ready.begin(), ready.end(), [](const PairEvent& x, const PairEvent& y) { return x.key < y.key; });
    touching.clear();
    // Pairs seen between steps go in too, so one whose begin is already in `ready` does not begin
    // again in the following step.
    std::set_union(current.begin(), current.end(), pendingKeys.begin(), pendingKeys.end(), std::back_inserter(touching));
    pendingKeys.clear();
}

void ContactTracker::BetweenSteps(btCollisionDispatcher& dispatcher) {
    Collect(dispatcher);
    AddBegins(pending);
    // Several checks may run between two steps, so their keys add up and a later check does not
    // report the same pair twice. The union needs a separate target, since it may not write over
    // its own input.
    std::vector<uint64_t> merged;
    std::set_union(current.begin(), current.end(), pendingKeys.begin(), pendingKeys.end(), std::back_inserter(merged));
    pendingKeys.swap(merged);
}

void ContactTracker::Dispatch(PhysicsWorldImpl& world) {
    std::vector<PairEvent> events;
    // Emptying `ready` first means that each event is delivered once, and that the loop runs over
    // a list no handler can reach.
    events.swap(ready);
    for (PairEvent& e : events) {
        // Looked up by serial for each event, since handlers of an earlier one may have removed
        // either collider. The narrowing cast below keeps the low half of the key, the higher
        // serial.
        ColliderEntry* lo = world.FindCollider(static_cast<uint32_t>(e.key >> 32));
        ColliderEntry* hi = world.FindCollider(static_cast<uint32_t>(e.key));
        if (!lo || !hi) continue;
        // The handles keep both sides' memory readable whatever the handlers destroy.
        Ref<Collider> a(lo->collider), b(hi->collider);
        Ref<Rigidbody> bodyA(a->attachedRigidbody()), bodyB(b->attachedRigidbody());
        if (e.trigger) {
            CallOnSide(*a, [&](Component& c) { c.OnTriggerEnter(*b); });
            CallOnSide(*b, [&](Component& c) { c.OnTriggerEnter(*a); });
            continue;
        }
        // Each side gets the other's velocity minus its own. With the lower side at rest and the
        // higher one moving at (0, −3, 0), the lower is told (0, −3, 0) and the higher (0, 3, 0).
        Collision toA = CollisionWith(*b, bodyB.Get(), e.hiVelocity - e.loVelocity);
        Collision toB = CollisionWith(*a, bodyA.Get(), e.loVelocity - e.hiVelocity);
        toA.contacts = e.contacts;
        toB.contacts = std::move(e.contacts);
        // The stored normals point toward the lower serial's side; negated, they point toward the
        // receiver on this side too.
        for (ContactPoint& p : toB.contacts) p.normal = -p.normal;
        CallOnSide(*a, [&](Component& c) { c.OnCollisionEnter(toA); });
        CallOnSide(*b, [&](Component& c) { c.OnCollisionEnter(toB); });
    }
}

}  // namespace vh
