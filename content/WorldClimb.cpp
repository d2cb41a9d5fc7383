// The climbing race: the five ammunition group templates the spawner stacks up the column at
// x = -39.86, the goal plate above, the lava pit below the start, the swinging gates higher up,
// and the tower behind.
#include <array>
#include <string>
#include <vector>

#include "content/OnlineTemplates.h"
#include "content/SkinTable.h"
#include "content/WorldParts.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/foundation/GameType.h"
#include "game/world/BulletGameplay4.h"
#include "game/world/DeathObject.h"
#include "game/world/ObjectRotation.h"
#include "game/world/ParentBullet.h"
#include "game/world/SpawnBullet.h"

namespace vh::world {

namespace {

// A group's pickups, in the group's frame (the spawner tilts every group by -22 degrees about x),
// and the range its z is drawn from. Later groups hold fewer pickups.
struct GroupLayout {
    const char* name;
    std::vector<Vector3> pickups;
    float minZ, maxZ;
};
// The gun climbs at a fixed x and z and spins about z, so it sweeps about half a unit to either
// side in x: the middle pickup of a row is on its way, the outer ones only at the right moment.
// Early groups stay within its reach in z; later ones are drawn wider and may hang out of reach.
const std::array<GroupLayout, 5> kGroups = {{
    {"BulletGroup1", {{-0.45f, 0, 0}, {0, 0, 0}, {0.45f, 0, 0}}, 11.4f, 11.6f},
    {"BulletGroup2", {{-0.4f, 0, 0}, {0, 0, 0}, {0.4f, 0, 0}}, 11.3f, 11.7f},
    {"BulletGroup3", {{-0.3f, 0, -0.2f}, {0.3f, 0, 0.2f}}, 11.2f, 11.8f},
    {"BulletGroup4", {{0, 0, -0.45f}, {0, 0, 0.45f}}, 11.0f, 12.0f},
    {"BulletGroup5", {{0, 0, -0.5f}, {0, 0, 0.5f}}, 10.8f, 12.2f},
}};
constexpr float kPickupRadius = 0.32f;

// The climb's goal: a plate across the column. The spawner turns it by (0, -90, 90), which lays
// its local x along world y, y along -z and z along -x.
constexpr Vector3 kGoalPlate{0.3f, 5, 7};

// Swinging gates across the column, from above the heights the levels ask for. A gate's blade
// points from its pivot behind the column toward the camera; its swing of 0 to 25 degrees moves
// it sideways across the column, which is closed while the swing is below about 11 degrees.
constexpr float kGateFirstHeight = 46;
constexpr float kGateSpacing = 38;
constexpr int kGates = 8;
constexpr float kGatePivotBehind = 3.5f;
constexpr float kGateSpeed = 18;  // degrees per second: open and closed in turn about every 2.8 s

GameObject& BuildGroup(Scene& scene, const GroupLayout& layout) {
    GameObject& root = scene.CreateObject(layout.name);
    auto& group = root.AddComponent<ParentBullet>();
    group.minZ = layout.minZ;
    group.maxZ = layout.maxZ;
    for (Vector3 at : layout.pickups) {
        GameObject& pickup = AddChild(scene, root, "Ammo", at);
        pickup.layer = Layers::IgnoreRaycast;
        auto& sphere = pickup.AddComponent<SphereCollider>();
        sphere.radius = kPickupRadius;
        sphere.isTrigger = true;
        pickup.AddComponent<BulletGameplay4>();
        AddLook(pickup, PrimitiveShape::Capsule, {0.16f, 0.42f, 0.16f}, Palette::Ammo, Palette::AmmoGlow);
        GameObject& tip = AddChild(scene, pickup, "Tip", {0, 0.24f, 0});
        AddLook(tip, PrimitiveShape::Sphere, {0.14f, 0.14f, 0.14f}, Palette::Brass);
    }
    return root;
}

GameObject& BuildClimbGoal(Scene& scene) {
    GameObject& root = scene.CreateObject("GoalClimb");
    root.tag = "Goal";
    Vector3 gun = Tuning(GameType::Racing2).startPosition;
    root.transform().SetPosition({gun.x, 0, gun.z});
    AddBox(root, kGoalPlate);
    AddLook(root, PrimitiveShape::Box, kGoalPlate, Palette::Goal, Palette::GoalGlow * 2);
    GameObject& light = AddChild(scene, root, "GoalLight", {-1.5f, 0, 0});
    AddLight(light, Light::Type::Point, Palette::Goal, 2.5f, 8);
    return root;
}

}  // namespace

void RegisterClimbTemplates(App& app) {
    for (const GroupLayout& layout : kGroups) {
        app.RegisterTemplate(layout.name, [&layout](Scene& scene) -> GameObject& { return BuildGroup(scene, layout); });
        RegisterOnlineForm(app, std::string("Gameplay4/") + layout.name, layout.name, OnlineParts::Placed);
    }
    app.RegisterTemplate("GoalClimb", BuildClimbGoal);
    RegisterOnlineForm(app, "GoalClimb", "GoalClimb", OnlineParts::Placed);
}

void BuildClimbWorld(Scene& scene) {
    Vector3 gun = Tuning(GameType::Racing2).startPosition;
    auto& spawner = scene.CreateObject("SpawnBullet").AddComponent<SpawnBullet>();
    for (const GroupLayout& layout : kGroups) spawner.bullet.push_back(layout.name);
    spawner.goalObject = "GoalClimb";
    // The first group hangs one hop above the gun's start.
    spawner.firstPosition = {gun.x, gun.y + 1.5f, gun.z};

    // A gun that falls back below its start ends its run in the lava.
    GameObject& lava = AddObject(scene, "LavaPit", {gun.x, gun.y - 3.0f, gun.z});
    AddBox(lava, {24, 1, 24});
    AddLook(lava, PrimitiveShape::Box, {24, 1, 24}, Palette::Lava, Palette::HazardGlow);
    lava.AddComponent<DeathObject>();
    GameObject& glow = AddChild(scene, lava, "LavaGlow", {0, 2, 3});
    AddLight(glow, Light::Type::Point, Palette::Lava, 1.8f, 12);

    for (int i = 0; i < kGates; ++i) {
        float height = gun.y + kGateFirstHeight + static_cast<float>(i) * kGateSpacing;
        GameObject& pivot = AddObject(scene, "SwingGate", {gun.x, height, gun.z - kGatePivotBehind});
        pivot.AddComponent<ObjectRotation>().speed = kGateSpeed;
        AddLook(pivot, PrimitiveShape::Cylinder, {0.5f, 0.6f, 0.5f}, Palette::Rock);
        GameObject& blade = AddChild(scene, pivot, "Blade", {0, 0, kGatePivotBehind / 2 + 0.3f});
        Vector3 size{0.3f, 0.3f, kGatePivotBehind + 0.6f};
        AddBox(blade, size);
        AddLook(blade, PrimitiveShape::Box, size, Palette::Hazard, Palette::HazardGlow);
        blade.AddComponent<DeathObject>();
        // A warning lamp that swings with the blade's tip. It stays the tip's child: the gate is
        // never removed, so a lamp that follows the tip from outside would only stand where the
        // child does, at a copy's cost every frame.
        GameObject& tip = AddChild(scene, pivot, "Tip", {0, 0.6f, kGatePivotBehind + 0.6f});
        GameObject& lamp = AddChild(scene, tip, "GateLight", {});
        AddLight(lamp, Light::Type::Point, Palette::Hazard, 1.4f, 4);
    }

    // The tower the column climbs in front of, with a ledge at every storey so that the climb
    // reads as height gained.
    AddLook(AddObject(scene, "Tower", {gun.x, 60, gun.z - 6}), PrimitiveShape::Box, {14, 130, 1}, Palette::Tower);
    for (int i = 0; i < 26; ++i) {
        AddLook(AddObject(scene, "TowerWindow", {gun.x + (i % 2 == 0 ? -4.0f : 4.0f), 3.0f + i * 5.0f, gun.z - 5.4f}),
                PrimitiveShape::Box, {1.4f, 2.0f, 0.2f}, Palette::Window, Palette::Window * 0.35f);
        AddLook(AddObject(scene, "TowerLedge", {gun.x, 0.5f + i * 5.0f, gun.z - 5.35f}), PrimitiveShape::Box,
                {14.4f, 0.35f, 0.3f}, Palette::Ledge)
            .castShadows = false;
    }
}

}  // namespace vh::world
