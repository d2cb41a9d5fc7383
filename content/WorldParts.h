#pragma once
// The building blocks of the world content: shapes with their looks, colliders, lights, and the
// parts each game type's world is made of (one file each).
#include <string>

#include "engine/core/Light.h"
#include "engine/core/Math.h"
#include "engine/core/MeshRenderer.h"

namespace vh {

class App;
class BoxCollider;
class GameObject;
class Scene;

namespace world {

// The colours of the world, chosen to read well against the dusk sky of the gameplay scenes:
// warm hazards, cool ground, bright pickups and goals.
namespace Palette {
constexpr Vector3 GroundEdge{0.30f, 0.36f, 0.46f};
constexpr Vector3 Road{0.27f, 0.29f, 0.33f};
constexpr Vector3 RoadStripe{0.95f, 0.78f, 0.22f};
constexpr Vector3 Hazard{0.86f, 0.16f, 0.12f};
constexpr Vector3 HazardGlow{0.55f, 0.05f, 0.02f};
constexpr Vector3 Lava{0.90f, 0.30f, 0.06f};
constexpr Vector3 Goal{0.20f, 0.85f, 0.45f};
constexpr Vector3 GoalGlow{0.05f, 0.45f, 0.18f};
constexpr Vector3 White{0.94f, 0.94f, 0.92f};
constexpr Vector3 Ammo{1.00f, 0.80f, 0.20f};
constexpr Vector3 AmmoGlow{0.60f, 0.42f, 0.05f};
constexpr Vector3 Brass{0.78f, 0.62f, 0.30f};
constexpr Vector3 Shot{1.00f, 0.86f, 0.40f};
constexpr Vector3 ShotGlow{1.00f, 0.62f, 0.15f};
constexpr Vector3 Hill{0.14f, 0.30f, 0.24f};
constexpr Vector3 Rock{0.34f, 0.31f, 0.33f};
constexpr Vector3 Building{0.22f, 0.24f, 0.34f};
constexpr Vector3 Window{0.98f, 0.84f, 0.5f};
constexpr Vector3 Cloud{0.96f, 0.97f, 1.0f};
// The shooting range: a sandy floor before a slate wall with darker trim.
constexpr Vector3 RangeFloor{0.52f, 0.46f, 0.36f};
constexpr Vector3 RangeWall{0.46f, 0.51f, 0.6f};
constexpr Vector3 RangeTrim{0.3f, 0.34f, 0.43f};
// The survival arena: light enough walls that a dark gun and the attackers stand out on them.
constexpr Vector3 ArenaFloor{0.28f, 0.3f, 0.38f};
constexpr Vector3 ArenaWall{0.48f, 0.52f, 0.64f};
constexpr Vector3 ArenaBack{0.52f, 0.56f, 0.68f};
constexpr Vector3 ArenaStrip{0.3f, 0.85f, 1.0f};
// The climbing tower: a light stone face with darker ledges.
constexpr Vector3 Tower{0.56f, 0.58f, 0.66f};
constexpr Vector3 Ledge{0.36f, 0.39f, 0.48f};
}  // namespace Palette

// A primitive renderer on `object`.
MeshRenderer& AddLook(GameObject& object, PrimitiveShape shape, Vector3 size, Vector3 color,
                      Vector3 emission = {}, Vector3 offset = {});
// A child of `parent` at a local pose.
GameObject& AddChild(Scene& scene, GameObject& parent, std::string name, Vector3 localPosition,
                     Vector3 localEuler = {});
// A root object of the scene at a world pose.
GameObject& AddObject(Scene& scene, std::string name, Vector3 position, Vector3 euler = {});
// A box collider.
BoxCollider& AddBox(GameObject& object, Vector3 size, Vector3 center = {}, bool trigger = false);
// A solid block: a box collider with a matching box look.
GameObject& AddBlock(Scene& scene, std::string name, Vector3 position, Vector3 size, Vector3 color,
                     Vector3 emission = {});
// A light on `object`.
Light& AddLight(GameObject& object, Light::Type type, Vector3 color, float intensity, float range,
                float spotAngle = 30);

// Templates and scene parts, one file per game type.
void RegisterProjectileTemplates(App& app);
void RegisterTargetTemplates(App& app);
void RegisterRoadTemplates(App& app);
void RegisterAttackerTemplates(App& app);
void RegisterClimbTemplates(App& app);
void BuildShootingWorld(Scene& scene);
void BuildRoadWorld(Scene& scene);
void BuildSurvivalWorld(Scene& scene);
void BuildClimbWorld(Scene& scene);

}  // namespace world
}  // namespace vh
