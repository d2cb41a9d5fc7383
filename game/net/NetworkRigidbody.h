#pragma once
// Keeps a networked rigid body's velocities in step: the client that writes the object streams
// its linear and angular velocity; every other client sets its copy's body to the received
// values each physics step.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/net/NetStreamed.h"

namespace vh {

class NetworkView;
class Rigidbody;

class NetworkRigidbody : public Component, public NetStreamed {
public:
    // Authored.
    bool m_SynchronizeVelocity = true;
    bool m_SynchronizeAngularVelocity = true;
    // The object's rigid body (found at creation).
    Rigidbody* m_Body = nullptr;
    // The latest received values.
    Vector3 velocityReceived;
    Vector3 angularVelocityReceived;

    void Awake() override;
    void FixedUpdate() override;
    void WriteState(StateWriter& stream) override;
    void ReadState(StateReader& stream) override;

private:
    NetworkView* view = nullptr;
};

}  // namespace vh
