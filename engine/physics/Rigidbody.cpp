/*
 * Sends reads and writes of a body's motion to its Bullet body while `entry` is set, and to the
 * held velocities while it is not. A vector with a NaN or infinite component is refused with a
 * warning before anything changes. Forces and torques only add up here, whether or not the body is
 * in a world.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace vh {

namespace {
// True when all three are finite; otherwise logs that `what` on the body's object was refused.
bool Accept(const Rigidbody& rb, Vector3 v, const char* what) {
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return true;
    rb.app().log.Warn(std::string("non-finite ") + what + " refused on '" + rb.gameObject().name + "'");
    return false;
}
}  // namespace

Vector3 Rigidbody::velocity() const { return entry ? FromBt(entry->body->getLinearVelocity()) : heldVelocity; }

void Rigidbody::SetVelocity(Vector3 value) {
    if (!Accept(*this, value, "velocity")) return;
    if (!entry) {
        heldVelocity = value;
        return;
    }
    entry->world->BeforeVelocityWrite(*entry);
    entry->body->setLinearVelocity(ToBt(value));
    // Bullet does not move a sleeping body, so a new velocity would show no effect without waking
    // it.
    if (!entry->kinematic) entry->body->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    return entry ? FromBt(entry->body->getAngularVelocity()) : heldAngularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 value) {
    if (!Accept(*this, value, "angular velocity")) return;
    if (!entry) {
        heldAngularVelocity = value;
        return;
    }
    entry->world->BeforeVelocityWrite(*entry);
    entry->body->setAngularVelocity(ToBt(value));
    if (!entry->kinematic) entry->body->activate(true);
}

void Rigidbody::AddForce(Vector3 force) {
    if (Accept(*this, force, "force")) pendingForce += force;
}

void Rigidbody::AddTorque(Vector3 torque) {
    if (Accept(*this, torque, "torque")) pendingTorque += torque;
}

void Rigidbody::FieldWritten() {
    // With no entry there is nothing to flag: a new BodyEntry starts with `settingsWritten` true,
    // so values written earlier are applied once the body joins.
    if (entry) entry->settingsWritten = true;
}

void Rigidbody::OnEnable() { scene().Extension<PhysicsWorld>().Add(*this); }

void Rigidbody::OnDisable() {
    if (auto* world = scene().FindExtension<PhysicsWorld>()) world->Remove(*this);
}

}  // namespace vh
