#include "engine/physics/PhysicsSystem.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace vh {

void PhysicsSystem::SceneLoaded(Scene& scene) {
    // Objects kept through the load were enabled in the old scene's world, which is gone;
    // joining twice is harmless for the ones that registered while the scene was built.
    scene.ForEachObject([&](GameObject& object) {
        for (auto& component : object.AllComponents()) {
            if (!component->isActiveAndEnabled()) continue;
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()))
                scene.Extension<PhysicsWorld>().Add(*body);
            else if (auto* collider = dynamic_cast<Collider*>(component.get()))
                scene.Extension<PhysicsWorld>().Add(*collider);
        }
    });
}

void PhysicsSystem::FixedStep(Scene& scene, float dt) {
    if (auto* world = scene.FindExtension<PhysicsWorld>()) world->Step(dt);
}

void PhysicsSystem::EndFrame(Scene& scene) {
    if (auto* world = scene.FindExtension<PhysicsWorld>()) world->DetectMoved();
}

}  // namespace vh
