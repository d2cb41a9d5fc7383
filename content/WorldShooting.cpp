// The shooting game type: the spawn slots in front of the standing gun, the three target
// templates that slide into them, the end zone "EndGame" around the gun that an enemy shot must
// not reach, and the backdrop and ground where stray shots stop.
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
#include "game/foundation/GameType.h"
#include "game/world/Enemy.h"
#include "game/world/SpawnEnemy.h"

namespace vh::world {

namespace {

// The spawn slots, in front of the gun along +x (the camera looks past the gun along +x, so
// +z is the screen's left): a target of a left slot slides in from the left.
struct Slot {
    Vector3 position;
    float scale;
    bool fromLeft;
};
constexpr std::array<Slot, 6> kSlots = {{
    {{12.5f, 0.9f, 4.4f}, 1.0f, true},
    {{14.0f, 3.6f, 2.6f}, 0.9f, true},
    {{11.0f, 2.3f, 0.7f}, 1.1f, true},
    {{11.0f, 2.3f, -2.2f}, 1.1f, false},
    {{14.0f, 3.6f, -4.1f}, 0.9f, false},
    {{12.5f, 0.9f, -5.9f}, 1.0f, false},
}};

// A target's looks, in its own frame: it faces the gun with its -z side.
struct TargetLook {
    const char* name;
    PrimitiveShape body;
    Vector3 bodySize;
    Vector3 bodyEuler;   // turn of the body shape (discs and barrels stand along y)
    Vector3 color;
    Vector3 accent;      // the face toward the gun
    Vector3 glow;
    Vector3 hitBox;      // size of the tapped and shot box
    float stopRise;      // a target of this kind stops this much above its slot
    float scaleFactor;   // relative to the slot's scale (1 keeps the slot's)
};
constexpr std::array<TargetLook, 3> kTargets = {{
    {"Target1", PrimitiveShape::Cylinder, {1.2f, 0.12f, 1.2f}, {90, 0, 0}, {0.85f, 0.15f, 0.15f},
     {0.95f, 0.95f, 0.92f}, {0.25f, 0.02f, 0.02f}, {1.3f, 1.3f, 0.5f}, 0, 1},
    {"Target2", PrimitiveShape::Box, {0.9f, 0.7f, 0.9f}, {0, 0, 0}, {0.22f, 0.25f, 0.32f},
     {0.2f, 0.9f, 1.0f}, {0.05f, 0.4f, 0.55f}, {1.1f, 0.95f, 1.1f}, 0.6f, 0.9f},
    {"Target3", PrimitiveShape::Cylinder, {0.9f, 1.3f, 0.9f}, {0, 0, 0}, {0.92f, 0.48f, 0.1f},
     {0.2f, 0.2f, 0.22f}, {0.35f, 0.12f, 0.0f}, {1.0f, 1.4f, 1.0f}, 0, 1.15f},
}};

// Where a target's shot and muzzle flash start: just in front of its face, aimed at the gun
// (the bullet travels along its local +y, turned here onto the target's -z).
constexpr Vector3 kMuzzle{0, 0, -0.55f};
constexpr Vector3 kMuzzleTurn{-90, 0, 0};

GameObject& BuildTarget(Scene& scene, const TargetLook& look) {
    GameObject& root = scene.CreateObject(look.name);
    auto& enemy = root.AddComponent<Enemy>();
    enemy.isExcute = true;
    for (const Slot& slot : kSlots) {
        enemy.listFirstPosition.push_back(look.stopRise == 0 ? Vector3::Zero()
                                                              : slot.position + Vector3{0, look.stopRise, 0});
        enemy.listScale.push_back(look.scaleFactor == 1 ? 0 : slot.scale * look.scaleFactor);
    }
    AddLook(root, look.body, look.bodySize, look.color, look.glow).rotation = Quaternion::Euler(look.bodyEuler);

    GameObject& face = AddChild(scene, root, "Face", {0, 0, -0.5f * look.hitBox.z - 0.01f});
    AddLook(face, PrimitiveShape::Cylinder, {0.6f, 0.04f, 0.6f}, look.accent, look.glow).rotation =
        Quaternion::Euler(90, 0, 0);
    GameObject& eye = AddChild(scene, root, "Eye", {0, 0, -0.5f * look.hitBox.z - 0.04f});
    AddLook(eye, PrimitiveShape::Cylinder, {0.22f, 0.04f, 0.22f}, look.color, look.glow * 2).rotation =
        Quaternion::Euler(90, 0, 0);

    GameObject& hitBox = AddChild(scene, root, "HitBox", {});
    hitBox.tag = "Enemy";
    AddBox(hitBox, look.hitBox);
    hitBox.AddComponent<Enemy>().isExcute = false;

    AddChild(scene, root, "PositionBullet", kMuzzle, kMuzzleTurn);
    AddChild(scene, root, "PositionSpr", kMuzzle, kMuzzleTurn);
    return root;
}

}  // namespace

void RegisterTargetTemplates(App& app) {
    for (const TargetLook& look : kTargets) {
        app.RegisterTemplate(look.name, [&look](Scene& scene) -> GameObject& { return BuildTarget(scene, look); });
        RegisterOnlineForm(app, std::string("Gameplay1/") + look.name, look.name, OnlineParts::Target);
    }
}

void BuildShootingWorld(Scene& scene) {
    auto& spawner = scene.CreateObject("SpawnEnemy").AddComponent<SpawnEnemy>();
    for (const TargetLook& look : kTargets) spawner.listEnemy.push_back(look.name);
    for (const Slot& slot : kSlots) {
        spawner.listPositionSpawn.push_back(slot.position);
        spawner.listScale.push_back(slot.scale);
        spawner.isMoveFromLeft.push_back(slot.fromLeft);
    }

    // The end zone: an enemy shot aimed at the gun reaches it. A trigger, so taps pass through.
    Vector3 gun = Tuning(GameType::Shoot).startPosition;
    GameObject& endGame = AddObject(scene, "EndGame", gun);
    AddBox(endGame, {2.4f, 2.4f, 2.4f}, {}, true);

    // Stray shots stop at the backdrop behind the slots and at the ground.
    const Vector3 wallAt{24, 4, -0.75f}, wallSize{1, 14, 44};
    GameObject& backdrop = AddBlock(scene, "Backdrop", wallAt, wallSize, Palette::RangeWall);
    backdrop.tag = "Wall";
    GameObject& ground = AddBlock(scene, "Ground", {10, -0.5f, -0.75f}, {34, 1, 44}, Palette::RangeFloor);
    ground.tag = "Wall";
    // The backdrop's face: a skirting, a cap and pilasters, standing proud of it toward the gun.
    const float face = wallAt.x - wallSize.x / 2;
    const float bottom = wallAt.y - wallSize.y / 2, top = wallAt.y + wallSize.y / 2;
    AddLook(AddObject(scene, "Skirting", {face - 0.1f, 0.4f, wallAt.z}), PrimitiveShape::Box, {0.2f, 0.8f, wallSize.z},
            Palette::RangeTrim);
    AddLook(AddObject(scene, "Cap", {face - 0.15f, top - 0.3f, wallAt.z}), PrimitiveShape::Box, {0.3f, 0.6f, wallSize.z},
            Palette::RangeTrim);
    for (float z = wallAt.z - 20; z <= wallAt.z + 20; z += 5)
        AddLook(AddObject(scene, "Pilaster", {face - 0.12f, (bottom + top) / 2, z}), PrimitiveShape::Box,
                {0.24f, wallSize.y, 0.7f}, Palette::RangeTrim);
    // Posts behind the lower slots, so that the targets there read as standing in front of them.
    for (const Slot& slot : kSlots)
        if (slot.position.y < 1.5f)
            AddLook(AddObject(scene, "Post", {slot.position.x + 0.8f, slot.position.y / 2, slot.position.z}),
                    PrimitiveShape::Box, {0.3f, slot.position.y, 0.3f}, Palette::GroundEdge);
}

}  // namespace vh::world
