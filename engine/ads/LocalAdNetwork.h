#pragma once
// The built-in ad network: serves test ads without any outside service. Like a real network's
// client library it decides loads after a latency, and its events reach the ad objects only
// through Pump(). It runs on the time it is given (AdvanceTime, the App's unscaled frame time), so
// a run with the same frames and seed sees every ad load at the same frame. It also models what a
// player would see (the banner strip, the interstitial, the rewarded video and its countdown) and
// lets tests and scripts complete or close what is showing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdService.h"

namespace vh {

struct LocalAdNetworkSettings {
    // Seconds of the network's clock a load takes.
    float latency = 0.25f;
    // Share of loads that get an ad, 0 to 1; which loads do is fixed by `seed`.
    double fillRate = 1.0;
    std::uint32_t seed = 1;
    // Seconds an interstitial and a rewarded video run on screen (the video's countdown).
    float interstitialSeconds = 5.0f;
    float videoSeconds = 5.0f;
    // Whether a full-screen ad completes by itself when its time has run out; otherwise it
    // waits for CompleteShowing() or CloseShowing() (the player's close control). The network's
    // starting value; SetAutoComplete changes it.
    bool autoComplete = false;
    // What a video watched to the end pays.
    Reward reward{"coins", 1.0};
};

enum class AdFormat { Banner, Interstitial, RewardedVideo };

// One load asked of the network, as the caller made it.
struct AdRequestRecord {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    std::vector<std::string> keywords;
};

enum class ShowingAd { None, Interstitial, RewardedVideo };

// What is on screen, for the renderer and for tests.
struct AdPresentation {
    bool bannerVisible = false;
    AdSize bannerSize;
    AdPosition bannerPosition = AdPosition::Bottom;
    // The full-screen ad on screen, if any; it always has a close control.
    ShowingAd showing = ShowingAd::None;
    // Seconds the full-screen ad runs in all (the video's length).
    float seconds = 0.0f;
    // Seconds until the full-screen ad has run its time (the video's countdown), 0 at the end.
    float secondsLeft = 0.0f;
    // The video on screen has been watched to the end and has paid its reward.
    bool rewardEarned = false;
};

// The network's state, shared with the ad objects it made (LocalAdNetwork.cpp).
class LocalAdNetworkCore;

class LocalAdNetwork final : public AdService {
public:
    explicit LocalAdNetwork(LocalAdNetworkSettings settings = {});
    // Loads still pending never complete.
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    void Initialize(std::string_view applicationId) override;
    std::unique_ptr<BannerView> CreateBannerView(std::string_view unitId, AdSize size,
                                                 AdPosition position) override;
    std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string_view unitId) override;
    RewardBasedVideoAd& RewardBasedVideo() override;
    void Pump() override;

    // Runs the network's clock by `seconds` of unscaled time (ads play on while the game is
    // paused): loads that have taken their latency come due for the next Pump, and the full-screen
    // ad runs on. A video whose countdown reaches 0 pays its reward; with autoComplete the ad
    // then closes. Negative or non-finite values are ignored.
    void AdvanceTime(float seconds);
    // The full-screen ad plays to its end: a video pays its reward (once), then the ad closes.
    void CompleteShowing();
    // Closes the full-screen ad now; a video closed before its end pays nothing.
    void CloseShowing();
    AdPresentation Presentation() const;
    // Whether full-screen ads shown from now on, and the one on screen, close by themselves once
    // their time has run out (see LocalAdNetworkSettings::autoComplete).
    void SetAutoComplete(bool autoComplete);

    // From now on loads fail with NetworkError (`fail` true) or are decided by the fill rate.
    void SetLoadsFail(bool fail);
    // Changes the fill rate for loads decided from now on; clamped to 0..1, NaN ignored.
    void SetFillRate(double fillRate);

    // The application id given to Initialize; empty until then.
    const std::string& ApplicationId() const;
    // Every load asked of the network so far, oldest first.
    const std::vector<AdRequestRecord>& Requests() const;
    // Events reported and not yet raised: loads still under way and events waiting for a Pump.
    std::size_t PendingEvents() const;

private:
    std::shared_ptr<LocalAdNetworkCore> core;
};

}  // namespace vh
