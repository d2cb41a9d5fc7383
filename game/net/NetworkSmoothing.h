#pragma once
// Keeps a networked object's transform in step on every client: the client that writes the
// object streams its position, rotation and (optionally) scale; the others move the object
// toward the latest received values each physics step, at a speed taken from how often samples
// arrive, and jump it when it is too far behind. It also sets the client's send rates from the
// physics step. Outside a room it disables itself.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/net/NetStreamed.h"

namespace vh {

class NetworkView;
class Transform;

class NetworkSmoothing : public Component, public NetStreamed {
public:
    enum class TypeSyncPosition : int { Lerp = 0, MoveTowards = 1 };
    enum class TypeSyncRotation : int { Lerp = 0, RotateTowards = 1 };

    // Authored.
    TypeSyncPosition typeSyncPosition = TypeSyncPosition::Lerp;
    TypeSyncRotation typeSyncRotation = TypeSyncRotation::Lerp;
    bool isSyncPosition = true;
    bool isSyncRotation = true;
    bool isSynceScale = false;
    // The position streamed and followed is the local one (relative to the parent); it never jumps.
    bool isLocalPosition = false;

    // Beyond this distance from a new sample the object jumps instead of gliding, world units.
    float khoangCachTeleport = 0;
    // The latest received values.
    Vector3 realPos;
    Quaternion realRot = Quaternion::Identity();
    Vector3 realScale;
    // The samples last seen by the interval measurement.
    Vector3 lastPos;
    Quaternion lastRot = Quaternion::Identity();
    // Seconds since the last new sample, and the last measured interval between two samples.
    float timeLerpPos = 0, timeLerpRot = 0;
    float timeLerpPos2 = 0, timeLerpRot2 = 0;
    // Physics steps taken toward the current sample.
    int countSyncPosition = 0, countSyncRotation = 0;
    // The step's follow speeds.
    float speedLerpPosition = 0, speedLerpRotation = 0;
    // The step's interval in physics steps and its divisor.
    float t = 0, z = 0;
    // A jump to realPos is due at the next physics step.
    bool isTeleport = false;
    Transform* myTransform = nullptr;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    // One physics step of following the received values, on a client that does not write the object.
    void Follow(float dt);
    void WriteState(StateWriter& stream) override;
    void ReadState(StateReader& stream) override;

private:
    Vector3 CurrentPosition() const;
    void SetCurrentPosition(Vector3 position);
    // The follow speed for an interval `interval` and the steps `count` taken toward the sample;
    // `onlineZ` replaces the divisor when it is set (in online scenes).
    float FollowSpeed(float interval, int& count, float dt, float onlineZ);
    NetworkView* view = nullptr;
    // The online scenes' divisors, fixed at start; 0 elsewhere.
    float onlinePositionZ = 0, onlineRotationZ = 0;
};

}  // namespace vh
