#pragma once
// Runs the active scene's physics world in the App's frame: one world step per fixed step, and
// the end-of-frame check of objects moved by their transforms. Install it once per App.
#include "engine/core/EngineSystem.h"

namespace vh {

class PhysicsSystem : public EngineSystem {
public:
    // Takes bodies and colliders that survived a scene load into the new scene's world.
    void SceneLoaded(Scene& scene) override;
    void FixedStep(Scene& scene, float dt) override;
    void EndFrame(Scene& scene) override;
};

}  // namespace vh
