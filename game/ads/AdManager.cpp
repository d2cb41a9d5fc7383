/*
 * Requests, shows and pays for the game's banner, interstitial and rewarded video ads through one
 * controller that is kept across scene loads. Interstitials and videos pass their state through
 * profile strings: a request goes out while the string is empty, the loaded handler writes
 * Keys::Ok, and showing needs that value and clears it again. A finished video starts GrantReward,
 * which pays a second later according to the kind stored in the profile. The ad events also drive
 * isPaused, which PauseWhileVideo watches to know when game time may run again.
 */
#include "game/ads/AdManager.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/ads/AdService.h"
#include "engine/ads/AdSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/menu/Clicks.h"
#include "game/menu/Menu.h"
#include "game/foundation/Pop.h"

namespace vh {

namespace {
// What a finished video pays, by "VideoAdRewarded".
constexpr int kRewardSkinTry = 0;
constexpr int kRewardFiveTimesCoins = 1;

// Every ad request carries this one keyword.
AdRequest GameRequest() { return AdRequest::Builder().AddKeyword("Game").Build(); }

// A flag never written reads as "", so it counts as not ready.
bool IsOk(const ProfileStore& store, const char* flag) { return store.GetString(flag) == Keys::Ok; }

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}
}  // namespace

AdManager::AdManager() = default;
AdManager::~AdManager() = default;

void AdManager::Awake() {
    auto& instance = Instance();
    // The first controller to wake keeps the place. The copy returns before it subscribes to
    // anything, and isCopy makes its Start do nothing in the frame it has left.
    if (instance && instance.Get() != this) {
        // A later copy: it leaves with the end of this frame and touches nothing before.
        isCopy = true;
        scene().Destroy(gameObject());
        return;
    }
    instance = this;
    // The flags are stored on disk but the ads are not: an Ok left from an earlier run would block
    // new requests while no ad is loaded.
    app().store().SetString(Keys::RequestAds, "");
    app().store().SetString(Keys::RequestRewardAds, "");
    scene().DontDestroyOnLoad(gameObject());
    // The service is taken at creation, not at start: the menu asks for ads at its own
    // creation, which may come before this controller's start when both arrive in one scene.
    ConnectService();
}

// The wait before the first interstitial is counted from here.
void AdManager::Start() {
    if (isCopy) return;
    firstTime = app().clock.Minute();
}

// Without an ad system it leaves before setting any pointer; the request and show methods test
// those pointers and do nothing.
void AdManager::ConnectService() {
    AdSystem* ads = app().FindService<AdSystem>();
    if (!ads) {
        app().log.Warn("ads: no ad service in this app");
        return;
    }
    service = ads->Service();
    service->Initialize(app().Service<BuildSettings>().adApplicationId);
    m_RewardBasedVideoAd = &service->RewardBasedVideo();
    RewardBasedVideoAd& video = *m_RewardBasedVideoAd;
    // The tokens are given by position, so their order has to match the fields that OnDestroy
    // unsubscribes by name.
    videoSubscriptions = {
        video.onAdLoaded.Subscribe([this] { HandleRewardedLoaded(); }),
        video.onAdOpening.Subscribe([this] { HandleRewardedOpening(); }),
        video.onAdRewarded.Subscribe([this](const Reward&) { HandleRewarded(); }),
        video.onAdFailedToLoad.Subscribe([this](const AdError& error) { HandleRewardedFailedToLoad(error); }),
        video.onAdClosed.Subscribe([this] { HandleRewardedClosed(); }),
    };
}

void AdManager::Update() { curTime = app().clock.Minute(); }

// The video object is obtained from the service rather than created by this controller, so the
// handlers, which capture this, must be taken off it here. Each one goes by its own token, which
// leaves other subscribers alone.
void AdManager::OnDestroy() {
    if (m_RewardBasedVideoAd) {
        m_RewardBasedVideoAd->onAdLoaded.Unsubscribe(videoSubscriptions.loaded);
        m_RewardBasedVideoAd->onAdOpening.Unsubscribe(videoSubscriptions.opening);
        m_RewardBasedVideoAd->onAdRewarded.Unsubscribe(videoSubscriptions.rewarded);
        m_RewardBasedVideoAd->onAdFailedToLoad.Unsubscribe(videoSubscriptions.failedToLoad);
        m_RewardBasedVideoAd->onAdClosed.Unsubscribe(videoSubscriptions.closed);
        m_RewardBasedVideoAd = nullptr;
    }
    // The banner and the interstitial call back into this controller; they go with it.
    m_BannerView.reset();
    m_InterstitialAd.reset();
}

void AdManager::OnApplicationPause(bool paused) { isPaused = paused; }

void AdManager::OnApplicationQuit() {
    app().store().SetString(Keys::RequestAds, "");
    app().store().SetString(Keys::RequestRewardAds, "");
}

// Has no flag to hold it back: each call with a service replaces the current banner by a new one.
void AdManager::RequestBannerAd() {
    if (!service) return;
    if (m_BannerView) {
        // The handler goes first, so that the old banner cannot call back while it is being
        // replaced.
        m_BannerView->onAdLoaded.UnsubscribeAll();
        m_BannerView->Destroy();
    }
    const AdSize size = AdSize::CurrentOrientationAnchoredAdaptiveBanner(AdSize::FullWidth);
    m_BannerView = service->CreateBannerView(app().Service<BuildSettings>().adBannerId, size, AdPosition::Bottom);
    // A banner that fails to load stays away until the next request: only loaded matters.
    m_BannerView->onAdLoaded.Subscribe([this] { HandleBannerLoaded(); });
    m_BannerView->LoadAd(GameRequest());
}

void AdManager::ShowBannerAdObject() {
    if (m_BannerView) m_BannerView->Show();
}

void AdManager::HideBannerAdObject() {
    if (m_BannerView) m_BannerView->Hide();
}

void AdManager::HandleBannerLoaded() { m_BannerView->Show(); }

// A non-empty flag means that a loaded interstitial is still waiting to be shown, and it is kept.
// While one is still loading the flag is empty, so another call drops it and starts over.
void AdManager::RequestInterstitialAd() {
    if (!service || !app().store().GetString(Keys::RequestAds).empty()) return;
    if (m_InterstitialAd) {
        m_InterstitialAd->onAdLoaded.UnsubscribeAll();
        m_InterstitialAd->onAdFailedToLoad.UnsubscribeAll();
        m_InterstitialAd->onAdClosed.UnsubscribeAll();
        m_InterstitialAd->Destroy();
    }
    m_InterstitialAd = service->CreateInterstitialAd(app().Service<BuildSettings>().adInterstitialId);
    // Its opening needs nothing of the game.
    m_InterstitialAd->onAdLoaded.Subscribe([this] { HandleInterstitialLoaded(); });
    m_InterstitialAd->onAdFailedToLoad.Subscribe([this](const AdError& error) { HandleInterstitialFailedToLoad(error); });
    m_InterstitialAd->onAdClosed.Subscribe([this] { HandleInterstitialClosed(); });
    m_InterstitialAd->LoadAd(GameRequest());
}

// Needs a loaded ad and at least maxTime minutes between the stored minute and the current one.
// Clearing the flag afterwards allows the next request, and the new firstTime starts the wait
// again.
void AdManager::ShowInterstitialAd() {
    ProfileStore& store = app().store();
    // Minute-of-hour values: from minute 59 to minute 0 counts as 59.
    if (!m_InterstitialAd || !IsOk(store, Keys::RequestAds) || std::abs(curTime - firstTime) < maxTime) return;
    m_InterstitialAd->Show();
    store.SetString(Keys::RequestAds, "");
    firstTime = app().clock.Minute();
}

void AdManager::HandleInterstitialLoaded() { app().store().SetString(Keys::RequestAds, Keys::Ok); }

// An empty flag lets the next request through; nothing is retried here.
void AdManager::HandleInterstitialFailedToLoad(const AdError& error) {
    app().store().SetString(Keys::RequestAds, "");
    app().log.Info(std::string("ads: interstitial failed to load: ") + ToString(error.code));
}

void AdManager::HandleInterstitialClosed() { isPaused = false; }

// Unlike the interstitial, the video is one object loaded again and again, so its subscriptions
// from ConnectService stay valid.
void AdManager::RequestRewardAdNormal() {
    if (!m_RewardBasedVideoAd || !app().store().GetString(Keys::RequestRewardAds).empty()) return;
    m_RewardBasedVideoAd->LoadAd(GameRequest(), app().Service<BuildSettings>().adRewardedId);
}

void AdManager::ShowRewardAdNormal() {
    ProfileStore& store = app().store();
    if (!m_RewardBasedVideoAd || !IsOk(store, Keys::RequestRewardAds)) return;
    m_RewardBasedVideoAd->Show();
    // Cleared so that RequestRewardAdNormal can load the next video.
    store.SetString(Keys::RequestRewardAds, "");
}

void AdManager::HandleRewardedLoaded() {
    app().store().SetString(Keys::RequestRewardAds, Keys::Ok);
    isPaused = false;
}

// Holds PauseWhileVideo in its loop until a later event sets isPaused back to false.
void AdManager::HandleRewardedOpening() { isPaused = true; }

void AdManager::HandleRewardedFailedToLoad(const AdError& error) {
    isPaused = false;
    app().store().SetString(Keys::RequestRewardAds, "");
    app().log.Info(std::string("ads: rewarded video failed to load: ") + ToString(error.code));
}

// The payment runs as a routine of its own. GrantReward does not look at SuccessLoadAds, so
// HandleRewardedClosed clearing it does not cancel the reward.
void AdManager::HandleRewarded() {
    isPaused = false;
    app().store().SetString(Keys::SuccessLoadAds, Keys::Ok);
    StartRoutine(GrantReward());
}

void AdManager::HandleRewardedClosed() {
    isPaused = false;
    if (IsOk(app().store(), Keys::SuccessLoadAds)) app().store().SetString(Keys::SuccessLoadAds, "");
}

Routine AdManager::GrantReward() {
    co_await WaitSeconds{1};
    ProfileStore& store = app().store();
    // Read after the wait, so the key must keep the chosen kind until then. A value other than the
    // two known kinds pays nothing.
    const int kind = store.GetInt(Keys::VideoAdRewarded);
    if (kind == kRewardSkinTry) {
        // The skin the carousel shows now, not the one shown when the video was asked for.
        store.SetInt(Keys::TimeIDTry(StoredSkinIndex(store)), ReturnNowTimeBySecond());
        // The start time is already stored, so the try counts even where there is no menu or no
        // pop-up to announce it.
        if (auto& menu = Menu::Instance(); menu && menu->rewardPop) menu->rewardPop->Show("TRY STARTED!");
        PlaySoundCoin();
        RequestRewardAdNormal();
    } else if (kind == kRewardFiveTimesCoins) {
        FiveTimesCoins();
    }
}

// The run's coins were paid when it ended; four times more makes five times in all. No new video
// is asked for, so an end panel pays this once.
void AdManager::FiveTimesCoins() {
    auto& manager = GameManager::Instance();
    if (!manager || !manager->mainPlayer) return;
    Player& gun = *manager->mainPlayer;
    // The upper limit is 2147483647 / 5 = 429496729, and five times that is 2147483645, which
    // still fits an int. A negative count is taken as 0.
    const int c = std::clamp(gun.coin, 0, std::numeric_limits<int>::max() / 5);
    gun.coin = 5 * c;
    // With 30 coins from the run, 120 are added to the stored total here, while the player's count
    // and the end panel show 150.
    AddCoin(app().store(), 4 * c);
    const std::string shown = std::to_string(5 * c);
    if (manager->statusNetwork == GameManager::StatusNetwork::Online) {
        SetText(manager->coinEndGameMultiplayerText, shown);
    } else {
        // Both offline end panels get the number; SetText skips one that is not there.
        SetText(manager->coinEndGameText, shown);
        SetText(manager->coinEndGameLevelModeText, shown);
    }
}

// Seconds since local midnight: 13:05:09 gives 46800 + 300 + 9 = 47109.
int AdManager::ReturnNowTimeBySecond() {
    const LocalClock& clock = app().clock;
    return clock.Hour() * 3600 + clock.Minute() * 60 + clock.Second();
}

// isPaused must already be true when this is called, or the loop ends at once and time runs on.
void AdManager::StartPause() { StartRoutine(PauseWhileVideo()); }

// Each handler that sets isPaused to false ends the wait: loaded, failed, rewarded or closed.
// OnApplicationPause writes the same field, so the app's return from a pause ends it too.
Routine AdManager::PauseWhileVideo() {
    app().time.timeScale = 0;
    app().log.Info("ads: time stopped while the video is on screen");
    while (isPaused) co_await NextFrame{};
    app().time.timeScale = 1;
    app().log.Info("ads: time runs again");
}

}  // namespace vh
