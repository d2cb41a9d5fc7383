#pragma once
// A perspective camera. Screen points are pixels of the App's screen with the origin at the
// bottom left; the camera looks along its transform's +z.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Vector3 backgroundColor{0.2f, 0.3f, 0.45f};
    int cullingMask = ~0;       // layers drawn

    // The ray from the camera through a screen point.
    Ray ScreenPointToRay(Vector2 screenPoint) const;
    // Screen pixels of a world point; z is the depth along the camera's forward (negative behind).
    Vector3 WorldToScreenPoint(Vector3 world) const;
    float Aspect() const;

    // The first active camera tagged "MainCamera" in the App's scene, or null.
    static Camera* main();
};

}  // namespace vh
