// The shot that guns and enemies fire: a slim glowing slug whose box collider is a trigger, so
// that it reports every touch without pushing what it flies through.
#include "content/OnlineTemplates.h"
#include "content/WorldParts.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/world/Bullet.h"

namespace vh::world {

namespace {
// The shot travels along its local +y toward this point. A shot at full speed jumps this far per
// frame (45 units per second at 60 frames per second, so 45 units in its 1 second of life); a
// survival shot moves 25 units per second, which needs more than 25 / 60 here.
constexpr float kForwardStep = 0.75f;

GameObject& BuildBullet(Scene& scene) {
    GameObject& root = scene.CreateObject("bullet");
    root.tag = "Bullet";
    root.layer = Layers::IgnoreRaycast;
    // A kinematic body, so that its trigger meets static colliders (walls, hit boxes, "EndGame").
    auto& body = root.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    AddBox(root, {0.07f, 0.41f, 0.13f}, {0, 0.14f, 0}, true);
    AddLook(root, PrimitiveShape::Capsule, {0.07f, 0.34f, 0.07f}, Palette::Shot, Palette::ShotGlow, {0, 0.1f, 0});
    AddChild(scene, root, "PositionForward", {0, kForwardStep, 0});
    root.AddComponent<Bullet>();
    return root;
}
}  // namespace

void RegisterProjectileTemplates(App& app) {
    app.RegisterTemplate("bullet", BuildBullet);
    RegisterOnlineForm(app, "bullet", "bullet", OnlineParts::Plain);
}

}  // namespace vh::world
