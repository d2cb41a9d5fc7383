#pragma once
// The game's only contact with the advertising service: the bottom banner, interstitials between
// menu and play and after runs, and rewarded videos paying a skin try or five times a run's coins.
// One for the whole application: the first created survives scene loads, later copies remove
// themselves. (Being written; the methods below are the ones the game's flows call.)
#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class AdManager : public Component {
public:
    static Ref<AdManager>& Instance() { return InstanceOf<AdManager>(); }

    void RequestBannerAd();
    void ShowBannerAdObject();
    void HideBannerAdObject();
    void RequestInterstitialAd();
    void ShowInterstitialAd();
    void RequestRewardAdNormal();
    void ShowRewardAdNormal();
    int ReturnNowTimeBySecond();
    void StartPause();
};

}  // namespace vh
