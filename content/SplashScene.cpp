// The start-up splash, first in the build order: a full-screen background and the game's logo,
// faded by BackgroundLogo, which then loads the menu. The application-wide controllers are
// created here so that they exist from the very start.
#include <utility>
#include <vector>

#include "content/Ads.h"
#include "content/Content.h"
#include "content/MenuCanvas.h"
#include "engine/core/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/menu/BackgroundLogo.h"

namespace vh {

using namespace menuui;

namespace {

// Fades the logo's pieces in with the logo: each piece is drawn opaque in its authored colour
// mixed with the splash's background by the logo's opacity, which is what the whole logo faded
// as one picture over the plain background looks like (pieces drawn translucent would show
// through one another).
class LogoPieces : public Component {
public:
    const Image* logo = nullptr;
    const Image* background = nullptr;
    std::vector<std::pair<Graphic*, Color>> pieces;  // each with its authored colour

    void LateUpdate() override {
        float alpha = logo ? logo->color.a : 1;
        Color under = background ? background->color : Color::White(1);
        for (auto& [piece, authored] : pieces)
            piece->color = {under.r + (authored.r - under.r) * alpha, under.g + (authored.g - under.g) * alpha,
                            under.b + (authored.b - under.b) * alpha, authored.a};
    }
};

// The logo: a gun emblem on a dark badge, kicked back by its own shot, over the game's name.
void BuildLogoPieces(Scene& scene, Image& logo, const Image& background) {
    auto& pieces = logo.gameObject().AddComponent<LogoPieces>();
    pieces.logo = &logo;
    pieces.background = &background;
    GameObject& parent = logo.gameObject();
    auto image = [&](GameObject& on, const char* name, Box box, Color color, const char* sprite = "",
                     float corner = 0) -> GameObject& {
        Image& piece = MakeImage(scene, on, name, box, color, sprite, corner);
        pieces.pieces.emplace_back(&piece, color);
        return piece.gameObject();
    };
    const Color steel{0.78f, 0.82f, 0.9f, 1}, dark{0.42f, 0.46f, 0.55f, 1};

    GameObject& badge = image(parent, "Badge", {{0, 0}, {300, 300}}, Palette::card, "round");
    image(badge, "Ring", {{0, 0}, {272, 272}}, Palette::play, "round");
    image(badge, "Inner", {{0, 0}, {258, 258}}, Palette::card, "round");
    // The shot leaving the muzzle at the right, and the gun pushed back to the left by it.
    image(badge, "Flash", {{102, 14}, {70, 70}}, Palette::play, "round");
    image(badge, "FlashCore", {{98, 14}, {38, 38}}, {1.0f, 0.9f, 0.5f, 1}, "round");
    image(badge, "Barrel", {{42, 14}, {100, 22}}, dark, "", 4);
    image(badge, "Slide", {{-12, 24}, {150, 40}}, steel, "", 8);
    image(badge, "Frame", {{-20, 2}, {134, 22}}, dark, "", 4);
    image(badge, "Grip", {{-56, -42}, {44, 92}}, steel, "", 10);
    image(badge, "TriggerGuard", {{-12, -20}, {40, 24}}, dark, "", 10);
    image(badge, "Sight", {{-74, 48}, {14, 12}}, steel, "", 2);
    for (int i = 0; i < 3; ++i)
        image(badge, "Recoil", {{-104.0f - 4 * i, 34.0f - 18 * i}, {24.0f - 5 * i, 6}}, Palette::play, "", 3);

    Text& title = MakeText(scene, parent, "Title", "VORNHELM", {{0, -235}, {640, 96}},
                           {.fontSize = 84, .color = Palette::textDark, .bold = true});
    pieces.pieces.emplace_back(&title, title.color);
    Text& motto = MakeText(scene, parent, "Motto", "EVERY SHOT MOVES YOU", {{0, -298}, {640, 36}},
                           {.fontSize = 26, .color = {0.35f, 0.38f, 0.47f, 1}, .bold = true});
    pieces.pieces.emplace_back(&motto, motto.color);
}

}  // namespace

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
    // The logo's own image is the white disc behind the badge; the name stands below it.
    splash.logo = &MakeImage(scene, canvas, "logo", {{0, 80}, {340, 340}}, Color::White(0), "round");
    BuildLogoPieces(scene, *splash.logo, *splash.background);
}

}  // namespace vh
