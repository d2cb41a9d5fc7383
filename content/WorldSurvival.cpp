// The survival game type: the fifteen attacker templates "Enemy1" to "Enemy15" in wave order,
// the wave spawner with its box, and the arena whose walls stop every shot.
#include <array>
#include <string>

#include "content/SkinTable.h"
#include "content/WorldParts.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/foundation/GameType.h"
#include "game/world/EnemyGameplay3.h"
#include "game/world/SpawnEnemy2.h"

namespace vh::world {

namespace {

// One attacker. The name's number decides its firing pattern (1-4 single, 5-7 spread, 8-10,
// 11-13 and 14-15 bursts of 2, 4 and 6), so later entries come in later waves and fire more.
struct AttackerKind {
    PrimitiveShape shape;  // box, sphere or capsule body
    float size;            // the body's extent, world units
    Vector3 color;
    Vector3 glow;
    float mass;            // heavier attackers sink between shots, lighter ones drift up
    float force;           // recoil strength: each shot spins it by about 2 rad/s (its sign: the way round)
};
constexpr std::array<AttackerKind, 15> kAttackers = {{
    {PrimitiveShape::Box, 0.9f, {0.80f, 0.22f, 0.20f}, {0.20f, 0.02f, 0.02f}, 1.55f, 5.0e-5f},
    {PrimitiveShape::Box, 0.9f, {0.86f, 0.38f, 0.16f}, {0.22f, 0.06f, 0.01f}, 1.55f, -5.0e-5f},
    {PrimitiveShape::Box, 0.95f, {0.78f, 0.18f, 0.36f}, {0.20f, 0.02f, 0.08f}, 1.55f, 6.0e-5f},
    {PrimitiveShape::Box, 0.95f, {0.90f, 0.30f, 0.30f}, {0.25f, 0.04f, 0.04f}, 1.55f, -6.0e-5f},
    {PrimitiveShape::Sphere, 1.0f, {0.95f, 0.58f, 0.12f}, {0.30f, 0.12f, 0.00f}, 1.55f, 5.5e-5f},
    {PrimitiveShape::Sphere, 1.0f, {0.90f, 0.70f, 0.18f}, {0.28f, 0.16f, 0.02f}, 1.55f, -5.5e-5f},
    {PrimitiveShape::Sphere, 1.05f, {0.98f, 0.50f, 0.22f}, {0.32f, 0.10f, 0.02f}, 1.55f, 6.5e-5f},
    {PrimitiveShape::Capsule, 1.0f, {0.16f, 0.70f, 0.66f}, {0.02f, 0.22f, 0.20f}, 1.55f, -5.5e-5f},
    {PrimitiveShape::Capsule, 1.0f, {0.20f, 0.62f, 0.80f}, {0.03f, 0.18f, 0.26f}, 1.55f, 5.5e-5f},
    {PrimitiveShape::Capsule, 1.05f, {0.12f, 0.78f, 0.52f}, {0.02f, 0.26f, 0.14f}, 1.55f, -6.5e-5f},
    {PrimitiveShape::Box, 1.1f, {0.52f, 0.28f, 0.86f}, {0.14f, 0.06f, 0.30f}, 1.6f, 6.0e-5f},
    {PrimitiveShape::Box, 1.1f, {0.62f, 0.24f, 0.78f}, {0.18f, 0.04f, 0.26f}, 1.6f, -6.0e-5f},
    {PrimitiveShape::Box, 1.15f, {0.44f, 0.32f, 0.92f}, {0.12f, 0.08f, 0.34f}, 1.6f, 7.0e-5f},
    {PrimitiveShape::Sphere, 1.25f, {0.72f, 0.08f, 0.16f}, {0.55f, 0.05f, 0.10f}, 1.65f, -7.0e-5f},
    {PrimitiveShape::Sphere, 1.3f, {0.95f, 0.78f, 0.22f}, {0.60f, 0.42f, 0.05f}, 1.65f, 7.5e-5f},
}};

// The muzzle stands in front of the body along -z and a hair to the side in x, so that the recoil
// has a torque about x and the attacker spins in the plane of play while its shots stay in it
// (the bullet travels along its local +y, turned here onto -z).
constexpr Vector3 kMuzzleTurn{-90, 0, 0};
// The attackers are drawn and collide at this many times the sizes of the table: large targets
// for a gun that cannot aim.
constexpr float kAttackerScale = 1.4f;
constexpr float kMuzzleSide = 0.03f;

// The arena, in the plane x = 0 where the gun plays (the camera watches it from -x).
// It is small enough that the attackers are never far from the gun: a tumbling gun's shots find
// them often, and a level is a short fight.
constexpr float kArenaHalfWidth = 7.5f;  // side walls at z = ±this
constexpr float kArenaHeight = 10;       // the ceiling
// Where attackers appear: above the gun's start, across most of the arena.
constexpr float kSpawnMinY = 4.5f, kSpawnMaxY = 8.0f, kSpawnHalfWidth = 5.5f;

GameObject& BuildAttacker(Scene& scene, int number, const AttackerKind& kind) {
    GameObject& root = scene.CreateObject("Enemy" + std::to_string(number));
    auto& body = root.AddComponent<Rigidbody>();
    body.mass = kind.mass;
    body.drag = 0.4f;
    body.angularDrag = 0.3f;
    // Hovering until its first shot; after that gravity pulls and each shot kicks it up.
    body.useGravity = false;
    // It stays in the plane of play and spins only about x.
    body.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                       RigidbodyConstraints::FreezeRotationZ;
    body.maxAngularVelocity = 6;
    float s = kind.size * kAttackerScale;
    if (kind.shape == PrimitiveShape::Box) {
        AddBox(root, {s, s * 0.8f, s});
        AddLook(root, kind.shape, {s, s * 0.8f, s}, kind.color, kind.glow);
    } else {
        root.AddComponent<SphereCollider>().radius = s * 0.5f;
        Vector3 look = kind.shape == PrimitiveShape::Capsule ? Vector3{s * 0.7f, s, s * 0.7f} : Vector3{s, s, s};
        AddLook(root, kind.shape, look, kind.color, kind.glow);
    }
    GameObject& barrel = AddChild(scene, root, "Barrel", {kMuzzleSide, 0, -0.5f * s});
    AddLook(barrel, PrimitiveShape::Cylinder, {0.16f, 0.35f, 0.16f}, Palette::Rock).rotation =
        Quaternion::Euler(90, 0, 0);
    GameObject& eye = AddChild(scene, root, "Eye", {0, 0.15f * s, -0.45f * s});
    AddLook(eye, PrimitiveShape::Sphere, {0.22f, 0.22f, 0.22f}, Palette::White, kind.glow * 3);

    Vector3 muzzle{kMuzzleSide, 0, -0.5f * s - 0.3f};
    AddChild(scene, root, "PositionBullet", muzzle, kMuzzleTurn);
    AddChild(scene, root, "PositionSpr", muzzle, kMuzzleTurn);
    // Its own spot light, which the spawner points at the attacker's own layer.
    GameObject& lights = AddChild(scene, root, "ParentSpotLight", {});
    GameObject& spot = AddChild(scene, lights, "SpotLight", {-3, 2, 0});
    spot.transform().LookAt(root.transform().position());
    AddLight(spot, Light::Type::Spot, kind.color * 0.5f + Vector3{0.5f, 0.5f, 0.5f}, 2.2f, 8, 40).cullingMask = 0;

    // A larger body turns less for the same kick: the recoil grows with it, so that each shot
    // still spins it by about the table's rate.
    root.AddComponent<EnemyGameplay3>().force = kind.force * kAttackerScale * kAttackerScale;
    return root;
}

}  // namespace

void RegisterAttackerTemplates(App& app) {
    for (int i = 0; i < static_cast<int>(kAttackers.size()); ++i)
        app.RegisterTemplate("Enemy" + std::to_string(i + 1), [i](Scene& scene) -> GameObject& {
            return BuildAttacker(scene, i + 1, kAttackers[i]);
        });
}

void BuildSurvivalWorld(Scene& scene) {
    Vector3 gun = Tuning(GameType::Survival).startPosition;
    auto& spawner = scene.CreateObject("SpawnEnemy2").AddComponent<SpawnEnemy2>();
    for (int i = 0; i < static_cast<int>(kAttackers.size()); ++i)
        spawner.listEnemy.push_back("Enemy" + std::to_string(i + 1));
    spawner.minX = spawner.maxX = gun.x;
    spawner.minY = kSpawnMinY;
    spawner.maxY = kSpawnMaxY;
    spawner.minZ = gun.z - kSpawnHalfWidth;
    spawner.maxZ = gun.z + kSpawnHalfWidth;

    // Every side of the arena stops shots; the ceiling and the front side (toward the camera) are
    // unseen. The seen sides are drawn deeper toward the camera and taller than they stop, so that
    // the view, which follows the gun about the arena, never runs past their edges.
    struct Side {
        const char* name;
        Vector3 position;
        Vector3 size;
        Vector3 lookSize;    // zero: not drawn
        Vector3 lookOffset;  // of the drawn box from the collider's centre
        Vector3 color;
    };
    const float w = kArenaHalfWidth, h = kArenaHeight;
    // How far the drawn sides reach toward the camera (past it) and above the ceiling.
    const float deep = 16, tall = 8;
    const Side sides[] = {
        {"Floor", {gun.x, -0.5f, gun.z}, {6, 1, 2 * w + 2}, {3 + deep, 1, 2 * w + 2}, {(3 - deep) / 2, 0, 0},
         Palette::ArenaFloor},
        {"Ceiling", {gun.x, h + 0.5f, gun.z}, {6, 1, 2 * w + 2}, {}, {}, {}},
        {"WallLeft", {gun.x, h / 2, gun.z + w + 0.5f}, {6, h, 1}, {3 + deep, h + tall, 1}, {(3 - deep) / 2, tall / 2, 0},
         Palette::ArenaWall},
        {"WallRight", {gun.x, h / 2, gun.z - w - 0.5f}, {6, h, 1}, {3 + deep, h + tall, 1},
         {(3 - deep) / 2, tall / 2, 0}, Palette::ArenaWall},
        {"WallBack", {gun.x + 2.5f, h / 2, gun.z}, {1, h, 2 * w}, {1, h + tall, 2 * w}, {0, tall / 2, 0},
         Palette::ArenaBack},
        {"WallFront", {gun.x - 2.5f, h / 2, gun.z}, {1, h, 2 * w}, {}, {}, {}},
    };
    for (const Side& side : sides) {
        GameObject& wall = AddObject(scene, side.name, side.position);
        wall.tag = "Wall";
        AddBox(wall, side.size);
        // The arena's own shadows would only darken it in broad bands; the gun's and the
        // attackers' shadows on it stay.
        if (side.lookSize.x > 0)
            AddLook(wall, PrimitiveShape::Box, side.lookSize, side.color, {}, side.lookOffset).castShadows = false;
    }
    // Pilasters on the back wall, and glowing strips across it and along the side walls, give the
    // arena depth and scale; the strips stand in front of the pilasters.
    const float backFace = gun.x + 2.0f, sideFace = w, sideCentre = gun.x + (3 - deep) / 2;
    for (float z = -6; z <= 6; z += 3)
        AddLook(AddObject(scene, "Pilaster", {backFace - 0.06f, (h + tall) / 2, gun.z + z}), PrimitiveShape::Box,
                {0.12f, h + tall, 0.6f}, Palette::ArenaWall)
            .castShadows = false;
    for (float y : {0.15f, 4.0f, 8.0f, 12.0f, 16.0f}) {
        AddLook(AddObject(scene, "LightStrip", {backFace - 0.15f, y, gun.z}), PrimitiveShape::Box,
                {0.06f, 0.14f, 2 * w}, Palette::ArenaStrip, Palette::ArenaStrip * 0.7f)
            .castShadows = false;
        for (float side : {-1.0f, 1.0f})
            AddLook(AddObject(scene, "LightStrip", {sideCentre, y, gun.z + side * (sideFace - 0.03f)}),
                    PrimitiveShape::Box, {3 + deep, 0.14f, 0.06f}, Palette::ArenaStrip, Palette::ArenaStrip * 0.7f)
                .castShadows = false;
    }
}

}  // namespace vh::world
