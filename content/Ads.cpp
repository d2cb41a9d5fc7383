#include "content/Ads.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/ads/AdManager.h"

namespace vh {

namespace {
// At least one minute of the clock between two interstitials.
constexpr int kInterstitialSpacingMinutes = 1;
}  // namespace

void AddAdManager(Scene& scene) {
    GameObject& object = scene.CreateObject("AdManager");
    object.AddComponent<AdManager>().maxTime = kInterstitialSpacingMinutes;
}

}  // namespace vh
