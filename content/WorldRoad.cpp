// The road race: the road piece the spawner lays toward -z, the goal gate, the lava floor that
// follows the gun under the road, and the two background segments that leapfrog each other along
// the road.
#include <array>
#include <string>

#include "content/OnlineTemplates.h"
#include "content/SkinTable.h"
#include "content/WorldParts.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "game/foundation/GameType.h"
#include "game/world/DeathObject.h"
#include "game/world/DestroyObject.h"
#include "game/world/DynamicBackground2.h"
#include "game/world/ElementBackground.h"
#include "game/world/SpawnRoad.h"
#include "game/world/TriggerBackground.h"
#include "game/world/Wall.h"

namespace vh::world {

namespace {

// The road stands on the lava floor at this height; a piece's height is its local y scale, so its
// top lies between 0.8 and 3.1 above.
constexpr float kRoadBase = 1.0f;
// A background segment's length along -z.
constexpr float kSegmentLength = 64;

GameObject& BuildRoadPiece(Scene& scene) {
    GameObject& root = scene.CreateObject("RoadPiece");
    // The piece grows upward from its origin: its box fills local y 0..1 before the height scale.
    AddBox(root, {1, 1, 1}, {0, 0.5f, 0});
    AddLook(root, PrimitiveShape::Box, {1, 1, 1}, Palette::Road, {}, {0, 0.5f, 0});
    GameObject& stripe = AddChild(scene, root, "Stripe", {0, 1.0f, 0});
    AddLook(stripe, PrimitiveShape::Box, {0.9f, 0.02f, 0.12f}, Palette::RoadStripe, Palette::RoadStripe * 0.3f);
    root.AddComponent<DestroyObject>();
    return root;
}

GameObject& BuildRoadGoal(Scene& scene) {
    GameObject& root = scene.CreateObject("GoalRoad");
    root.tag = "Goal";
    // The gun is placed at x 0 and the gate's stored x and y put it across the road. Its box
    // reaches far above the gate, so that a gun flying high over the road still finishes.
    root.transform().SetPosition({0, kRoadBase, 0});
    AddBox(root, {9, 60, 0.6f}, {0, 30, 0});
    MeshRenderer& veil =
        AddLook(root, PrimitiveShape::Box, {6.2f, 7.6f, 0.08f}, Palette::Goal, Palette::GoalGlow, {0, 4.4f, 0});
    veil.material.alpha = 0.45f;
    for (float side : {-3.3f, 3.3f}) {
        GameObject& post = AddChild(scene, root, "Post", {side, 4.5f, 0});
        AddLook(post, PrimitiveShape::Cylinder, {0.35f, 9, 0.35f}, Palette::White);
    }
    GameObject& banner = AddChild(scene, root, "Banner", {0, 8.6f, 0});
    AddLook(banner, PrimitiveShape::Box, {6.6f, 0.8f, 0.2f}, Palette::Goal, Palette::GoalGlow * 2);
    GameObject& light = AddChild(scene, root, "GoalLight", {0, 6, 1.5f});
    AddLight(light, Light::Type::Point, Palette::Goal, 2.5f, 9);
    return root;
}

// The lava under the road: it follows the gun along z and ends the run of a gun that falls.
void BuildLavaFloor(Scene& scene, Vector3 start) {
    GameObject& floor = AddObject(scene, "LavaFloor", {0, kRoadBase, start.z});
    AddBox(floor, {60, 1, 90}, {0, -0.5f, 0});
    AddLook(floor, PrimitiveShape::Box, {60, 1, 90}, Palette::Lava, Palette::HazardGlow, {0, -0.5f, 0});
    floor.AddComponent<DeathObject>();
    floor.AddComponent<Wall>();
    // The lava's glow hangs at a point above the floor and moves with it, as the point's child:
    // the floor stays for the whole run, so a glow that follows the point from outside would only
    // stand where the child does, at a copy's cost every frame.
    GameObject& point = AddChild(scene, floor, "GlowPoint", {0, 1.5f, -4});
    GameObject& glow = AddChild(scene, point, "LavaGlow", {});
    AddLight(glow, Light::Type::Point, Palette::Lava, 1.6f, 14);
}

// Scenery of one background segment, in its local frame (it spans local z 0 .. -kSegmentLength).
struct Prop {
    PrimitiveShape shape;
    Vector3 position;
    Vector3 size;
    Vector3 color;
};
constexpr std::array<Prop, 10> kProps = {{
    {PrimitiveShape::Sphere, {-14, 0, -8}, {14, 9, 14}, Palette::Hill},
    {PrimitiveShape::Sphere, {16, 0, -18}, {18, 11, 16}, Palette::Hill},
    {PrimitiveShape::Box, {-11, 3, -30}, {4, 8, 4}, Palette::Building},
    {PrimitiveShape::Box, {-16, 5, -36}, {5, 12, 5}, Palette::Building},
    {PrimitiveShape::Sphere, {13, 0, -40}, {9, 6, 10}, Palette::Rock},
    {PrimitiveShape::Box, {12, 4, -52}, {4, 10, 6}, Palette::Building},
    {PrimitiveShape::Sphere, {-15, 0, -55}, {16, 10, 14}, Palette::Hill},
    {PrimitiveShape::Cylinder, {-7, 2, -20}, {0.3f, 5, 0.3f}, Palette::GroundEdge},
    {PrimitiveShape::Cylinder, {7, 2, -44}, {0.3f, 5, 0.3f}, Palette::GroundEdge},
    {PrimitiveShape::Cylinder, {-7, 2, -60}, {0.3f, 5, 0.3f}, Palette::GroundEdge},
}};

// Clouds high over the segment, where the camera looks while the gun flies above the road: each
// a few puffs around its centre, lit from within a little so that their undersides stay white.
// They stand far enough ahead and aside that none passes close to the camera, and cast no shadow.
struct Cloud {
    Vector3 centre;
    float scale;
};
constexpr std::array<Cloud, 5> kClouds = {{
    {{-30, 24, -12}, 1.2f},
    {{-22, 19, -32}, 1.0f},
    {{-38, 30, -48}, 1.4f},
    {{-12, 26, -60}, 1.1f},
    {{8, 30, -40}, 1.0f},
}};
struct Puff {
    Vector3 offset;
    Vector3 size;
};
constexpr std::array<Puff, 3> kPuffs = {{
    {{0, 0, 0}, {9, 3.4f, 6}},
    {{-4.5f, -0.5f, 1}, {6, 2.4f, 4.5f}},
    {{4.5f, -0.4f, -0.5f}, {6.5f, 2.6f, 5}},
}};

ElementBackground& BuildSegment(Scene& scene, const std::string& name, float z, DynamicBackground2& strip) {
    GameObject& root = AddObject(scene, name, {0, kRoadBase - 1, z});
    auto& element = root.AddComponent<ElementBackground>();
    // Children 0 and 1 are the two sides; child 2 marks the far end.
    GameObject& left = AddChild(scene, root, "Left", {});
    GameObject& right = AddChild(scene, root, "Right", {});
    AddChild(scene, root, "End", {0, 0, -kSegmentLength});
    for (const Prop& prop : kProps) {
        GameObject& side = prop.position.x < 0 ? left : right;
        GameObject& part = AddChild(scene, side, "Prop", prop.position);
        AddLook(part, prop.shape, prop.size, prop.color);
    }
    for (const Cloud& cloud : kClouds) {
        GameObject& side = cloud.centre.x < 0 ? left : right;
        for (const Puff& puff : kPuffs) {
            GameObject& part = AddChild(scene, side, "Cloud", cloud.centre + puff.offset * cloud.scale);
            AddLook(part, PrimitiveShape::Sphere, puff.size * cloud.scale, Palette::Cloud, Palette::Cloud * 0.55f)
                .castShadows = false;
        }
    }
    // Entering a segment asks for the segment behind to be moved ahead of this one.
    // It reaches high: a gun may fly far above the road.
    GameObject& trigger = AddChild(scene, root, "Trigger", {0, 30, -3});
    AddBox(trigger, {30, 80, 1}, {}, true);
    trigger.AddComponent<TriggerBackground>().dynamicBackground2 = &strip;
    return element;
}

void BuildBackground(Scene& scene, Vector3 start) {
    auto& strip = scene.CreateObject("DynamicBackground").AddComponent<DynamicBackground2>();
    // The gun starts inside the first segment, past its trigger.
    float first = start.z + 8;
    ElementBackground& a = BuildSegment(scene, "BackgroundA", first, strip);
    ElementBackground& b = BuildSegment(scene, "BackgroundB", first - kSegmentLength, strip);
    a.id = 0;
    b.id = 1;
    strip.listEmelent = {&a, &b};
}

}  // namespace

void RegisterRoadTemplates(App& app) {
    app.RegisterTemplate("RoadPiece", BuildRoadPiece);
    app.RegisterTemplate("GoalRoad", BuildRoadGoal);
    RegisterOnlineForm(app, "Gameplay2/RoadPiece", "RoadPiece", OnlineParts::Placed);
    RegisterOnlineForm(app, "GoalRoad", "GoalRoad", OnlineParts::Placed);
}

void BuildRoadWorld(Scene& scene) {
    Vector3 start = Tuning(GameType::Racing1).startPosition;
    auto& road = scene.CreateObject("SpawnRoad").AddComponent<SpawnRoad>();
    road.roadPiece = "RoadPiece";
    road.goalObject = "GoalRoad";
    road.firstPosition = {start.x, kRoadBase, start.z};
    BuildLavaFloor(scene, start);
    BuildBackground(scene, start);
}

}  // namespace vh::world
