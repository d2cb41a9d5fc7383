/*
 * Holds the look of the gun skins and the physics and camera settings of the game types in
 * constant tables, and builds a gun's visible model out of primitive shapes. BuildGunModel reads
 * one skin row, makes a model object under the given parent and hangs the pieces on it through
 * AddPart, placed relative to the body's size so that one recipe serves all rows. MuzzlePoint
 * works out the barrel's far end from the same row, so the two must change together. The tables
 * are looked up by zero-based index, and nothing here keeps state between calls.
 */
#include "content/SkinTable.h"

#include <array>

#include "engine/core/GameObject.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"

namespace vh {

namespace {

constexpr Vector3 kGunmetal{0.16f, 0.17f, 0.19f};
constexpr Vector3 kSteel{0.55f, 0.57f, 0.6f};
// Black emission leaves a piece unlit. Shares of it, such as the 0.3 used for the muzzle brake,
// stay zero, so the builder needs no separate case for skins without a glow.
constexpr Vector3 kNoGlow{0, 0, 0};

// Tiers: 1-4 pistols (single shot), 5-7 short guns (spread of three), 8-10 machine pistols
// (burst of 2), 11-13 rifles (burst of 4), 14-15 heavy and exotic guns (burst of 6).
constexpr std::array<SkinLook, kSkinCount> kSkins = {{
    {.name = "Sparrow", .bodyColor = {0.12f, 0.12f, 0.13f}, .trimColor = {0.42f, 0.44f, 0.47f},
     .barrelColor = kGunmetal, .glow = kNoGlow,
     .bodyLength = 0.42f, .bodyHeight = 0.15f, .bodyWidth = 0.08f,
     .barrelLength = 0.22f, .barrelRadius = 0.032f, .barrels = 1, .gripTilt = 12, .sight = SightStyle::Post,
     .magazine = MagazineStyle::None, .stock = false, .muzzleBrake = false, .metallic = 0.5f},
    {.name = "Viper", .bodyColor = {0.13f, 0.36f, 0.2f}, .trimColor = {0.08f, 0.09f, 0.08f},
     .barrelColor = kGunmetal, .glow = {0.2f, 0.9f, 0.3f},
     .bodyLength = 0.5f, .bodyHeight = 0.14f, .bodyWidth = 0.08f,
     .barrelLength = 0.26f, .barrelRadius = 0.03f, .barrels = 1, .gripTilt = 16, .sight = SightStyle::Orb,
     .magazine = MagazineStyle::None, .stock = false, .muzzleBrake = false, .metallic = 0.3f},
    {.name = "Brass Duke", .bodyColor = {0.74f, 0.56f, 0.2f}, .trimColor = {0.35f, 0.2f, 0.1f},
     .barrelColor = {0.62f, 0.46f, 0.18f}, .glow = kNoGlow,
     .bodyLength = 0.44f, .bodyHeight = 0.16f, .bodyWidth = 0.09f,
     .barrelLength = 0.34f, .barrelRadius = 0.034f, .barrels = 1, .gripTilt = 20, .sight = SightStyle::Post,
     .magazine = MagazineStyle::None, .stock = false, .muzzleBrake = false, .metallic = 0.9f},
    {.name = "Ember", .bodyColor = {0.72f, 0.12f, 0.1f}, .trimColor = {0.15f, 0.1f, 0.1f},
     .barrelColor = {0.2f, 0.18f, 0.18f}, .glow = {1.0f, 0.45f, 0.05f},
     .bodyLength = 0.46f, .bodyHeight = 0.17f, .bodyWidth = 0.09f,
     .barrelLength = 0.24f, .barrelRadius = 0.038f, .barrels = 1, .gripTilt = 14, .sight = SightStyle::Orb,
     .magazine = MagazineStyle::Box, .stock = false, .muzzleBrake = true, .metallic = 0.4f},
    {.name = "Tumbler", .bodyColor = {0.43f, 0.25f, 0.12f}, .trimColor = {0.3f, 0.18f, 0.09f},
     .barrelColor = kSteel, .glow = kNoGlow,
     .bodyLength = 0.4f, .bodyHeight = 0.17f, .bodyWidth = 0.12f,
     .barrelLength = 0.4f, .barrelRadius = 0.04f, .barrels = 2, .gripTilt = 18, .sight = SightStyle::Post,
     .magazine = MagazineStyle::None, .stock = true, .muzzleBrake = false, .metallic = 0.6f},
    {.name = "Rook", .bodyColor = {0.68f, 0.7f, 0.74f}, .trimColor = {0.2f, 0.12f, 0.08f},
     .barrelColor = {0.6f, 0.62f, 0.66f}, .glow = kNoGlow,
     .bodyLength = 0.38f, .bodyHeight = 0.16f, .bodyWidth = 0.09f,
     .barrelLength = 0.36f, .barrelRadius = 0.036f, .barrels = 1, .gripTilt = 24, .sight = SightStyle::Post,
     .magazine = MagazineStyle::Cylinder, .stock = false, .muzzleBrake = false, .metallic = 1.0f},
    {.name = "Mule", .bodyColor = {0.3f, 0.34f, 0.18f}, .trimColor = {0.14f, 0.15f, 0.1f},
     .barrelColor = kGunmetal, .glow = kNoGlow,
     .bodyLength = 0.5f, .bodyHeight = 0.19f, .bodyWidth = 0.11f,
     .barrelLength = 0.46f, .barrelRadius = 0.055f, .barrels = 1, .gripTilt = 10, .sight = SightStyle::Ring,
     .magazine = MagazineStyle::None, .stock = true, .muzzleBrake = true, .metallic = 0.3f},
    {.name = "Hornet", .bodyColor = {0.95f, 0.75f, 0.1f}, .trimColor = {0.1f, 0.1f, 0.1f},
     .barrelColor = {0.12f, 0.12f, 0.12f}, .glow = kNoGlow,
     .bodyLength = 0.46f, .bodyHeight = 0.17f, .bodyWidth = 0.09f,
     .barrelLength = 0.2f, .barrelRadius = 0.03f, .barrels = 1, .gripTilt = 8, .sight = SightStyle::Post,
     .magazine = MagazineStyle::Long, .stock = false, .muzzleBrake = false, .metallic = 0.2f},
    {.name = "Frostbite", .bodyColor = {0.88f, 0.93f, 0.97f}, .trimColor = {0.35f, 0.7f, 0.95f},
     .barrelColor = {0.5f, 0.6f, 0.7f}, .glow = {0.3f, 0.75f, 1.0f},
     .bodyLength = 0.5f, .bodyHeight = 0.16f, .bodyWidth = 0.09f,
     .barrelLength = 0.24f, .barrelRadius = 0.03f, .barrels = 1, .gripTilt = 10, .sight = SightStyle::Ring,
     .magazine = MagazineStyle::Box, .stock = true, .muzzleBrake = false, .metallic = 0.5f},
    {.name = "Wasp", .bodyColor = {0.38f, 0.16f, 0.52f}, .trimColor = {0.85f, 0.85f, 0.2f},
     .barrelColor = kGunmetal, .glow = {0.7f, 0.3f, 1.0f},
     .bodyLength = 0.48f, .bodyHeight = 0.16f, .bodyWidth = 0.09f,
     .barrelLength = 0.28f, .barrelRadius = 0.028f, .barrels = 1, .gripTilt = 6, .sight = SightStyle::Orb,
     .magazine = MagazineStyle::Long, .stock = true, .muzzleBrake = true, .metallic = 0.4f},
    {.name = "Longshot", .bodyColor = {0.18f, 0.27f, 0.19f}, .trimColor = {0.08f, 0.08f, 0.09f},
     .barrelColor = {0.12f, 0.13f, 0.13f}, .glow = {0.4f, 0.9f, 0.5f},
     .bodyLength = 0.56f, .bodyHeight = 0.15f, .bodyWidth = 0.09f,
     .barrelLength = 0.62f, .barrelRadius = 0.027f, .barrels = 1, .gripTilt = 14, .sight = SightStyle::Scope,
     .magazine = MagazineStyle::Box, .stock = true, .muzzleBrake = true, .metallic = 0.5f},
    {.name = "Tempest", .bodyColor = {0.3f, 0.36f, 0.46f}, .trimColor = {0.12f, 0.14f, 0.2f},
     .barrelColor = kGunmetal, .glow = kNoGlow,
     .bodyLength = 0.58f, .bodyHeight = 0.17f, .bodyWidth = 0.1f,
     .barrelLength = 0.44f, .barrelRadius = 0.032f, .barrels = 1, .gripTilt = 12, .sight = SightStyle::Ring,
     .magazine = MagazineStyle::Drum, .stock = true, .muzzleBrake = false, .metallic = 0.6f},
    {.name = "Ironclad", .bodyColor = {0.42f, 0.3f, 0.2f}, .trimColor = {0.5f, 0.52f, 0.55f},
     .barrelColor = kSteel, .glow = kNoGlow,
     .bodyLength = 0.6f, .bodyHeight = 0.18f, .bodyWidth = 0.1f,
     .barrelLength = 0.5f, .barrelRadius = 0.036f, .barrels = 1, .gripTilt = 16, .sight = SightStyle::Scope,
     .magazine = MagazineStyle::Long, .stock = true, .muzzleBrake = true, .metallic = 0.8f},
    {.name = "Nova", .bodyColor = {0.92f, 0.94f, 0.98f}, .trimColor = {0.15f, 0.85f, 0.95f},
     .barrelColor = {0.75f, 0.8f, 0.86f}, .glow = {0.1f, 0.95f, 1.0f},
     .bodyLength = 0.56f, .bodyHeight = 0.2f, .bodyWidth = 0.12f,
     .barrelLength = 0.36f, .barrelRadius = 0.05f, .barrels = 1, .gripTilt = 14, .sight = SightStyle::Orb,
     .magazine = MagazineStyle::Drum, .stock = false, .muzzleBrake = true, .metallic = 0.7f},
    {.name = "Inferno", .bodyColor = {0.1f, 0.09f, 0.09f}, .trimColor = {0.85f, 0.18f, 0.08f},
     .barrelColor = {0.3f, 0.3f, 0.32f}, .glow = {1.0f, 0.3f, 0.05f},
     .bodyLength = 0.6f, .bodyHeight = 0.21f, .bodyWidth = 0.13f,
     .barrelLength = 0.5f, .barrelRadius = 0.032f, .barrels = 3, .gripTilt = 10, .sight = SightStyle::Orb,
     .magazine = MagazineStyle::Drum, .stock = true, .muzzleBrake = true, .metallic = 0.6f},
}};

// The road race starts where the camera's follow window begins (its z bound of 26.33 lies behind
// the gun); the climb stands in the climbing spawner's column at x = -39.86. The road race and
// the survival arena draw the gun larger than the showroom does, so that it reads at a glance in
// their wide views.
constexpr std::array<GunTuning, 4> kTunings = {{
    // SHOOT: the gun stands still and only turns; the camera looks past it along +x.
    {.mass = 1, .drag = 0, .angularDrag = 0.05f, .maxAngularVelocity = 7, .force = 0, .kinematic = true,
     .startPosition = {-1.4f, 1.25f, -0.75f}, .startRotation = {0, -90, 0}, .cameraOffset = {-2.6f, 0.95f, 0.6f}},
    // RACING 1: forward and over along -z; the camera watches from the side, a little behind and
    // below the gun. The gun is heavy enough that a steady rhythm of taps hops it along the road
    // instead of lifting it ever higher, and turns fast enough to come over within a short hop.
    {.mass = 1.8f, .drag = 0.2f, .angularDrag = 0.6f, .maxAngularVelocity = 12.0f, .force = 450, .kinematic = false,
     .startPosition = {0, 2.5f, 21.33f}, .startRotation = {0, 0, 0}, .cameraOffset = {6.0f, -0.2f, 3.5f},
     .scale = 1.7f},
    // SURVIVAL: lifted straight up and nudged along z; the camera watches the y-z plane from -x.
    {.mass = 1.6f, .drag = 0.3f, .angularDrag = 0.8f, .maxAngularVelocity = 5.0f, .force = 0, .kinematic = false,
     .startPosition = {0, 3.0f, 0}, .startRotation = {0, 0, 0}, .cameraOffset = {-7.5f, 0.8f, 0}, .scale = 2.0f},
    // RACING 2: the muzzle points down and a little toward -z, so each kick climbs and spins the
    // gun about z; the camera looks along -z from z = 19.8.
    {.mass = 1, .drag = 0.4f, .angularDrag = 8, .maxAngularVelocity = 52, .force = 175, .kinematic = false,
     .startPosition = {-39.86f, 1.0f, 11.5f}, .startRotation = {70, 0, 0}, .cameraOffset = {0, 1.5f, 8.3f},
     .leftZ = 11.0f, .rightZ = 12.0f},
}};

// One visible piece of a gun model, placed in the model frame.
struct PartSpec {
    // The calls below use designated initializers, which must follow the order of these fields;
    // moving a field means reordering every call that names it.
    const char* name;
    PrimitiveShape shape;
    // Full extents along the part's own axes, before euler turns it. For a cylinder y is the
    // length and x and z the diameters: the Sparrow's barrel, radius 0.032 and length 0.22, is
    // {0.064, 0.22, 0.064}.
    Vector3 size;
    // The part's centre, measured from the centre of the gun's body, with +z running toward the
    // muzzle.
    Vector3 position;
    Vector3 euler{};  // degrees
    Vector3 color;
    Vector3 emission{};
    float metallic = 0;
};

// The piece is a child of the model and takes local position and angles, so it follows when the
// model or its parent is moved or turned.
void AddPart(Scene& scene, GameObject& model, const PartSpec& p) {
    GameObject& part = scene.CreateObject(p.name, &model);
    // Copied once, at creation: the model needs its final layer before its first part is added.
    part.layer = model.layer;
    part.transform().SetLocalPosition(p.position);
    part.transform().SetLocalEulerAngles(p.euler);
    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.shape = p.shape;
    renderer.size = p.size;
    renderer.material.color = p.color;
    renderer.material.emission = p.emission;
    renderer.material.metallic = p.metallic;
    // Smoothness rises with metallic, from 0.35 at 0 to 0.75 at 1. The Sparrow's body, with
    // metallic 0.5, gets 0.55.
    renderer.material.smoothness = 0.35f + 0.4f * p.metallic;
}

// Cylinders and capsules stand along their local y; this lays them along z.
constexpr Vector3 kAlongZ{90, 0, 0};
// ... and along x.
constexpr Vector3 kAlongX{0, 0, 90};

// Height of the barrel's axis above the body's centre. The model and MuzzlePoint both take it from
// here, which keeps the point on the axis of the drawn barrel. For the Sparrow it is 0.15 * 0.18 =
// 0.027.
float BarrelHeight(const SkinLook& s) { return s.bodyHeight * 0.18f; }

}  // namespace

// The index counts from 0 while the tiers above the table count from 1: 0 is the Sparrow, 14 the
// Inferno. An index outside the table, a negative one included, makes at() throw
// std::out_of_range. The reference is to constant data and stays valid for the whole run.
const SkinLook& Skin(int skinIndex) { return kSkins.at(skinIndex); }

// The index follows the table's row order: 0 shooting, 1 the road race, 2 survival, 3 the climb.
// The second race thus comes after survival, not beside the first. Out of range throws, as in
// Skin.
const GunTuning& Tuning(int typeGame) { return kTunings.at(typeGame); }

// Both indices count from 0 and both numbers in the name from 1: game type 0 with skin 0 gives
// "Gameplay1Player1", type 3 with skin 14 gives "Gameplay4Player15". Code that registers or looks
// up a gun under this name depends on the exact spelling.
std::string GunTemplateName(int typeGame, int skinIndex) {
    return "Gameplay" + std::to_string(typeGame + 1) + "Player" + std::to_string(skinIndex + 1);
}

// The point lies in the model's own frame, without the scale from GunTuning. The Sparrow gives {0,
// 0.027, 0.42 / 2 + 0.22 = 0.43}, the front end of the barrel that BuildGunModel places. With two
// barrels, x = 0 falls midway between them.
Vector3 MuzzlePoint(int skinIndex) {
    const SkinLook& s = Skin(skinIndex);
    return {0, BarrelHeight(s), s.bodyLength / 2 + s.barrelLength};
}

// Adds only visible pieces, each with a renderer; no body or collider is made here. Calling it
// twice on one parent gives two models, since an earlier one is not looked for.
GameObject& BuildGunModel(Scene& scene, GameObject& parent, int skinIndex) {
    const SkinLook& s = Skin(skinIndex);
    GameObject& model = scene.CreateObject("Model", &parent);
    // Set before the first AddPart, which copies the layer on to each piece. A later change of the
    // parent's layer does not reach the model by itself.
    model.layer = parent.layer;
    const float L = s.bodyLength, H = s.bodyHeight, W = s.bodyWidth, r = s.barrelRadius;
    const float barrelY = BarrelHeight(s);

    // Centred on the model's origin, the body fills -L/2 to L/2 along z and -H/2 to H/2 in height.
    // The offsets of the other pieces are chosen against these faces.
    AddPart(scene, model, {.name = "Body", .shape = PrimitiveShape::Box, .size = {W, H, L}, .position = {0, 0, 0},
                           .color = s.bodyColor, .metallic = s.metallic});
    // Spans 0.435 H to 0.685 H in height, so its underside is sunk into the body, whose top is at
    // 0.5 H. Its front is flush with the body's at L/2, and the sights below are placed from just
    // above its top.
    AddPart(scene, model, {.name = "Slide", .shape = PrimitiveShape::Box, .size = {W * 0.8f, H * 0.25f, L * 0.96f},
                           .position = {0, H * 0.56f, L * 0.02f}, .color = s.trimColor, .metallic = s.metallic});
    for (int i = 0; i < s.barrels; ++i) {
        // Spreads the barrels evenly about x = 0 with a gap of 0.012 between neighbours. The
        // Tumbler's two of radius 0.04 stand at -0.046 and 0.046, the Inferno's three of radius
        // 0.032 at -0.076, 0 and 0.076; a single barrel gets 0.
        float x = (i - (s.barrels - 1) * 0.5f) * (2 * r + 0.012f);
        // The centre is half a barrel's length ahead of the body's front face, so the barrel
        // starts at that face and ends at MuzzlePoint's z.
        AddPart(scene, model, {.name = "Barrel", .shape = PrimitiveShape::Cylinder,
                               .size = {2 * r, s.barrelLength, 2 * r},
                               .position = {x, barrelY, L / 2 + s.barrelLength / 2}, .euler = kAlongZ,
                               .color = s.barrelColor, .metallic = 0.9f});
    }
    // One sleeve covers all the barrels, widened in x by their number: for the Inferno 2.6 * 0.032
    // * 3 = 0.25, against 0.216 across its three barrels. Its centre lies half its 0.07 length
    // behind the barrel's end, so its front is flush with the muzzle and MuzzlePoint needs no
    // correction for it.
    if (s.muzzleBrake)
        AddPart(scene, model, {.name = "MuzzleBrake", .shape = PrimitiveShape::Cylinder,
                               .size = {2.6f * r * s.barrels, 0.07f, 2.6f * r},
                               .position = {0, barrelY, L / 2 + s.barrelLength - 0.035f}, .euler = kAlongZ,
                               .color = s.trimColor, .emission = s.glow * 0.3f, .metallic = 0.8f});
    // Before the tilt the grip reaches from -0.35 H down to -2.05 H. Its top is inside the body,
    // whose underside is at -0.5 H, so that tilting opens no gap.
    AddPart(scene, model, {.name = "Grip", .shape = PrimitiveShape::Box, .size = {W * 0.85f, H * 1.7f, L * 0.26f},
                           .position = {0, -H * 1.2f, -L * 0.28f}, .euler = {s.gripTilt, 0, 0},
                           .color = s.bodyColor * 0.8f, .metallic = s.metallic * 0.5f});
    AddPart(scene, model, {.name = "TriggerGuard", .shape = PrimitiveShape::Capsule,
                           .size = {0.025f, L * 0.24f, 0.025f}, .position = {0, -H * 0.72f, -L * 0.06f},
                           .euler = kAlongZ, .color = s.trimColor, .metallic = 0.6f});

    // Neither this switch nor the magazine's has a default case: a style added to the enum but not
    // here builds a gun without that piece.
    switch (s.sight) {
        case SightStyle::Post:
            // The foot goes slightly below the slide's top, so the post does not float above it.
            AddPart(scene, model, {.name = "Sight", .shape = PrimitiveShape::Box, .size = {0.035f, 0.055f, 0.035f},
                                   .position = {0, H * 0.7f + 0.02f, L * 0.44f}, .color = s.trimColor,
                                   .emission = s.glow, .metallic = 0.5f});
            break;
        case SightStyle::Scope:
            AddPart(scene, model, {.name = "Sight", .shape = PrimitiveShape::Cylinder,
                                   .size = {0.085f, L * 0.72f, 0.085f}, .position = {0, H * 0.7f + 0.07f, L * 0.05f},
                                   .euler = kAlongZ, .color = s.trimColor, .metallic = 0.7f});
            // The tube is 0.72 L long around 0.05 L, which puts its front end at 0.41 L, where the
            // lens is centred. The lens alone carries the glow on this sight.
            AddPart(scene, model, {.name = "Lens", .shape = PrimitiveShape::Sphere, .size = {0.07f, 0.07f, 0.03f},
                                   .position = {0, H * 0.7f + 0.07f, L * 0.41f}, .color = {0.1f, 0.2f, 0.25f},
                                   .emission = s.glow, .metallic = 1.0f});
            break;
        case SightStyle::Ring:
            // Only 0.018 thick along z, so it reads as an upright disc facing down the barrel.
            AddPart(scene, model, {.name = "Sight", .shape = PrimitiveShape::Cylinder, .size = {0.11f, 0.018f, 0.11f},
                                   .position = {0, H * 0.7f + 0.06f, L * 0.3f}, .euler = kAlongZ, .color = s.trimColor,
                                   .emission = s.glow, .metallic = 0.6f});
            // Bridges the space between the slide and the disc, overlapping both.
            AddPart(scene, model, {.name = "SightPost", .shape = PrimitiveShape::Box, .size = {0.02f, 0.05f, 0.02f},
                                   .position = {0, H * 0.7f + 0.02f, L * 0.3f}, .color = s.trimColor,
                                   .metallic = 0.6f});
            break;
        case SightStyle::Orb:
            AddPart(scene, model, {.name = "Sight", .shape = PrimitiveShape::Sphere, .size = {0.075f, 0.075f, 0.075f},
                                   .position = {0, H * 0.7f + 0.04f, L * 0.2f}, .color = s.trimColor,
                                   .emission = s.glow, .metallic = 0.3f});
            break;
    }

    switch (s.magazine) {
        case MagazineStyle::None: break;
        case MagazineStyle::Box:
            // The box and the long magazine both start inside the body, at -0.4 H and -0.35 H
            // before their tilt, and hang down to about -1.6 H and -2.65 H.
            AddPart(scene, model, {.name = "Magazine", .shape = PrimitiveShape::Box,
                                   .size = {W * 0.7f, H * 1.2f, L * 0.2f}, .position = {0, -H * 1.0f, L * 0.14f},
                                   .euler = {8, 0, 0}, .color = s.trimColor, .emission = s.glow * 0.4f,
                                   .metallic = 0.4f});
            break;
        case MagazineStyle::Long:
            AddPart(scene, model, {.name = "Magazine", .shape = PrimitiveShape::Box,
                                   .size = {W * 0.65f, H * 2.3f, L * 0.16f}, .position = {0, -H * 1.5f, L * 0.16f},
                                   .euler = {14, 0, 0}, .color = s.trimColor, .emission = s.glow * 0.4f,
                                   .metallic = 0.4f});
            break;
        case MagazineStyle::Drum:
            // Laid across the gun, so here the cylinder's length is the drum's width: 1.15 W, a
            // little more than the body, which lets its flat ends show at both sides.
            AddPart(scene, model, {.name = "Magazine", .shape = PrimitiveShape::Cylinder,
                                   .size = {H * 1.7f, W * 1.15f, H * 1.7f}, .position = {0, -H * 1.15f, L * 0.14f},
                                   .euler = kAlongX, .color = s.trimColor, .emission = s.glow * 0.5f,
                                   .metallic = 0.6f});
            break;
        case MagazineStyle::Cylinder:
            // Sits within the body rather than under it, and shows because its diameter of 1.25 H
            // is greater than the body's height and, on the Rook, its width: 0.2 against 0.16 and
            // 0.09.
            AddPart(scene, model, {.name = "Magazine", .shape = PrimitiveShape::Cylinder,
                                   .size = {H * 1.25f, L * 0.34f, H * 1.25f}, .position = {0, H * 0.05f, L * 0.22f},
                                   .euler = kAlongZ, .color = s.trimColor, .metallic = 0.9f});
            break;
    }

    // Before its tilt the stock runs from -0.97 L to -0.47 L, overlapping the body's rear face at
    // -0.5 L so that the two stay joined.
    if (s.stock)
        AddPart(scene, model, {.name = "Stock", .shape = PrimitiveShape::Box, .size = {W * 0.8f, H * 1.15f, L * 0.5f},
                               .position = {0, -H * 0.25f, -L * 0.72f}, .euler = {-6, 0, 0}, .color = s.trimColor,
                               .metallic = s.metallic * 0.4f});
    return model;
}

}  // namespace vh
