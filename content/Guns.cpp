// The gun templates of every skin and game type ("Gameplay1Player1" .. "Gameplay4Player15"),
// built from the skin table, and the gun's two effects: the muzzle flash "vfx_spr" and the
// explosion "vfx_explosion".
#include "content/OnlineTemplates.h"
#include "content/Content.h"
#include "content/SkinTable.h"
#include "engine/core/Animator.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/GameType.h"
#include "game/gun/AnimationGun.h"
#include "game/gun/Player.h"
#include "game/world/AutoDestroy.h"

namespace vh {

namespace {

// The layer of the guns; their spot lights light only it.
constexpr int kGunLayer = 9;
constexpr float kMuzzleFlashSeconds = 0.08f;
constexpr float kExplosionSeconds = 0.45f;

// The bullet travels along its own +y: this turns +y onto the barrel's +z.
constexpr Vector3 kBulletAlongBarrel{90, 0, 0};

GameObject& Child(Scene& scene, GameObject& parent, const char* name, Vector3 position = {},
                  Quaternion rotation = Quaternion::Identity()) {
    GameObject& child = scene.CreateObject(name, &parent);
    child.layer = parent.layer;
    child.transform().SetLocalPosition(position);
    child.transform().SetLocalRotation(rotation);
    return child;
}

RectTransform& Rect(GameObject& object, Vector2 anchor, Vector2 position, Vector2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Text& Label(Scene& scene, GameObject& parent, const char* name, std::string value, Vector2 anchor, Vector2 position,
            Vector2 size, int fontSize) {
    GameObject& object = scene.CreateObject(name, &parent);
    object.layer = Layers::UI;
    Rect(object, anchor, position, size);
    auto& text = object.AddComponent<Text>();
    text.text = std::move(value);
    text.fontSize = fontSize;
    text.bold = true;
    return text;
}

// The colliders, two levels below the root: the receiver with its grip, and the barrel.
void AddColliders(Scene& scene, GameObject& root, const SkinLook& look, Quaternion modelTurn, bool ignoreRaycast) {
    GameObject& colliders = Child(scene, root, "Colliders", {}, modelTurn);
    const float L = look.bodyLength, H = look.bodyHeight, W = look.bodyWidth;
    float rear = look.stock ? L * 0.97f : L * 0.5f;
    auto box = [&](const char* name, Vector3 center, Vector3 size) {
        GameObject& part = Child(scene, colliders, name);
        part.tag = "Player";
        if (ignoreRaycast) part.layer = Layers::IgnoreRaycast;
        auto& collider = part.AddComponent<BoxCollider>();
        collider.center = center;
        collider.size = size;
    };
    box("Body", {0, -H * 0.55f, (L * 0.5f - rear) / 2}, {W, H * 2.4f, L * 0.5f + rear});
    float barrelWidth = (2 * look.barrelRadius + 0.012f) * look.barrels;
    box("Barrel", {0, H * 0.18f, L / 2 + look.barrelLength / 2},
        {barrelWidth, 2.4f * look.barrelRadius, look.barrelLength});
}

// Two spot lights that travel with the gun and light only its layer.
void AddSpotLights(Scene& scene, GameObject& root, const SkinLook& look) {
    GameObject& parent = Child(scene, root, "ParentSpotLight");
    struct Spot {
        const char* name;
        Vector3 position;
        Vector3 euler;
    };
    for (const Spot& s : {Spot{"SpotLightTop", {0, 1.2f, -0.3f}, {75, 0, 0}}, Spot{"SpotLightSide", {1.1f, 0.3f, 0.2f}, {10, -90, 0}}}) {
        GameObject& o = Child(scene, parent, s.name, s.position, Quaternion::Euler(s.euler));
        auto& light = o.AddComponent<Light>();
        light.type = Light::Type::Spot;
        light.color = Vector3{1, 1, 1} * 0.8f + look.glow * 0.2f;
        light.intensity = 1.4f;
        light.range = 4;
        light.spotAngle = 55;
        light.cullingMask = 1 << kGunLayer;
    }
}

// The gun's own labels: the name above it (online), the out marker, the hit points of the
// survival game (at the top left of the screen) and the you/opponent markers.
void AddGunCanvas(Scene& scene, GameObject& root) {
    GameObject& canvasObject = scene.CreateObject("Canvas", &root);
    canvasObject.layer = Layers::UI;
    // Below every canvas of the scene, the online match display (-1) and its end panel included.
    canvasObject.AddComponent<Canvas>().sortingOrder = -2;
    canvasObject.AddComponent<RectTransform>();
    // The name, the out marker and the you/opponent markers stand above the gun on the screen.
    auto aboveGun = [](Text& label) -> GameObject& {
        label.GetComponent<RectTransform>()->followsWorldObject = true;
        return label.gameObject();
    };
    aboveGun(Label(scene, canvasObject, "NamePlayer", "", {0.5f, 0.5f}, {0, 90}, {320, 40}, 26));
    aboveGun(Label(scene, canvasObject, "Death", "OUT", {0.5f, 0.5f}, {0, 130}, {200, 44}, 30)).SetActive(false);

    GameObject& heart = scene.CreateObject("Heart", &canvasObject);
    heart.layer = Layers::UI;
    Rect(heart, {0, 1}, {70, -150}, {64, 64});
    auto& heartImage = heart.AddComponent<Image>();
    heartImage.sprite = "round";
    heartImage.color = {0.9f, 0.2f, 0.28f, 1};
    heartImage.raycastTarget = false;
    Label(scene, heart, "HPText", "", {1, 0.5f}, {60, 0}, {90, 56}, 40).alignment = Text::Align::Left;

    aboveGun(Label(scene, canvasObject, "You", "YOU", {0.5f, 0.5f}, {0, 130}, {160, 40}, 26)).SetActive(false);
    aboveGun(Label(scene, canvasObject, "Opponent", "RIVAL", {0.5f, 0.5f}, {0, 130}, {160, 40}, 26)).SetActive(false);
}

GameObject& BuildGun(Scene& scene, int typeGame, int skinIndex) {
    const SkinLook& look = Skin(skinIndex);
    const GunTuning& tuning = Tuning(typeGame);
    GameObject& root = scene.CreateObject(GunTemplateName(typeGame, skinIndex));
    root.tag = "Player";
    root.layer = kGunLayer;
    root.transform().SetPosition(tuning.startPosition);
    root.transform().SetEulerAngles(tuning.startRotation);
    root.transform().SetLocalScale({tuning.scale, tuning.scale, tuning.scale});

    auto& gun = root.AddComponent<Player>();
    gun.skinNumber = skinIndex + 1;
    gun.force = tuning.force;
    gun.leftZ = tuning.leftZ;
    gun.rightZ = tuning.rightZ;
    gun.startPositionOnline1 = Tuning(GameType::Shoot).startPosition;
    gun.startRotationOnline1 = Tuning(GameType::Shoot).startRotation;
    gun.startPositionOnline2 = Tuning(GameType::Racing1).startPosition;
    gun.startRotationOnline2 = Tuning(GameType::Racing1).startRotation;
    gun.startPositionOnline4 = Tuning(GameType::Racing2).startPosition;
    gun.startRotationOnline4 = Tuning(GameType::Racing2).startRotation;
    root.AddComponent<AnimationGun>();

    auto& body = root.AddComponent<Rigidbody>();
    body.mass = tuning.mass;
    body.drag = tuning.drag;
    body.angularDrag = tuning.angularDrag;
    body.maxAngularVelocity = tuning.maxAngularVelocity;
    body.useGravity = false;  // the gun hangs still until its first tap
    body.isKinematic = tuning.kinematic;
    // Each game type moves the gun in one plane and turns it about one axis.
    switch (static_cast<GameType>(typeGame)) {
        case GameType::Shoot: body.constraints = RigidbodyConstraints::FreezeAll; break;
        case GameType::Racing2:
            body.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ |
                               RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationY;
            break;
        default:
            body.constraints = RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY |
                               RigidbodyConstraints::FreezeRotationZ;
            break;
    }

    auto& animator = root.AddComponent<Animator>();
    animator.states = {"Fire", "Fire2", "Fire3", "Fire4"};
    animator.stateLength = 0.18f;

    // The shooting gun faces away from its target, so its barrel points along -z.
    Quaternion modelTurn = typeGame == ToInt(GameType::Shoot) ? Quaternion::Euler(0, 180, 0) : Quaternion::Identity();
    BuildGunModel(scene, root, skinIndex).transform().SetLocalRotation(modelTurn);
    AddColliders(scene, root, look, modelTurn, typeGame == ToInt(GameType::Shoot));

    Vector3 muzzle = modelTurn * MuzzlePoint(skinIndex);
    Quaternion along = modelTurn * Quaternion::Euler(kBulletAlongBarrel);
    Child(scene, root, "PositionBullet", muzzle, along);
    Child(scene, root, "PositionSpr", muzzle + modelTurn * Vector3{0, 0, 0.04f}, along);
    AddSpotLights(scene, root, look);
    // The camera's start point, given in world axes at the start pose and at the world's scale.
    Child(scene, root, "FirstPositionCamera",
          Quaternion::Euler(tuning.startRotation).Inverse() * tuning.cameraOffset / tuning.scale);
    AddGunCanvas(scene, root);
    return root;
}

Material Glow(Vector3 color, float strength, float alpha = 1) {
    Material m;
    m.color = color;
    m.emission = color * strength;
    m.alpha = alpha;
    return m;
}

void AddShape(Scene& scene, GameObject& parent, const char* name, PrimitiveShape shape, Vector3 size, Vector3 offset,
              Material material) {
    GameObject& o = Child(scene, parent, name, offset);
    auto& r = o.AddComponent<MeshRenderer>();
    r.shape = shape;
    r.size = size;
    r.material = material;
    r.castShadows = false;
}

void AddFlashLight(GameObject& object, Vector3 color, float intensity, float range) {
    auto& light = object.AddComponent<Light>();
    light.type = Light::Type::Point;
    light.color = color;
    light.intensity = intensity;
    light.range = range;
}

// A short flame along the flash point's +y (the barrel's direction).
GameObject& BuildMuzzleFlash(Scene& scene) {
    GameObject& root = scene.CreateObject("vfx_spr");
    AddShape(scene, root, "Core", PrimitiveShape::Sphere, {0.12f, 0.12f, 0.12f}, {0, 0.04f, 0},
             Glow({1.0f, 0.95f, 0.7f}, 3));
    AddShape(scene, root, "Flame", PrimitiveShape::Capsule, {0.1f, 0.32f, 0.1f}, {0, 0.16f, 0},
             Glow({1.0f, 0.6f, 0.15f}, 2.5f, 0.85f));
    AddFlashLight(root, {1.0f, 0.75f, 0.4f}, 2.5f, 3);
    root.AddComponent<AutoDestroy>().seconds = kMuzzleFlashSeconds;
    return root;
}

GameObject& BuildExplosion(Scene& scene) {
    GameObject& root = scene.CreateObject("vfx_explosion");
    AddShape(scene, root, "Fireball", PrimitiveShape::Sphere, {0.9f, 0.9f, 0.9f}, {}, Glow({1.0f, 0.45f, 0.1f}, 2.5f, 0.9f));
    AddShape(scene, root, "Core", PrimitiveShape::Sphere, {0.5f, 0.5f, 0.5f}, {0, 0.05f, 0}, Glow({1.0f, 0.9f, 0.5f}, 4));
    AddShape(scene, root, "Smoke", PrimitiveShape::Sphere, {0.7f, 0.6f, 0.7f}, {0.15f, 0.35f, 0.1f},
             Glow({0.25f, 0.22f, 0.2f}, 0, 0.7f));
    AddFlashLight(root, {1.0f, 0.55f, 0.2f}, 4, 6);
    root.AddComponent<AutoDestroy>().seconds = kExplosionSeconds;
    return root;
}

}  // namespace

void RegisterGunTemplates(App& app) {
    for (int t = 0; t < kGameTypeCount; ++t)
        for (int s = 0; s < kSkinCount; ++s) {
            app.RegisterTemplate(GunTemplateName(t, s), [t, s](Scene& scene) -> GameObject& { return BuildGun(scene, t, s); });
            RegisterOnlineForm(app, "Gameplay" + std::to_string(t + 1) + "/" + GunTemplateName(t, s), GunTemplateName(t, s),
                               OnlineParts::Gun);
        }
    app.RegisterTemplate("vfx_spr", BuildMuzzleFlash);
    app.RegisterTemplate("vfx_explosion", BuildExplosion);
}

}  // namespace vh
