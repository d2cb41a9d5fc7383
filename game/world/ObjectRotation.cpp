#include "game/world/ObjectRotation.h"

#include <cmath>

#include "engine/core/App.h"

namespace vh {

namespace {
// The yaw that EulerAngles reads back from a rotation about the up axis alone (x and z zero),
// by the same arithmetic with the zero terms left out; pitch and roll read back as zero. The
// angle lies within half a turn of 0, where bringing it into [0, 360) by fmod changes nothing.
float YawAboutUp(Quaternion q) {
    float yaw = std::atan2(2.0f * (q.w * q.y), 1.0f - 2.0f * (q.y * q.y)) * kRad2Deg;
    if (yaw < 0) yaw += 360.0f;
    if (yaw >= 360.0f) yaw -= 360.0f;
    return yaw;
}
}  // namespace

void ObjectRotation::Update() {
    Transform& t = transform();
    if (!anglesKnown || t.worldVersion() != writtenVersion) {
        angles = t.eulerAngles();
        anglesKnown = true;
    }
    float step = speed * app().time.deltaTime;
    bool right = typeRotation == TypeRotation::Right;
    angles.y += right ? step : -step;
    // With pitch and roll at zero the rotation is the turn about the up axis alone: the other two
    // factors of Euler are the identity.
    bool aboutUp = angles.x == 0 && angles.z == 0;
    t.SetRotation(aboutUp ? Quaternion::AngleAxis(angles.y, Vector3::Up()) : Quaternion::Euler(angles));
    Quaternion written = t.rotation();
    angles = written.x == 0 && written.z == 0 ? Vector3{0, YawAboutUp(written), 0} : written.EulerAngles();
    writtenVersion = t.worldVersion();
    if (right ? angles.y >= 25 : angles.y >= 335)
        typeRotation = right ? TypeRotation::Left : TypeRotation::Right;
}

}  // namespace vh
