#include "content/SkinTable.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"

namespace vh {

namespace {

constexpr Vector3 kGunmetal{0.16f, 0.17f, 0.19f};
constexpr Vector3 kSteel{0.55f, 0.57f, 0.6f};
constexpr Vector3 kNoGlow{0, 0, 0};

// Tiers: 1-4 pistols (single shot), 5-7 short guns (spread of three), 8-10 machine pistols
// (burst of 2), 11-13 rifles (burst of 4), 14-15 heavy and exotic guns (burst of 6).
constexpr std::array<SkinLook, kSkinCount> kSkins = {{
    // name, body, trim, barrel, glow, body L/H/W, barrel L/R, barrels, grip tilt, sight, magazine, stock, brake, metallic
    {"Sparrow", {0.12f, 0.12f, 0.13f}, {0.42f, 0.44f, 0.47f}, kGunmetal, kNoGlow,
     0.42f, 0.15f, 0.08f, 0.22f, 0.032f, 1, 12, SightStyle::Post, MagazineStyle::None, false, false, 0.5f},
    {"Viper", {0.13f, 0.36f, 0.2f}, {0.08f, 0.09f, 0.08f}, kGunmetal, {0.2f, 0.9f, 0.3f},
     0.5f, 0.14f, 0.08f, 0.26f, 0.03f, 1, 16, SightStyle::Orb, MagazineStyle::None, false, false, 0.3f},
    {"Brass Duke", {0.74f, 0.56f, 0.2f}, {0.35f, 0.2f, 0.1f}, {0.62f, 0.46f, 0.18f}, kNoGlow,
     0.44f, 0.16f, 0.09f, 0.34f, 0.034f, 1, 20, SightStyle::Post, MagazineStyle::None, false, false, 0.9f},
    {"Ember", {0.72f, 0.12f, 0.1f}, {0.15f, 0.1f, 0.1f}, {0.2f, 0.18f, 0.18f}, {1.0f, 0.45f, 0.05f},
     0.46f, 0.17f, 0.09f, 0.24f, 0.038f, 1, 14, SightStyle::Orb, MagazineStyle::Box, false, true, 0.4f},
    {"Tumbler", {0.43f, 0.25f, 0.12f}, {0.3f, 0.18f, 0.09f}, kSteel, kNoGlow,
     0.4f, 0.17f, 0.12f, 0.4f, 0.04f, 2, 18, SightStyle::Post, MagazineStyle::None, true, false, 0.6f},
    {"Rook", {0.68f, 0.7f, 0.74f}, {0.2f, 0.12f, 0.08f}, {0.6f, 0.62f, 0.66f}, kNoGlow,
     0.38f, 0.16f, 0.09f, 0.36f, 0.036f, 1, 24, SightStyle::Post, MagazineStyle::Cylinder, false, false, 1.0f},
    {"Mule", {0.3f, 0.34f, 0.18f}, {0.14f, 0.15f, 0.1f}, kGunmetal, kNoGlow,
     0.5f, 0.19f, 0.11f, 0.46f, 0.055f, 1, 10, SightStyle::Ring, MagazineStyle::None, true, true, 0.3f},
    {"Hornet", {0.95f, 0.75f, 0.1f}, {0.1f, 0.1f, 0.1f}, {0.12f, 0.12f, 0.12f}, kNoGlow,
     0.46f, 0.17f, 0.09f, 0.2f, 0.03f, 1, 8, SightStyle::Post, MagazineStyle::Long, false, false, 0.2f},
    {"Frostbite", {0.88f, 0.93f, 0.97f}, {0.35f, 0.7f, 0.95f}, {0.5f, 0.6f, 0.7f}, {0.3f, 0.75f, 1.0f},
     0.5f, 0.16f, 0.09f, 0.24f, 0.03f, 1, 10, SightStyle::Ring, MagazineStyle::Box, true, false, 0.5f},
    {"Wasp", {0.38f, 0.16f, 0.52f}, {0.85f, 0.85f, 0.2f}, kGunmetal, {0.7f, 0.3f, 1.0f},
     0.48f, 0.16f, 0.09f, 0.28f, 0.028f, 1, 6, SightStyle::Orb, MagazineStyle::Long, true, true, 0.4f},
    {"Longshot", {0.18f, 0.27f, 0.19f}, {0.08f, 0.08f, 0.09f}, {0.12f, 0.13f, 0.13f}, {0.4f, 0.9f, 0.5f},
     0.56f, 0.15f, 0.09f, 0.62f, 0.027f, 1, 14, SightStyle::Scope, MagazineStyle::Box, true, true, 0.5f},
    {"Tempest", {0.3f, 0.36f, 0.46f}, {0.12f, 0.14f, 0.2f}, kGunmetal, kNoGlow,
     0.58f, 0.17f, 0.1f, 0.44f, 0.032f, 1, 12, SightStyle::Ring, MagazineStyle::Drum, true, false, 0.6f},
    {"Ironclad", {0.42f, 0.3f, 0.2f}, {0.5f, 0.52f, 0.55f}, kSteel, kNoGlow,
     0.6f, 0.18f, 0.1f, 0.5f, 0.036f, 1, 16, SightStyle::Scope, MagazineStyle::Long, true, true, 0.8f},
    {"Nova", {0.92f, 0.94f, 0.98f}, {0.15f, 0.85f, 0.95f}, {0.75f, 0.8f, 0.86f}, {0.1f, 0.95f, 1.0f},
     0.56f, 0.2f, 0.12f, 0.36f, 0.05f, 1, 14, SightStyle::Orb, MagazineStyle::Drum, false, true, 0.7f},
    {"Inferno", {0.1f, 0.09f, 0.09f}, {0.85f, 0.18f, 0.08f}, {0.3f, 0.3f, 0.32f}, {1.0f, 0.3f, 0.05f},
     0.6f, 0.21f, 0.13f, 0.5f, 0.032f, 3, 10, SightStyle::Orb, MagazineStyle::Drum, true, true, 0.6f},
}};

// The road race starts where the camera's follow window begins (its z bound of 26.33 lies behind
// the gun); the climb stands in the climbing spawner's column at x = -39.86. The physics types
// draw the gun larger than the showroom does, so that it reads at a glance in a wide view.
constexpr std::array<GunTuning, 4> kTunings = {{
    // SHOOT: the gun stands still and only turns; the camera looks past it along +x.
    {1, 0, 0.05f, 7, 0, true, {-1.4f, 1.25f, -0.75f}, {0, -90, 0}, {-2.6f, 0.95f, 0.6f}, 0, 0},
    // RACING 1: forward and over along -z; the camera watches from the side, a little behind and
    // below the gun. The gun is heavy enough that a steady rhythm of taps hops it along the road
    // instead of lifting it ever higher, and turns fast enough to come over within a short hop.
    {1.8f, 0.2f, 0.6f, 12.0f, 450, false, {0, 2.5f, 21.33f}, {0, 0, 0}, {6.0f, -0.2f, 3.5f}, 0, 0, 1.7f},
    // SURVIVAL: lifted straight up and nudged along z; the camera watches the y-z plane from -x.
    {1.6f, 0.3f, 0.8f, 5.0f, 0, false, {0, 3.0f, 0}, {0, 0, 0}, {-7.5f, 0.8f, 0}, 0, 0, 1.8f},
    // RACING 2: the muzzle points down and a little toward -z, so each kick climbs and spins the
    // gun about z; the camera looks along -z from z = 19.8.
    {1, 0.4f, 8, 52, 175, false, {-39.86f, 1.0f, 11.5f}, {70, 0, 0}, {0, 1.5f, 8.3f}, 11.0f, 12.0f, 1.5f},
}};

struct PartSpec {
    const char* name;
    PrimitiveShape shape;
    Vector3 size;
    Vector3 position;
    Vector3 euler;
    Vector3 color;
    Vector3 emission;
    float metallic;
};

void AddPart(Scene& scene, GameObject& model, const PartSpec& p) {
    GameObject& part = scene.CreateObject(p.name, &model);
    part.layer = model.layer;
    part.transform().SetLocalPosition(p.position);
    part.transform().SetLocalEulerAngles(p.euler);
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.shape = p.shape;
    renderer.size = p.size;
    renderer.material.color = p.color;
    renderer.material.emission = p.emission;
    renderer.material.metallic = p.metallic;
    renderer.material.smoothness = 0.35f + 0.4f * p.metallic;
}

// Cylinders and capsules stand along their local y; this lays them along z.
constexpr Vector3 kAlongZ{90, 0, 0};
// ... and along x.
constexpr Vector3 kAlongX{0, 0, 90};

float BarrelHeight(const SkinLook& s) { return s.bodyHeight * 0.18f; }

}  // namespace

const SkinLook& Skin(int skinIndex) { return kSkins.at(skinIndex); }

const GunTuning& Tuning(int typeGame) { return kTunings.at(typeGame); }

std::string GunTemplateName(int typeGame, int skinIndex) {
    return "Gameplay" + std::to_string(typeGame + 1) + "Player" + std::to_string(skinIndex + 1);
}

Vector3 MuzzlePoint(int skinIndex) {
    const SkinLook& s = Skin(skinIndex);
    return {0, BarrelHeight(s), s.bodyLength / 2 + s.barrelLength};
}

GameObject& BuildGunModel(Scene& scene, GameObject& parent, int skinIndex) {
    const SkinLook& s = Skin(skinIndex);
    GameObject& model = scene.CreateObject("Model", &parent);
    model.layer = parent.layer;
    const float L = s.bodyLength, H = s.bodyHeight, W = s.bodyWidth, r = s.barrelRadius;
    const float barrelY = BarrelHeight(s);

    AddPart(scene, model, {"Body", PrimitiveShape::Box, {W, H, L}, {0, 0, 0}, {}, s.bodyColor, {}, s.metallic});
    AddPart(scene, model, {"Slide", PrimitiveShape::Box, {W * 0.8f, H * 0.25f, L * 0.96f}, {0, H * 0.56f, L * 0.02f}, {},
                           s.trimColor, {}, s.metallic});
    for (int i = 0; i < s.barrels; ++i) {
        float x = (i - (s.barrels - 1) * 0.5f) * (2 * r + 0.012f);
        AddPart(scene, model, {"Barrel", PrimitiveShape::Cylinder, {2 * r, s.barrelLength, 2 * r},
                               {x, barrelY, L / 2 + s.barrelLength / 2}, kAlongZ, s.barrelColor, {}, 0.9f});
    }
    if (s.muzzleBrake)
        AddPart(scene, model, {"MuzzleBrake", PrimitiveShape::Cylinder, {2.6f * r * s.barrels, 0.07f, 2.6f * r},
                               {0, barrelY, L / 2 + s.barrelLength - 0.035f}, kAlongZ, s.trimColor, s.glow * 0.3f,
                               0.8f});
    AddPart(scene, model, {"Grip", PrimitiveShape::Box, {W * 0.85f, H * 1.7f, L * 0.26f},
                           {0, -H * 1.2f, -L * 0.28f}, {s.gripTilt, 0, 0}, s.bodyColor * 0.8f, {}, s.metallic * 0.5f});
    AddPart(scene, model, {"TriggerGuard", PrimitiveShape::Capsule, {0.025f, L * 0.24f, 0.025f},
                           {0, -H * 0.72f, -L * 0.06f}, kAlongZ, s.trimColor, {}, 0.6f});

    switch (s.sight) {
        case SightStyle::Post:
            AddPart(scene, model, {"Sight", PrimitiveShape::Box, {0.035f, 0.055f, 0.035f}, {0, H * 0.7f + 0.02f, L * 0.44f},
                                   {}, s.trimColor, s.glow, 0.5f});
            break;
        case SightStyle::Scope:
            AddPart(scene, model, {"Sight", PrimitiveShape::Cylinder, {0.085f, L * 0.72f, 0.085f},
                                   {0, H * 0.7f + 0.07f, L * 0.05f}, kAlongZ, s.trimColor, {}, 0.7f});
            AddPart(scene, model, {"Lens", PrimitiveShape::Sphere, {0.07f, 0.07f, 0.03f},
                                   {0, H * 0.7f + 0.07f, L * 0.41f}, {}, {0.1f, 0.2f, 0.25f}, s.glow, 1.0f});
            break;
        case SightStyle::Ring:
            AddPart(scene, model, {"Sight", PrimitiveShape::Cylinder, {0.11f, 0.018f, 0.11f},
                                   {0, H * 0.7f + 0.06f, L * 0.3f}, kAlongZ, s.trimColor, s.glow, 0.6f});
            AddPart(scene, model, {"SightPost", PrimitiveShape::Box, {0.02f, 0.05f, 0.02f}, {0, H * 0.7f + 0.02f, L * 0.3f},
                                   {}, s.trimColor, {}, 0.6f});
            break;
        case SightStyle::Orb:
            AddPart(scene, model, {"Sight", PrimitiveShape::Sphere, {0.075f, 0.075f, 0.075f},
                                   {0, H * 0.7f + 0.04f, L * 0.2f}, {}, s.trimColor, s.glow, 0.3f});
            break;
    }

    switch (s.magazine) {
        case MagazineStyle::None: break;
        case MagazineStyle::Box:
            AddPart(scene, model, {"Magazine", PrimitiveShape::Box, {W * 0.7f, H * 1.2f, L * 0.2f},
                                   {0, -H * 1.0f, L * 0.14f}, {8, 0, 0}, s.trimColor, s.glow * 0.4f, 0.4f});
            break;
        case MagazineStyle::Long:
            AddPart(scene, model, {"Magazine", PrimitiveShape::Box, {W * 0.65f, H * 2.3f, L * 0.16f},
                                   {0, -H * 1.5f, L * 0.16f}, {14, 0, 0}, s.trimColor, s.glow * 0.4f, 0.4f});
            break;
        case MagazineStyle::Drum:
            AddPart(scene, model, {"Magazine", PrimitiveShape::Cylinder, {H * 1.7f, W * 1.15f, H * 1.7f},
                                   {0, -H * 1.15f, L * 0.14f}, kAlongX, s.trimColor, s.glow * 0.5f, 0.6f});
            break;
        case MagazineStyle::Cylinder:
            AddPart(scene, model, {"Magazine", PrimitiveShape::Cylinder, {H * 1.25f, L * 0.34f, H * 1.25f},
                                   {0, H * 0.05f, L * 0.22f}, kAlongZ, s.trimColor, {}, 0.9f});
            break;
    }

    if (s.stock)
        AddPart(scene, model, {"Stock", PrimitiveShape::Box, {W * 0.8f, H * 1.15f, L * 0.5f}, {0, -H * 0.25f, -L * 0.72f},
                               {-6, 0, 0}, s.trimColor, {}, s.metallic * 0.4f});
    return model;
}

}  // namespace vh
