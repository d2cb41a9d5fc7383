// The start-up splash, first in the build order: a full-screen background and the game's logo,
// faded by BackgroundLogo, which then loads the menu. The application-wide controllers are
// created here so that they exist from the very start.
#include "content/Ads.h"
#include "content/Content.h"
#include "content/MenuCanvas.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/menu/BackgroundLogo.h"

namespace vh {

using namespace menuui;

void BuildSplash(Scene& scene) {
    AddAdManager(scene);
    scene.Instantiate("SoundManager");

    GameObject& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.tag = "MainCamera";
    cameraObject.AddComponent<Camera>().backgroundColor = {0, 0, 0};

    GameObject& canvas = MakeCanvas(scene, "Canvas");
    auto& splash = scene.CreateObject("BackgroundLogo").AddComponent<BackgroundLogo>();
    GameObject& background = MakeStretched(scene, canvas, "background");
    splash.background = &background.AddComponent<Image>();
    splash.logo = &MakeImage(scene, canvas, "logo", {{0, 20}, {440, 440}}, Color::White(0), "logo");
}

}  // namespace vh
