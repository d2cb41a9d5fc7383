// The menu's 3D showroom: the camera (with its post-processing layer) looking at a pedestal on
// which the carousel shows one of the fifteen skins, the lights, and the scene's post-processing
// volume.
#include <string>

#include "content/MenuParts.h"
#include "content/SkinTable.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"
#include "engine/render/PostProcess.h"
#include "game/menu/SkinModify.h"
#include "game/menu/Swipe.h"

namespace vh {

namespace {
// Where the shown skin floats, and how large it is drawn.
constexpr Vector3 kShowcase{0, 1.35f, 0};
constexpr float kSkinScale = 2.5f;
// The skin is seen from its side, barrel to the right and turned a little toward the camera.
constexpr Vector3 kSkinTurn{0, 105, 0};

// The price of a skin number: the skins come in tiers of rising price.
std::string PriceOf(int skin) {
    struct Tier {
        int lastSkin;
        const char* price;
    };
    static constexpr Tier kTiers[] = {{3, "1000"}, {6, "1500"}, {9, "2000"}, {12, "2500"}, {14, "3000"}};
    for (const Tier& tier : kTiers)
        if (skin <= tier.lastSkin) return tier.price;
    return "";
}

MeshRenderer& AddShape(GameObject& object, PrimitiveShape shape, Vector3 size, Vector3 color) {
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.shape = shape;
    renderer.size = size;
    renderer.material.color = color;
    return renderer;
}
}  // namespace

SkinModify& BuildMenuShowroom(Scene& scene) {
    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.transform().SetPosition({0, 2.1f, -6.5f});
    cameraObject.transform().LookAt({0, 0.95f, 0});
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.fieldOfView = 50;
    camera.backgroundColor = {0.16f, 0.2f, 0.3f};
    cameraObject.AddComponent<PostProcessLayer>();

    GameObject& sun = scene.CreateObject("Directional Light");
    sun.transform().SetEulerAngles({45, -30, 0});
    auto& sunLight = sun.AddComponent<Light>();
    sunLight.intensity = 1.1f;
    sunLight.color = {1.0f, 0.96f, 0.9f};

    GameObject& spot = scene.CreateObject("Spot Light");
    spot.transform().SetPosition({0, 5, -1.5f});
    spot.transform().LookAt(kShowcase);
    auto& spotLight = spot.AddComponent<Light>();
    spotLight.type = Light::Type::Spot;
    spotLight.intensity = 2.0f;
    spotLight.range = 12;
    spotLight.spotAngle = 45;
    spotLight.color = {1.0f, 0.85f, 0.65f};

    auto& volume = scene.CreateObject("PostProcessVolume").AddComponent<PostProcessVolume>();
    volume.depthOfField.focusDistance = Vector3::Distance(cameraObject.transform().position(), kShowcase);

    GameObject& floor = scene.CreateObject("Floor");
    AddShape(floor, PrimitiveShape::Box, {30, 0.1f, 30}, {0.2f, 0.23f, 0.32f});
    GameObject& pedestal = scene.CreateObject("Pedestal");
    pedestal.transform().SetPosition({0, 0.25f, 0});
    AddShape(pedestal, PrimitiveShape::Cylinder, {2.6f, 0.5f, 2.6f}, {0.32f, 0.37f, 0.5f}).material.metallic = 0.4f;
    GameObject& rim = scene.CreateObject("PedestalRim");
    // Just below the pedestal's top, so that only a glowing band shows around its side.
    rim.transform().SetPosition({0, 0.47f, 0});
    AddShape(rim, PrimitiveShape::Cylinder, {2.7f, 0.05f, 2.7f}, {1.0f, 0.56f, 0.12f}).material.emission = {
        1.0f, 0.5f, 0.1f};

    // The carousel: one model per skin, in the order of the gameplay scenes' skin registry.
    GameObject& carouselObject = scene.CreateObject("SkinModify");
    carouselObject.transform().SetPosition(kShowcase);
    carouselObject.AddComponent<Swipe>();
    auto& carousel = carouselObject.AddComponent<SkinModify>();
    for (int i = 0; i < kSkinCount; ++i) {
        GameObject& skin = scene.CreateObject(Skin(i).name, &carouselObject);
        skin.transform().SetLocalScale(Vector3::One() * kSkinScale);
        skin.transform().SetLocalEulerAngles(kSkinTurn);
        // Centred on its whole length, from the stock (or the receiver's back) to the muzzle.
        const SkinLook& look = Skin(i);
        float back = look.bodyLength * (look.stock ? 0.97f : 0.5f);
        float front = look.bodyLength * 0.5f + look.barrelLength;
        GameObject& model = BuildGunModel(scene, skin, i);
        model.transform().SetLocalPosition({0, 0, (back - front) / 2});
        carousel.listSkin.push_back(&skin);
        carousel.listPrice.push_back(PriceOf(i));
    }
    return carousel;
}

}  // namespace vh
