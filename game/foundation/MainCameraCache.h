#pragma once
// The main camera, found once and kept while it can still serve: `Camera::main()` looks through
// every component of the scene, and the shooting gun and the bots ask for it on every tap. A
// gameplay scene holds one camera tagged "MainCamera".
#include <memory>

namespace vh {

class Camera;
class GameObject;

class MainCameraCache {
public:
    // The kept camera while it exists (a scene load destroys it), is active and enabled and is
    // still tagged "MainCamera"; otherwise what `Camera::main()` finds now, kept in its place
    // (null when there is none).
    Camera* Get();

private:
    // The camera's object is watched, not held: the camera follows the gun that keeps this
    // cache, and a hold both ways would keep the two alive after their scene has gone.
    std::weak_ptr<GameObject> keptObject;
    Camera* kept = nullptr;
};

}  // namespace vh
