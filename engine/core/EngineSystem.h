#pragma once
// A part of the engine that takes a place in the App's frame (physics, the canvas, drawing,
// audio). Systems are called in the order they were installed.

namespace vh {

class Scene;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // A new scene was created and its objects awakened.
    virtual void SceneLoaded(Scene& scene) {}
    // One fixed step of `dt` scaled seconds, after the components' FixedUpdate.
    virtual void FixedStep(Scene& scene, float dt) {}
    // After input is read, before the components' Update (the canvas takes its clicks here).
    virtual void BeforeUpdate(Scene& scene) {}
    // After LateUpdate: drawing and sound.
    virtual void EndFrame(Scene& scene) {}
};

}  // namespace vh
