/*
 * Converts between screen pixels and world space for a perspective camera, and finds the main
 * camera. Both conversions scale by the tangent of half the vertical field of view, and
 * horizontally by Aspect too, so a change to one needs the same change in the other. main()
 * searches a camera list kept per scene and gathered again when the scene's registry version
 * changes.
 */
#include "engine/core/Camera.h"

#include <cmath>

#include "engine/core/App.h"

namespace vh {

namespace {
// A scene's cameras in creation order, gathered again whenever a component joined or left it.
struct SceneCameras : SceneExtension {
    explicit SceneCameras(Scene&) {}
    bool known = false;
    unsigned version = 0;
    std::vector<Camera*> all;
};
}  // namespace

float Camera::Aspect() const {
    const App& a = app();
    return a.screenHeight > 0 ? static_cast<float>(a.screenWidth) / static_cast<float>(a.screenHeight) : 1.0f;
}

Ray Camera::ScreenPointToRay(Vector2 p) const {
    const App& a = app();
    float halfHeight = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    // Maps pixels to -1..1: on a 1280-pixel width, 0 gives -1, 640 gives 0 and 1280 gives 1.
    float ndcX = 2.0f * p.x / static_cast<float>(a.screenWidth) - 1.0f;
    float ndcY = 2.0f * p.y / static_cast<float>(a.screenHeight) - 1.0f;
    Vector3 local{ndcX * halfHeight * Aspect(), ndcY * halfHeight, 1.0f};
    Quaternion rot = transform().rotation();
    Vector3 dir = (rot * local).Normalized();
    return {transform().position() + dir * (nearClipPlane / local.Magnitude()), dir};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const App& a = app();
    Vector3 local = transform().rotation().Inverse() * (world - transform().position());
    float halfHeight = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    float z = local.z;
    // Avoids dividing by zero at the camera's own depth; a point behind keeps its negative depth
    // and comes out mirrored, so callers must check the returned z.
    float w = std::fabs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (w * halfHeight * Aspect());
    float ndcY = local.y / (w * halfHeight);
    return {(ndcX + 1.0f) * 0.5f * static_cast<float>(a.screenWidth), (ndcY + 1.0f) * 0.5f * static_cast<float>(a.screenHeight), z};
}

Camera* Camera::main() {
    App* a = App::CurrentOrNull();
    Scene* scene = a ? a->activeScene() : nullptr;
    if (!scene) return nullptr;
    auto& cameras = scene->Extension<SceneCameras>();
    if (!cameras.known || cameras.version != scene->registryVersion()) {
        cameras.all = scene->AllObjectsOfType<Camera>();
        cameras.version = scene->registryVersion();
        cameras.known = true;
    }
    // Active state and tag are tested on each call rather than cached, so disabling a camera takes
    // effect at once.
    for (Camera* c : cameras.all)
        if (c->isActiveAndEnabled() && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

}  // namespace vh
