#pragma once
// Finds the contact and trigger pairs that begin, from Bullet's manifolds after each step (and
// between steps, for objects moved by their transforms), and delivers them to the components on
// both sides. Physics sources only.
//
// A pair is two colliders; it begins when it touches now and did not after the last step. The
// begun pairs of one step are delivered in the order of their colliders' serial numbers, so
// that the same inputs give the same order of events.
#include <cstdint>
#include <vector>

#include "engine/physics/Collision.h"

class btCollisionDispatcher;
class btPersistentManifold;

namespace vh {

class PhysicsWorldImpl;
struct ColliderEntry;

class ContactTracker {
public:
    // After a step: the pairs that began in it or in the checks between it and the last step.
    void AfterStep(btCollisionDispatcher& dispatcher);
    // Between two steps: pairs that began are kept for the next step's delivery.
    void BetweenSteps(btCollisionDispatcher& dispatcher);
    // Delivers what AfterStep found. Handlers may destroy, deactivate or spawn objects: each
    // side is skipped once its collider has left the world, each component once it is inactive.
    void Dispatch(PhysicsWorldImpl& world);

private:
    // One collider pair of one manifold.
    struct Touch {
        uint64_t key;    // lower serial in the high half
        uint32_t found;  // its place in the walk over the manifolds
        ColliderEntry* lo;
        ColliderEntry* hi;
        const btPersistentManifold* manifold;
    };
    struct PairEvent {
        uint64_t key;
        bool trigger;
        std::vector<ContactPoint> contacts;  // as seen from the lower serial's side
        Vector3 loVelocity, hiVelocity;
    };
    void Collect(btCollisionDispatcher& dispatcher);
    // Appends an event for every pair touching now that touched neither after the last step
    // nor in a check since.
    void AddBegins(std::vector<PairEvent>& out) const;
    PairEvent MakeEvent(size_t first, size_t last) const;

    std::vector<Touch> touches;         // the last collection, sorted by key
    std::vector<uint64_t> current;      // its keys, unique
    std::vector<uint64_t> touching;     // pairs touching after the last step
    std::vector<uint64_t> pendingKeys;  // pairs seen touching between steps since
    std::vector<PairEvent> pending;     // begins found between steps
    std::vector<PairEvent> ready;       // begins to deliver
};

}  // namespace vh
