#pragma once
// What the built-in ad network puts on screen, as canvas objects over every canvas of the game:
// the banner strip, the full-screen interstitial and the rewarded video with its countdown, each
// full-screen ad with a close control named "AdClose". The objects live in the active scene, so
// the window draws them and the canvas routes taps to them like any other; a full-screen ad takes
// every tap, so nothing of the game beneath it can be pressed. Built once per App, the overlay
// survives scene loads.
#include <functional>

#include "engine/core/Ref.h"

namespace vh {

class GameObject;
class RectTransform;
class Scene;
class Text;
struct AdPresentation;

class AdOverlay {
public:
    // The overlay's canvas order: above every canvas of the game.
    static constexpr int kSortingOrder = 30000;

    // `close` runs when the player uses a full-screen ad's close control.
    explicit AdOverlay(std::function<void()> close);

    // Puts the overlay into `scene` unless it is there: built the first time (and again if it was
    // destroyed), it then travels with the scene loads.
    void Attach(Scene& scene);
    // Shows what `presentation` has on screen and nothing else; the overlay's root is inactive
    // while nothing is. Does nothing before Attach.
    void Follow(const AdPresentation& presentation);

private:
    void Build(Scene& scene);

    std::function<void()> close;
    Ref<GameObject> root;
    Ref<GameObject> banner;
    Ref<GameObject> interstitial;
    Ref<GameObject> video;
    Ref<RectTransform> bannerRect;
    Ref<RectTransform> progressFill;
    Ref<Text> countdown;
    bool putAway = false;  // the last Follow showed nothing and left every part hidden
};

}  // namespace vh
