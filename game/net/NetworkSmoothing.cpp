/*
 * Moves remote copies of an object smoothly towards the pose last received. ReadState only sets
 * the targets; Follow, run in each physics step, moves the transform and measures how long each
 * target stayed unchanged. That time feeds FollowSpeed, which spreads the next movement over about
 * as many steps. The object's own client only writes its pose and keeps the send rates in line
 * with the physics step.
 */
#include "game/net/NetworkSmoothing.h"

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "game/foundation/GameType.h"
#include "game/match/GameManager.h"

namespace vh {

namespace {
// The rates until the first physics step sets them from its length.
constexpr int kInitialSendRate = 100;
constexpr int kInitialStreamRate = 50;
constexpr float kTeleportDistance = 2;
// Follow-speed divisors of the online scenes: the shooting scene's own, and every other one's.
constexpr float kShootPositionZ = 1.5f, kPositionZ = 4;
// A divisor below 1 speeds the follow up: 0.02 multiplies by 50, so rotation reaches the cap of 1
// whenever 50 steps or fewer remain.
constexpr float kShootRotationZ = 0.02f, kRotationZ = 2.5f;
// Below these a sample counts as the one already seen.
constexpr float kSamePosition = 9.9999994e-11f;
constexpr float kSameRotation = 0.999999f;
}  // namespace

void NetworkSmoothing::Awake() {
    myTransform = &transform();
    view = GetComponent<NetworkView>();
}

void NetworkSmoothing::Start() {
    NetClient& client = app().Service<NetService>().client();
    client.SetSendRate(kInitialSendRate);
    client.SetStreamRate(kInitialStreamRate);
    khoangCachTeleport = kTeleportDistance;
    // The targets start at the object's own pose, so a copy stays in place until the first state
    // arrives.
    realPos = CurrentPosition();
    realRot = myTransform->rotation();
    if (isSynceScale) realScale = myTransform->localScale();
    auto& manager = GameManager::Instance();
    if (manager && manager->statusNetwork == GameManager::StatusNetwork::Online) {
        bool shootScene = manager->gameType == GameType::Shoot;
        onlinePositionZ = shootScene ? kShootPositionZ : kPositionZ;
        onlineRotationZ = shootScene ? kShootRotationZ : kRotationZ;
    }
    if (!client.InRoom()) SetEnabled(false);
}

Vector3 NetworkSmoothing::CurrentPosition() const {
    return isLocalPosition ? myTransform->localPosition() : myTransform->position();
}

void NetworkSmoothing::SetCurrentPosition(Vector3 position) {
    if (isLocalPosition) myTransform->SetLocalPosition(position);
    else myTransform->SetPosition(position);
}

void NetworkSmoothing::WriteState(StateWriter& stream) {
    if (isSyncPosition) stream.Write(CurrentPosition());
    if (isSyncRotation) stream.Write(myTransform->rotation());
    if (isSynceScale) stream.Write(myTransform->localScale());
}

void NetworkSmoothing::ReadState(StateReader& stream) {
    // Read everything first: a call that does not fit changes nothing.
    Vector3 position, scale;
    Quaternion rotation;
    // The same order and flags as in WriteState, so both ends need equal settings.
    if (isSyncPosition && !stream.Read(position)) return;
    if (isSyncRotation && !stream.Read(rotation)) return;
    if (isSynceScale && !stream.Read(scale)) return;
    if (isSyncPosition) {
        realPos = position;
        // A new target starts the step count afresh.
        countSyncPosition = 0;
    }
    if (isSyncRotation) {
        realRot = rotation;
        countSyncRotation = 0;
    }
    if (isSynceScale) realScale = scale;
}

// Returns the share of the remaining way to cover in this step, at most 1. With an interval of
// 0.08 s, a step of 0.02 s and a divisor of 4, t is 4: count 0 gives 1 / 4 / 4 = 0.0625, count 1
// gives 1 / 3 / 4, about 0.083.
float NetworkSmoothing::FollowSpeed(float interval, int& count, float dt, float onlineZ) {
    // With no interval measured there is nothing to spread over, so the full step is taken.
    if (interval == 0) return 1;
    t = interval / dt;
    // Without a scene divisor it comes from the send rate: 50 per second and a step of 0.02 s give
    // 50 / 1000 / 0.02 = 2.5.
    z = onlineZ > 0 ? onlineZ : static_cast<float>(app().Service<NetService>().client().SendRate()) / 1000 / dt;
    if (t <= 0) return 1;
    float speed;
    if (t - count > 0) {
        speed = 1 / (t - count) / z;
        ++count;
    } else {
        // Stepping the count back keeps the divisor above zero when the interval has run out.
        --count;
        speed = 1 / (t - count) / z;
    }
    return speed >= 1 ? 1 : speed;
}

void NetworkSmoothing::FixedUpdate() {
    const float dt = app().time.fixedDeltaTime;
    NetClient& client = app().Service<NetService>().client();
    // A step of 0.02 s gives 50 sends and 25 stream updates per second. This comes before the
    // ownership check because the writing client needs the rates too.
    int sendRate = static_cast<int>(1000 / (dt * 1000));
    client.SetSendRate(sendRate);
    client.SetStreamRate(sendRate / 2);
    if (!view || view->viewId() == 0 || view->IsMine()) return;
    Follow(dt);
}

void NetworkSmoothing::Follow(float dt) {
    // The flag was raised at the end of an earlier step; the jump leaves the position follow below
    // nothing to cover.
    if (isTeleport) {
        if (!isLocalPosition) myTransform->SetPosition(realPos);
        isTeleport = false;
    }
    if (isSyncPosition) {
        // In Lerp mode the speed is a fraction of the remaining way; MoveTowards takes the same
        // number as a distance per step.
        speedLerpPosition = FollowSpeed(timeLerpPos2, countSyncPosition, dt, onlinePositionZ);
        Vector3 current = CurrentPosition();
        if (typeSyncPosition == TypeSyncPosition::Lerp)
            SetCurrentPosition(current + (realPos - current) * Mathf::Clamp01(speedLerpPosition));
        else
            SetCurrentPosition(Vector3::MoveTowards(current, realPos, speedLerpPosition));
    }
    if (isSyncRotation) {
        speedLerpRotation = FollowSpeed(timeLerpRot2, countSyncRotation, dt, onlineRotationZ);
        Quaternion current = myTransform->rotation();
        if (typeSyncRotation == TypeSyncRotation::Lerp)
            myTransform->SetRotation(Quaternion::Lerp(current, realRot, Mathf::Clamp01(speedLerpRotation)));
        else
            myTransform->SetRotation(Quaternion::RotateTowards(current, realRot, speedLerpRotation));
    }
    if (isSynceScale) myTransform->SetLocalScale(realScale);

    if (isSyncPosition) {
        // Squared length: targets closer than about 0.00001 units count as unchanged.
        if ((lastPos - realPos).SqrMagnitude() >= kSamePosition) {
            // Measured after this step's movement and only when the target has changed; local
            // positions do not raise the flag.
            if (!isLocalPosition && Vector3::Distance(myTransform->position(), realPos) > khoangCachTeleport)
                isTeleport = true;
            // Takes over the time the old target rested. Three unchanged steps of 0.02 s give
            // 0.06; changes in consecutive steps leave 0, and the earlier interval is kept.
            if (timeLerpPos != 0) timeLerpPos2 = timeLerpPos;
            timeLerpPos = 0;
            lastPos = realPos;
        } else {
            timeLerpPos += dt;
            // While the target rests, each following step starts again from count 0.
            countSyncPosition = 0;
        }
    }
    if (isSyncRotation) {
        // The dot product is the cosine of half the angle, so turns under about 0.16 degrees count
        // as unchanged. lastRot stays put then, and small turns add up until they pass the limit.
        if (Quaternion::Dot(lastRot, realRot) <= kSameRotation) {
            if (timeLerpRot != 0) timeLerpRot2 = timeLerpRot;
            timeLerpRot = 0;
            lastRot = realRot;
        } else {
            timeLerpRot += dt;
            countSyncRotation = 0;
        }
    }
}

}  // namespace vh
