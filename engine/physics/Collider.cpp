/*
 * Ties a collider's enabling, disabling and field writes to its scene's physics world.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace vh {

Rigidbody* Collider::attachedRigidbody() const { return entry && entry->body ? entry->body->rigidbody : nullptr; }

void Collider::FieldWritten() {
    // Outside a world there is nothing to mark; joining one queues the collider anyway.
    if (!entry) return;
    entry->reshaped = true;
    // Makes the next sync compare the body's parts again.
    if (entry->body) entry->body->partsKnown = false;
    entry->world->Queue(*entry);
}

void Collider::OnEnable() { scene().Extension<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    if (auto* world = scene().FindExtension<PhysicsWorld>()) world->Remove(*this);
}

}  // namespace vh
