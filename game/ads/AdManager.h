#pragma once
// The game's only contact with the advertising service: the bottom banner, interstitials between
// menu and play and after runs, and rewarded videos paying a skin try or five times a run's coins.
// One for the whole application: the first created survives scene loads, later copies remove
// themselves. The load state of the interstitial and the video lives in the stored flags
// "RequestAds" and "RequestRewardAds", which the menu reads too. Every service event arrives on
// the main thread, from the engine's ad system, before the components' updates.
#include <memory>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class AdService;
class BannerView;
class InterstitialAd;
class RewardBasedVideoAd;
struct AdError;

class AdManager : public Component {
public:
    // The surviving controller.
    static Ref<AdManager>& Instance() { return InstanceOf<AdManager>(); }

    // Out of line: the ad handles are complete types only there.
    AdManager();
    ~AdManager() override;

    // A rewarded video is on screen or the application is paused.
    bool isPaused = false;
    // Least distance between two interstitials, in minute-of-hour values (authored).
    int maxTime = 1;
    // Minute of the hour of the last interstitial shown, or of the start.
    int firstTime = 0;
    // Minute of the hour now, refreshed every frame.
    int curTime = 0;

    // Creation: the first controller stays, clears the load flags, survives scene loads,
    // initialises the service and takes its rewarded video.
    void Awake() override;
    // Notes the minute of the start for the interstitial spacing.
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    // Replaces the banner with a new one, full width at the bottom; it shows once loaded.
    void RequestBannerAd();
    // Shows or hides the current banner, if any.
    void ShowBannerAdObject();
    void HideBannerAdObject();
    // Loads a new interstitial unless one is loaded ("RequestAds" is "OK").
    void RequestInterstitialAd();
    // Shows the loaded interstitial when at least maxTime minutes lie between the clock's minute
    // and that of the last one shown (or of the start).
    void ShowInterstitialAd();
    // Loads the rewarded video unless one is loaded ("RequestRewardAds" is "OK").
    void RequestRewardAdNormal();
    // Shows the loaded rewarded video; "VideoAdRewarded" says what it pays.
    void ShowRewardAdNormal();
    // Local time of day in seconds: hour × 3600 + minute × 60 + second.
    int ReturnNowTimeBySecond();
    // Stops time while a rewarded video is on screen (isPaused), then restores it.
    void StartPause();

private:
    void ConnectService();
    void HandleBannerLoaded();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const AdError& error);
    void HandleInterstitialClosed();
    void HandleRewardedLoaded();
    void HandleRewardedOpening();
    void HandleRewardedFailedToLoad(const AdError& error);
    void HandleRewarded();
    void HandleRewardedClosed();
    // Pays the reward the finished video was shown for, one second (scaled) after it was earned.
    Routine GrantReward();
    Routine PauseWhileVideo();
    void FiveTimesCoins();

    // A later copy, removing itself.
    bool isCopy = false;
    // The service this controller started with; kept alive with it.
    std::shared_ptr<AdService> service;
    // The current banner and interstitial, and the service's single rewarded video. The App's
    // one controller holds them, so they are per App.
    std::unique_ptr<BannerView> m_BannerView;
    std::unique_ptr<InterstitialAd> m_InterstitialAd;
    RewardBasedVideoAd* m_RewardBasedVideoAd = nullptr;
    // This controller's subscriptions to the shared video's events, by event.
    struct VideoSubscriptions {
        int loaded = 0, opening = 0, rewarded = 0, failedToLoad = 0, closed = 0;
    } videoSubscriptions;
};

}  // namespace vh
