/*
 * Copies velocities from the writing client's body to the other clients' bodies. ReadState only
 * stores what arrives; FixedUpdate applies it at every physics step, so the last values hold
 * between two states.
 */
#include "game/net/NetworkRigidbody.h"

#include "engine/net/NetworkView.h"
#include "engine/physics/Rigidbody.h"

namespace vh {

void NetworkRigidbody::Awake() {
    m_Body = GetComponent<Rigidbody>();
    view = GetComponent<NetworkView>();
}

void NetworkRigidbody::WriteState(StateWriter& stream) {
    if (!m_Body) return;
    // ReadState takes the values in this order under the same two flags, so the settings must
    // agree on all clients.
    if (m_SynchronizeVelocity) stream.Write(m_Body->velocity());
    if (m_SynchronizeAngularVelocity) stream.Write(m_Body->angularVelocity());
}

void NetworkRigidbody::ReadState(StateReader& stream) {
    // Starting from the last values keeps a velocity that is not synchronized, and a failed read
    // changes neither field.
    Vector3 velocity = velocityReceived, angular = angularVelocityReceived;
    if (m_SynchronizeVelocity && !stream.Read(velocity)) return;
    if (m_SynchronizeAngularVelocity && !stream.Read(angular)) return;
    velocityReceived = velocity;
    angularVelocityReceived = angular;
}

void NetworkRigidbody::FixedUpdate() {
    // The client's own object, or one without a network id, is left to local physics.
    if (!m_Body || !view || view->viewId() == 0 || view->IsMine()) return;
    m_Body->SetAngularVelocity(angularVelocityReceived);
    m_Body->SetVelocity(velocityReceived);
}

}  // namespace vh
