#include "game/world/ObjectRotation.h"

#include <cmath>

#include "engine/core/App.h"

namespace vh {

namespace {
// Brings a yaw that has just moved by less than a turn back into [0, 360), as reading it back
// from a rotation would.
double WrapYaw(double degrees) {
    if (degrees >= 360) degrees -= 360;
    if (degrees < 0) degrees += 360;
    return degrees >= 360 ? 0 : degrees;
}

// The turn by `degrees` about the up axis, as AngleAxis gives it, without normalising the axis.
Quaternion Yaw(float degrees) {
    float half = degrees * kDeg2Rad * 0.5f;
    return {0, std::sin(half), 0, std::cos(half)};
}
}  // namespace

void ObjectRotation::Update() {
    Transform& t = transform();
    if (!anglesKnown || t.worldVersion() != writtenVersion) {
        Vector3 angles = t.eulerAngles();
        yaw = angles.y;
        tilt = Quaternion::AngleAxis(angles.x, Vector3::Right()) * Quaternion::AngleAxis(angles.z, Vector3::Forward());
        anglesKnown = true;
    }
    float step = speed * app().time.deltaTime;
    bool right = typeRotation == TypeRotation::Right;
    yaw = WrapYaw(yaw + (right ? step : -step));
    t.SetRotation(Yaw(static_cast<float>(yaw)) * tilt);
    // Settle the world values now, so that the version read here changes with the next change
    // made from elsewhere.
    t.rotation();
    writtenVersion = t.worldVersion();
    if (right ? yaw >= 25 : yaw >= 335)
        typeRotation = right ? TypeRotation::Left : TypeRotation::Right;
}

}  // namespace vh
