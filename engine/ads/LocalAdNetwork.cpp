/*
 * Simulates an ad network in one process. Ad objects register with a shared core under an id, and
 * their loads and shows become events in a queue ordered by due time on the core's own clock.
 * AdvanceTime moves that clock and the full-screen ad's countdown; Pump then takes the due events,
 * settles whether a load fills, and raises them on the ad objects still registered. What is on
 * screen changes at once, while the handlers hear of it at a later Pump. The core is shared, so ad
 * objects can outlive the network that made them.
 */
#include "engine/ads/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <random>
#include <tuple>
#include <unordered_map>

namespace vh {

namespace {

enum class EventKind { Loaded, FailedToLoad, Opening, Started, Rewarded, Closed };

// One event as the network reports it, addressed to an ad object by its id.
struct NetworkEvent {
    // An id instead of a pointer lets an event outlast its ad object: once the object is
    // forgotten, the lookup in Deliver finds nothing.
    int adId = 0;
    EventKind kind = EventKind::Loaded;
    AdError error;
};

double ValidFillRate(double fillRate, double previous)
{
    // NaN needs its own case because clamp would pass it through, and since no draw compares >=
    // NaN, every load would then fill.
    return std::isnan(fillRate) ? previous : std::clamp(fillRate, 0.0, 1.0);
}

float ValidSeconds(float seconds)
{
    // Infinity becomes 0 like NaN does, so an infinite latency means an immediate answer, not a
    // load that waits forever.
    return std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

LocalAdNetworkSettings Validated(LocalAdNetworkSettings settings)
{
    settings.latency = ValidSeconds(settings.latency);
    settings.fillRate = ValidFillRate(settings.fillRate, 1.0);
    settings.interstitialSeconds = ValidSeconds(settings.interstitialSeconds);
    settings.videoSeconds = ValidSeconds(settings.videoSeconds);
    return settings;
}

// An ad object's state as the network keeps it; lives and is used on the main thread.
class LocalAd {
public:
    LocalAd(LocalAdNetworkCore& network, AdFormat format);
    virtual ~LocalAd() = default;
    LocalAd(const LocalAd&) = delete;
    LocalAd& operator=(const LocalAd&) = delete;

    // Raises the ad object's own event for `event`.
    virtual void Raise(const NetworkEvent& event, const Reward& reward) = 0;

    LocalAdNetworkCore& network;
    const AdFormat format;
    // Initialised last, by registering this object with the core while it is still under
    // construction; Register may therefore store the pointer but not call the ad's virtual
    // methods.
    const int id;
    // Set when Deliver hands over a Loaded event; cleared by Forget and, for full-screen ads, by
    // BeginShowing. A failed load leaves it as it was.
    bool loaded = false;
    bool destroyed = false;
};

class LocalRewardBasedVideoAd;

}  // namespace

class LocalAdNetworkCore {
public:
    explicit LocalAdNetworkCore(const LocalAdNetworkSettings& settings);

    // Ends the network: events still waiting are dropped and none are taken from now on.
    void Stop();

    // The ad objects and what is on screen.
    int Register(LocalAd& ad);
    void Forget(LocalAd& ad);
    void Load(LocalAd& ad, const AdRequest& request, std::string_view unitId);
    void ShowBanner(const LocalAd& banner, AdSize size, AdPosition position);
    void HideBanner(const LocalAd& banner);
    // Puts a loaded full-screen ad on screen and reports it opening; false when it cannot show.
    bool BeginShowing(LocalAd& ad, ShowingAd kind, float seconds);
    void AdvanceTime(float seconds);
    void CompleteShowing();
    void CloseShowing();
    AdPresentation Presentation() const;
    // Reports `kind` for ad `adId` now: its handlers hear it at the next Pump.
    void Report(int adId, EventKind kind, AdError error = {});
    // Raises the events that have come due, in the order they came due.
    void Pump();
    std::size_t Pending() const { return events.size(); }

    void SetLoadsFail(bool fail) { loadsFail = fail; }
    void SetFillRate(double rate) { fillRate = ValidFillRate(rate, fillRate); }

    // Fixed after construction. The values that can change at run time, autoComplete and fillRate,
    // have members of their own that start from these.
    const LocalAdNetworkSettings settings;
    // Whether a full-screen ad closes by itself once its time has run out.
    bool autoComplete = false;
    std::string applicationId;
    std::vector<AdRequestRecord> requests;
    std::unique_ptr<LocalRewardBasedVideoAd> video;

private:
    struct Showing {
        ShowingAd kind = ShowingAd::None;
        int adId = 0;
        float seconds = 0.0f;
        float secondsLeft = 0.0f;
        bool rewardEarned = false;
    };

    // An event the network will report once its clock reaches `due`.
    struct Scheduled {
        double due = 0.0;
        // Breaks ties between events due at the same moment, since a priority queue does not keep
        // insertion order by itself.
        std::uint64_t order = 0;
        NetworkEvent event;
        bool decidesFill = false;  // a load, filled or not by the network's draw
    };
    // The comparison is reversed because priority_queue puts its largest element on top. With
    // (due, order) pairs (1.0, 6), (1.0, 5) and (0.5, 9), the top is (0.5, 9), then (1.0, 5).
    struct Later {
        bool operator()(const Scheduled& a, const Scheduled& b) const
        {
            return std::tie(a.due, a.order) > std::tie(b.due, b.order);
        }
    };

    void EarnReward();
    void Deliver(const NetworkEvent& event);
    void Schedule(double delay, NetworkEvent event, bool decidesFill);
    void DecideFill(NetworkEvent& event);

    std::unordered_map<int, LocalAd*> ads;
    int lastAdId = 0;
    // The id of the banner on screen, or 0 for none; Register hands out ids from 1, so 0 belongs
    // to no ad.
    int bannerOnScreen = 0;
    AdSize bannerSize;
    AdPosition bannerPosition = AdPosition::Bottom;
    Showing showing;

    // The network's clock: the seconds it has been given since it started.
    double now = 0.0;
    std::priority_queue<Scheduled, std::vector<Scheduled>, Later> events;
    std::uint64_t lastOrder = 0;
    bool stopped = false;
    bool loadsFail = false;
    double fillRate = 1.0;
    std::mt19937 random;
};

namespace {

LocalAd::LocalAd(LocalAdNetworkCore& network, AdFormat format)
    : network(network), format(format), id(network.Register(*this))
{
}

class LocalBannerView final : public BannerView, public LocalAd {
public:
    // The LocalAd base is initialised before the members, so it reads *owner before the pointer is
    // moved into the member.
    LocalBannerView(std::shared_ptr<LocalAdNetworkCore> owner, std::string_view unitId, AdSize size,
                    AdPosition position)
        : LocalAd(*owner, AdFormat::Banner), owner(std::move(owner)), unitId(unitId), size(size),
          position(position)
    {
    }
    // Unregisters the banner while the owner member still keeps the core alive; otherwise the
    // core's map would hold a dangling pointer.
    ~LocalBannerView() override { Destroy(); }

    void LoadAd(const AdRequest& request) override
    {
        if (!destroyed) {
            network.Load(*this, request, unitId);
        }
    }
    void Show() override
    {
        // Showing leaves `loaded` set, so a banner can be hidden and shown again without another
        // load.
        if (!destroyed && loaded) {
            network.ShowBanner(*this, size, position);
        }
    }
    void Hide() override { network.HideBanner(*this); }
    void Destroy() override
    {
        // Forget does not touch the banner slot, so without this the strip would stay on screen
        // after its object is gone.
        Hide();
        network.Forget(*this);
    }

    void Raise(const NetworkEvent& event, const Reward&) override
    {
        if (event.kind == EventKind::Loaded) {
            onAdLoaded.Raise();
        } else if (event.kind == EventKind::FailedToLoad) {
            onAdFailedToLoad.Raise(event.error);
        }
    }

private:
    std::shared_ptr<LocalAdNetworkCore> owner;
    std::string unitId;
    AdSize size;
    AdPosition position;
};

class LocalInterstitialAd final : public InterstitialAd, public LocalAd {
public:
    LocalInterstitialAd(std::shared_ptr<LocalAdNetworkCore> owner, std::string_view unitId)
        : LocalAd(*owner, AdFormat::Interstitial), owner(std::move(owner)), unitId(unitId)
    {
    }
    ~LocalInterstitialAd() override { Destroy(); }

    void LoadAd(const AdRequest& request) override
    {
        if (!destroyed) {
            network.Load(*this, request, unitId);
        }
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override
    {
        // BeginShowing makes all the checks, including the one for a destroyed ad, so a refused
        // show is silent.
        network.BeginShowing(*this, ShowingAd::Interstitial, network.settings.interstitialSeconds);
    }
    // Leaves the core's showing record alone: an interstitial on screen runs on, and its Closed
    // event is dropped because the id is no longer registered.
    void Destroy() override { network.Forget(*this); }

    void Raise(const NetworkEvent& event, const Reward&) override
    {
        switch (event.kind) {
        case EventKind::Loaded: onAdLoaded.Raise(); break;
        case EventKind::FailedToLoad: onAdFailedToLoad.Raise(event.error); break;
        case EventKind::Opening: onAdOpening.Raise(); break;
        case EventKind::Closed: onAdClosed.Raise(); break;
        case EventKind::Started:
        case EventKind::Rewarded: break;
        }
    }

private:
    std::shared_ptr<LocalAdNetworkCore> owner;
    std::string unitId;
};

// Owned by the network's core, so it holds no share of it.
class LocalRewardBasedVideoAd final : public RewardBasedVideoAd, public LocalAd {
public:
    // There is no Forget on destruction: the core owns this object, so the map entry and the video
    // go away together.
    explicit LocalRewardBasedVideoAd(LocalAdNetworkCore& network)
        : LocalAd(network, AdFormat::RewardedVideo)
    {
    }

    void LoadAd(const AdRequest& request, std::string_view unitId) override
    {
        network.Load(*this, request, unitId);
    }
    bool IsLoaded() const override { return loaded; }
    void Show() override
    {
        // BeginShowing has already queued Opening, so Started gets the next order number and is
        // heard right after it in the same Pump.
        if (network.BeginShowing(*this, ShowingAd::RewardedVideo, network.settings.videoSeconds)) {
            network.Report(id, EventKind::Started);
        }
    }

    void Raise(const NetworkEvent& event, const Reward& reward) override
    {
        switch (event.kind) {
        case EventKind::Loaded: onAdLoaded.Raise(); break;
        case EventKind::FailedToLoad: onAdFailedToLoad.Raise(event.error); break;
        case EventKind::Opening: onAdOpening.Raise(); break;
        case EventKind::Started: onAdStarted.Raise(); break;
        case EventKind::Rewarded: onAdRewarded.Raise(reward); break;
        case EventKind::Closed: onAdClosed.Raise(); break;
        }
    }
};

}  // namespace

// `this->settings` is the validated member, declared early enough to be ready here; the plain name
// is the raw parameter, whose fill rate could be out of range.
LocalAdNetworkCore::LocalAdNetworkCore(const LocalAdNetworkSettings& settings)
    : settings(Validated(settings)), autoComplete(settings.autoComplete), fillRate(this->settings.fillRate),
      random(settings.seed)
{
    // Made in the body because its constructor calls Register, which needs the ad map and id
    // counter, and those are declared after `video`.
    video = std::make_unique<LocalRewardBasedVideoAd>(*this);
}

void LocalAdNetworkCore::Stop()
{
    // Schedule checks this flag, so ad objects that still hold the core can go on calling it
    // without filling the queue.
    stopped = true;
    events = {};
}

int LocalAdNetworkCore::Register(LocalAd& ad)
{
    // The map does not own the ad. An ad that can die before the core has to call Forget first, as
    // the banner and interstitial destructors do.
    ads[++lastAdId] = &ad;
    return lastAdId;
}

void LocalAdNetworkCore::Forget(LocalAd& ad)
{
    // May run twice for one ad, from an explicit Destroy and again from the destructor; erasing an
    // absent id does nothing.
    ad.destroyed = true;
    ad.loaded = false;
    ads.erase(ad.id);
}

void LocalAdNetworkCore::Load(LocalAd& ad, const AdRequest& request, std::string_view unitId)
{
    // Recorded before the checks, so requests that fail as invalid are listed too.
    requests.push_back({ad.format, std::string(unitId), request.Keywords()});
    if (applicationId.empty()) {
        // Invalid requests skip the latency and the fill draw, but the failure still waits for a
        // Pump, so no handler runs inside LoadAd.
        Report(ad.id, EventKind::FailedToLoad,
               {AdErrorCode::InvalidRequest, "the ad service has not been initialised"});
    } else if (unitId.empty()) {
        Report(ad.id, EventKind::FailedToLoad,
               {AdErrorCode::InvalidRequest, "the ad unit id is empty"});
    } else {
        // Queued as Loaded for now; DecideFill may turn it into a failure when it comes due. At
        // clock 2.0 with a latency of 0.25 it is due at 2.25.
        Schedule(settings.latency, {ad.id, EventKind::Loaded, {}}, true);
    }
}

void LocalAdNetworkCore::ShowBanner(const LocalAd& banner, AdSize size, AdPosition position)
{
    bannerOnScreen = banner.id;
    bannerSize = size;
    bannerPosition = position;
}

void LocalAdNetworkCore::HideBanner(const LocalAd& banner)
{
    if (bannerOnScreen == banner.id) {
        bannerOnScreen = 0;
    }
}

bool LocalAdNetworkCore::BeginShowing(LocalAd& ad, ShowingAd kind, float seconds)
{
    // The core has a single full-screen slot, shared by interstitials and the video; a refused ad
    // stays loaded and can be shown later.
    if (ad.destroyed || !ad.loaded || showing.kind != ShowingAd::None) {
        return false;
    }
    // Cleared at once, not at the Opening event, so one load pays for one showing and a load that
    // finishes during the showing counts for the next.
    ad.loaded = false;
    showing = {kind, ad.id, seconds, seconds, false};
    Report(ad.id, EventKind::Opening);
    return true;
}

void LocalAdNetworkCore::AdvanceTime(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        return;
    }
    // The clock moves even with nothing on screen, because pending loads come due by it.
    now += seconds;
    if (showing.kind == ShowingAd::None) {
        return;
    }
    showing.secondsLeft = std::max(0.0f, showing.secondsLeft - seconds);
    if (showing.secondsLeft > 0.0f) {
        return;
    }
    // Without autoComplete this line is reached on every call after the countdown hits 0, and
    // rewardEarned keeps the payment to one.
    EarnReward();
    if (autoComplete) {
        CloseShowing();
    }
}

void LocalAdNetworkCore::CompleteShowing()
{
    showing.secondsLeft = 0.0f;
    EarnReward();
    // Closing comes after the reward so that handlers hear Rewarded before Closed. With nothing on
    // screen both calls do nothing.
    CloseShowing();
}

void LocalAdNetworkCore::CloseShowing()
{
    if (showing.kind != ShowingAd::None) {
        // Must come before the reset, which sets adId back to 0.
        Report(showing.adId, EventKind::Closed);
        showing = {};
    }
}

// A video on screen that has run to its end pays once.
void LocalAdNetworkCore::EarnReward()
{
    if (showing.kind == ShowingAd::RewardedVideo && !showing.rewardEarned) {
        showing.rewardEarned = true;
        Report(showing.adId, EventKind::Rewarded);
    }
}

AdPresentation LocalAdNetworkCore::Presentation() const
{
    AdPresentation presentation;
    presentation.bannerVisible = bannerOnScreen != 0;
    presentation.bannerSize = bannerSize;
    presentation.bannerPosition = bannerPosition;
    presentation.showing = showing.kind;
    presentation.seconds = showing.seconds;
    presentation.secondsLeft = showing.secondsLeft;
    presentation.rewardEarned = showing.rewardEarned;
    return presentation;
}

void LocalAdNetworkCore::Report(int adId, EventKind kind, AdError error)
{
    // Zero delay makes the event due at the current clock, so the next Pump raises it even if no
    // time passes in between.
    Schedule(0.0, {adId, kind, std::move(error)}, false);
}

void LocalAdNetworkCore::Schedule(double delay, NetworkEvent event, bool decidesFill)
{
    if (!stopped) {
        events.push({now + delay, ++lastOrder, std::move(event), decidesFill});
    }
}

// Events that handlers report while this runs wait for the next Pump, as the events of a real
// network reach the main thread only between frames.
void LocalAdNetworkCore::Pump()
{
    // Marks the newest event known at the start. If this is 7 and a handler makes an invalid load,
    // its failure gets order 8 and ends the loop. No older due event is left behind, as those sort
    // ahead of it; without the mark, a handler that reloads on failure could keep the loop going
    // forever.
    const std::uint64_t reportedBefore = lastOrder;
    while (!events.empty() && events.top().due <= now && events.top().order <= reportedBefore) {
        // Copied and popped before delivery, because handlers may push new events and so move the
        // queue's storage.
        Scheduled next = events.top();
        events.pop();
        if (next.decidesFill) {
            // Decided when the load comes due, so changes to the fill rate or forced failure also
            // reach loads under way. It runs before the ad is looked up, so a destroyed ad's load
            // still uses its draw and later results do not shift.
            DecideFill(next.event);
        }
        Deliver(next.event);
    }
}

// Ad objects destroyed meanwhile get nothing.
void LocalAdNetworkCore::Deliver(const NetworkEvent& event)
{
    const auto found = ads.find(event.adId);
    if (found == ads.end()) {
        return;
    }
    LocalAd& ad = *found->second;
    if (event.kind == EventKind::Loaded) {
        // Set before the handlers run, so that an onAdLoaded handler can call Show straight away.
        ad.loaded = true;
    }
    ad.Raise(event, settings.reward);
}

// Draws are taken in the order loads come due, so a seed fixes which loads fill.
void LocalAdNetworkCore::DecideFill(NetworkEvent& event)
{
    // Returns without drawing, so forced failures leave the random sequence where it was.
    if (loadsFail) {
        event.kind = EventKind::FailedToLoad;
        event.error = {AdErrorCode::NetworkError, "the ad network was told to fail"};
        return;
    }
    // The generator yields 0 to 2^32 - 1, so the draw is at least 0 and below 1: rate 1 fills
    // every load and rate 0 none. An output of 3221225472 gives 0.75, which fails at rate 0.5.
    const double draw = static_cast<double>(random()) / 4294967296.0;
    if (draw >= fillRate) {
        event.kind = EventKind::FailedToLoad;
        event.error = {AdErrorCode::NoFill, "no ad to serve for this request"};
    }
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings)
    : core(std::make_shared<LocalAdNetworkCore>(settings))
{
}

// Ad objects may keep the core alive; it stops with the network all the same.
LocalAdNetwork::~LocalAdNetwork()
{
    core->Stop();
}

void LocalAdNetwork::Initialize(std::string_view applicationId)
{
    // Load reads this when it is called, so a load made earlier still fails even if the id is set
    // before the next Pump.
    core->applicationId = applicationId;
}

std::unique_ptr<BannerView> LocalAdNetwork::CreateBannerView(std::string_view unitId, AdSize size,
                                                             AdPosition position)
{
    // Passing the shared pointer gives the view its own share of the core, so its calls stay valid
    // after this network is destroyed.
    return std::make_unique<LocalBannerView>(core, unitId, size, position);
}

std::unique_ptr<InterstitialAd> LocalAdNetwork::CreateInterstitialAd(std::string_view unitId)
{
    return std::make_unique<LocalInterstitialAd>(core, unitId);
}

RewardBasedVideoAd& LocalAdNetwork::RewardBasedVideo()
{
    // The reference is valid as long as the core lives; unlike the other ad objects, the video
    // does not keep the core alive.
    return *core->video;
}

void LocalAdNetwork::Pump()
{
    core->Pump();
}

void LocalAdNetwork::AdvanceTime(float seconds)
{
    core->AdvanceTime(seconds);
}

void LocalAdNetwork::CompleteShowing()
{
    core->CompleteShowing();
}

void LocalAdNetwork::CloseShowing()
{
    core->CloseShowing();
}

AdPresentation LocalAdNetwork::Presentation() const
{
    return core->Presentation();
}

void LocalAdNetwork::SetAutoComplete(bool autoComplete)
{
    // Read at the next AdvanceTime, so turning it on also closes an ad whose countdown has already
    // reached 0.
    core->autoComplete = autoComplete;
}

void LocalAdNetwork::SetLoadsFail(bool fail)
{
    core->SetLoadsFail(fail);
}

void LocalAdNetwork::SetFillRate(double fillRate)
{
    core->SetFillRate(fillRate);
}

const std::string& LocalAdNetwork::ApplicationId() const
{
    return core->applicationId;
}

const std::vector<AdRequestRecord>& LocalAdNetwork::Requests() const
{
    return core->requests;
}

std::size_t LocalAdNetwork::PendingEvents() const
{
    return core->Pending();
}

}  // namespace vh
