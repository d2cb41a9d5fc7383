#include "content/GameplayGuide.h"

#include "content/MenuCanvas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/foundation/FirstPlayHint.h"
#include "game/foundation/GameType.h"
#include "game/match/PlayFeedback.h"

namespace vh {

using namespace menuui;

namespace {
// What each game type wants of a new player, by "TypeGame".
constexpr const char* kHints[kGameTypeCount] = {
    "Tap a target to shoot it before it shoots back",
    "Tap to flip the gun forward, all the way to the goal",
    "Tap to fire: stay in the air and shoot the attackers",
    "Every shot lifts you and costs a bullet: grab the boxes",
};
}  // namespace

// A dark strip across the upper middle of the screen, under the score and the progress bar and
// well clear of the banner along the bottom; it lets taps through to the game.
void BuildFirstPlayHint(Scene& scene, GameObject& canvas, int typeGame) {
    Image& strip = MakeImage(scene, canvas, "FirstPlayHint", {{0, -200}, {900, 64}, {0.5f, 1}},
                             Color{0.05f, 0.07f, 0.12f, 0.78f}, "", 32);
    strip.raycastTarget = false;
    auto& hint = strip.gameObject().AddComponent<FirstPlayHint>();
    hint.typeGame = typeGame;
    hint.strip = &strip;
    hint.hintText = &MakeText(scene, strip.gameObject(), "hintText", kHints[typeGame], {{0, 0}, {870, 50}},
        {.fontSize = 30, .bold = true});
}

// The hit pops just under the score and the progress bar; the end pop over the end panels' title.
void BuildPlayFeedback(Scene& scene, GameObject& canvas) {
    auto& feedback = scene.CreateObject("PlayFeedback").AddComponent<PlayFeedback>();
    feedback.hitPop = &MakePop(scene, canvas, "hitPop", {{0, -150}, {240, 60}, {0.5f, 1}}, 44);
    feedback.endPop = &MakePop(scene, canvas, "endPop", {{0, 320}, {600, 70}}, 52);
}

}  // namespace vh
