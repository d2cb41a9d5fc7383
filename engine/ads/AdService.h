#pragma once
// The advertising service as the game sees it: the client library of an ad network with a bottom
// banner, interstitials and the one shared rewarded video. Every event of these objects is raised
// on the main thread, from the service's Pump(), whatever thread the network itself reports on.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/AdEvent.h"

namespace vh {

// What one ad load asks for. Built with AdRequest::Builder().AddKeyword("...").Build().
class AdRequest {
public:
    class Builder {
    public:
        Builder& AddKeyword(std::string keyword);
        AdRequest Build() const;

    private:
        std::vector<std::string> keywords;
    };

    // Targeting keywords, in the order they were added.
    const std::vector<std::string>& Keywords() const { return keywords; }

private:
    std::vector<std::string> keywords;
};

// The size of a banner: a width in pixels or the full screen width, and a height the network
// chooses for that width in the current orientation ("anchored adaptive").
struct AdSize {
    // As a width: as wide as the screen in its current orientation.
    static constexpr int FullWidth = -1;

    // An anchored adaptive size for the current orientation, `width` pixels wide or FullWidth.
    static AdSize CurrentOrientationAnchoredAdaptiveBanner(int width);

    // The banner's width in pixels on a screen `screenWidth` pixels wide.
    int PixelWidth(int screenWidth) const;
    // The banner's height in pixels: 50 per 320 of width, at most 15 % of the screen's height.
    int PixelHeight(int screenWidth, int screenHeight) const;

    int width = FullWidth;
};

// The screen edge a banner is anchored at.
enum class AdPosition { Top, Bottom };

enum class AdErrorCode {
    NoFill,          // the network had no ad for this request
    NetworkError,    // the network could not be reached
    InvalidRequest,  // the service is not initialised or the unit id is empty
};
const char* ToString(AdErrorCode code);

// Why a load failed.
struct AdError {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};

// What a rewarded video pays once watched to the end.
struct Reward {
    std::string type;
    double amount = 0.0;
};

// A banner of one ad unit. It comes on screen only when shown while it holds a loaded ad; one
// banner is on screen at a time, so showing another takes its place.
class BannerView {
public:
    virtual ~BannerView() = default;

    AdEvent<> onAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;

    // Asks the network for an ad; onAdLoaded or onAdFailedToLoad follows. A failure keeps the
    // ad already held, if any.
    virtual void LoadAd(const AdRequest& request) = 0;
    // Puts the banner on screen if it holds an ad; otherwise does nothing.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Takes the banner off screen for good: later calls do nothing and no further events arrive.
    virtual void Destroy() = 0;
};

// A full-screen ad of one ad unit, shown once per load.
class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;

    AdEvent<> onAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;

    virtual void LoadAd(const AdRequest& request) = 0;
    // True from onAdLoaded until the ad is shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded ad (onAdOpening, later onAdClosed) unless none is loaded or another
    // full-screen ad is on screen; then it does nothing.
    virtual void Show() = 0;
    // Releases the ad: no further events arrive. An ad already on screen stays until closed.
    virtual void Destroy() = 0;
};

// The single rewarded-video object of the service: a video that pays its reward only when
// watched to the end.
class RewardBasedVideoAd {
public:
    virtual ~RewardBasedVideoAd() = default;

    AdEvent<> onAdLoaded;
    AdEvent<const AdError&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdStarted;
    AdEvent<const Reward&> onAdRewarded;
    AdEvent<> onAdClosed;

    // Asks the network for a video of `unitId`; a video may be loaded while another is on screen.
    virtual void LoadAd(const AdRequest& request, std::string_view unitId) = 0;
    // True from onAdLoaded until the video is shown.
    virtual bool IsLoaded() const = 0;
    // Shows the loaded video (onAdOpening, onAdStarted, onAdRewarded if watched to the end,
    // onAdClosed) unless none is loaded or another full-screen ad is on screen.
    virtual void Show() = 0;
};

// The service: initialised once with the publisher's application id, it makes the ad objects.
// Ad objects are main-thread objects; they may outlive the service, doing nothing after it.
class AdService {
public:
    virtual ~AdService() = default;

    // Starts the service for `applicationId`; loads before this (or with an empty id) fail with
    // InvalidRequest.
    virtual void Initialize(std::string_view applicationId) = 0;
    virtual std::unique_ptr<BannerView> CreateBannerView(std::string_view unitId, AdSize size,
                                                         AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(std::string_view unitId) = 0;
    // The one rewarded-video object, owned by the service.
    virtual RewardBasedVideoAd& RewardBasedVideo() = 0;

    // Raises, on the calling thread, the events that arrived since the last call, in the order
    // the network reported them. The engine calls it once per frame on the main thread.
    virtual void Pump() = 0;
};

}  // namespace vh
