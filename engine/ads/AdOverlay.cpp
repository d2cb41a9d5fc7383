#include "engine/ads/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {

// The look of a plain test ad: a light banner, a dark full-screen backdrop, a yellow "Ad" badge.
constexpr Color kBannerFace{0.97f, 0.97f, 0.98f, 1.0f};
constexpr Color kBannerEdge{0.78f, 0.8f, 0.85f, 1.0f};
constexpr Color kBadge{0.98f, 0.76f, 0.18f, 1.0f};
constexpr Color kInk{0.13f, 0.15f, 0.2f, 1.0f};
constexpr Color kMutedInk{0.42f, 0.45f, 0.52f, 1.0f};
constexpr Color kBackdrop{0.05f, 0.06f, 0.09f, 1.0f};
constexpr Color kCloseFace{1.0f, 1.0f, 1.0f, 0.2f};
constexpr Color kPill{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kTrack{1.0f, 1.0f, 1.0f, 0.25f};

constexpr const char* kNetworkName = "Vornhelm ad network";

// Where a rectangle sits in its parent: anchors (fractions of the parent), the offset of its
// centre from them and its size in reference pixels.
struct Place {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{0, 0};
};

// A rectangle of `size` whose centre stands `position` from the `anchor` point of the parent.
Place At(Vector2 anchor, Vector2 position, Vector2 size) { return {anchor, anchor, position, size}; }

// The whole of the parent.
constexpr Place kFill{{0, 0}, {1, 1}, {0, 0}, {0, 0}};

GameObject& Part(Scene& scene, GameObject& parent, std::string name, const Place& place) {
    GameObject& object = scene.CreateObject(std::move(name), &parent);
    object.layer = Layers::UI;
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = place.anchorMin;
    rect.anchorMax = place.anchorMax;
    rect.anchoredPosition = place.position;
    rect.sizeDelta = place.size;
    return object;
}

Image& AddImage(GameObject& object, Color color, std::string sprite = "", float corner = 0) {
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.sprite = std::move(sprite);
    image.cornerRadius = corner;
    return image;
}

Text& AddText(Scene& scene, GameObject& parent, std::string name, std::string value, const Place& place,
              int fontSize, Color color, bool bold = false) {
    auto& text = Part(scene, parent, std::move(name), place).AddComponent<Text>();
    text.text = std::move(value);
    text.fontSize = fontSize;
    text.color = color;
    text.bold = bold;
    return text;
}

// The yellow "Ad" mark every ad carries.
void AddBadge(Scene& scene, GameObject& parent, const Place& place) {
    GameObject& badge = Part(scene, parent, "AdBadge", place);
    AddImage(badge, kBadge, "", 6);
    AddText(scene, badge, "Label", "Ad", kFill, 20, kInk, true);
}

// The round close control in the top right corner of a full-screen ad.
void AddClose(Scene& scene, GameObject& screen, const std::function<void()>& close) {
    GameObject& object = Part(scene, screen, "AdClose", At({1, 1}, {-56, -52}, {64, 64}));
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = &AddImage(object, kCloseFace, "round");
    button.AddListener(close);
    AddText(scene, object, "Label", "\u2715", kFill, 30, Color::White(), true);
}

}  // namespace

AdOverlay::AdOverlay(std::function<void()> close) : close(std::move(close)) {}

void AdOverlay::Attach(Scene& scene) {
    if (!root) Build(scene);
}

void AdOverlay::Build(Scene& scene) {
    putAway = false;
    GameObject& overlay = scene.CreateObject("AdOverlay");
    overlay.layer = Layers::UI;
    overlay.SetActive(false);
    overlay.AddComponent<Canvas>().sortingOrder = kSortingOrder;
    overlay.AddComponent<RectTransform>();
    scene.DontDestroyOnLoad(overlay);
    root = overlay;

    // The banner strip; Follow sizes and anchors it as the network says.
    GameObject& strip = Part(scene, overlay, "AdBanner", {});
    AddImage(strip, kBannerFace);
    AddImage(Part(scene, strip, "AdBannerEdge", {{0, 1}, {1, 1}, {0, -1}, {0, 2}}), kBannerEdge);
    AddBadge(scene, strip, At({0, 0.5f}, {64, 0}, {60, 32}));
    AddText(scene, strip, "AdBannerText", std::string("Test ad \u00B7 ") + kNetworkName, kFill, 28, kInk);
    banner = strip;
    bannerRect = strip.GetComponent<RectTransform>();

    // The interstitial: a card with the advertised title's picture over a backdrop that takes
    // every tap.
    GameObject& panel = Part(scene, overlay, "AdInterstitial", kFill);
    AddImage(panel, kBackdrop);
    AddBadge(scene, panel, At({0, 1}, {70, -52}, {64, 34}));
    GameObject& card = Part(scene, panel, "AdCard", At({0.5f, 0.5f}, {0, 0}, {720, 500}));
    AddImage(card, Color::White(), "", 24);
    AddImage(Part(scene, card, "AdCover", At({0.5f, 1}, {0, -184}, {672, 320})), Color::White(), "cover:6", 16);
    AddText(scene, card, "AdTitle", "Test ad", At({0.5f, 0}, {0, 110}, {672, 56}), 44, kInk, true);
    AddText(scene, card, "AdSubtitle", kNetworkName, At({0.5f, 0}, {0, 58}, {672, 36}), 26, kMutedInk);
    AddClose(scene, panel, close);
    interstitial = panel;

    // The rewarded video: the picture over the whole screen, the countdown to the reward and the
    // video's progress along the bottom edge.
    GameObject& screen = Part(scene, overlay, "AdRewardedVideo", kFill);
    AddImage(screen, Color::Black());
    AddImage(Part(scene, screen, "AdVideo", kFill), Color::White(), "cover:4");
    AddText(scene, screen, "AdTitle", "Test video ad", At({0.5f, 0.5f}, {0, 30}, {1000, 72}), 56, Color::White(),
            true);
    AddText(scene, screen, "AdSubtitle", kNetworkName, At({0.5f, 0.5f}, {0, -30}, {1000, 40}), 28,
            Color::White(0.85f));
    GameObject& pill = Part(scene, screen, "AdCountdownPill", At({0, 1}, {168, -52}, {256, 52}));
    AddImage(pill, kPill, "", 26);
    countdown = AddText(scene, pill, "AdCountdown", "", kFill, 26, Color::White(), true);
    GameObject& track = Part(scene, screen, "AdProgress", {{0, 0}, {1, 0}, {0, 4}, {0, 8}});
    AddImage(track, kTrack);
    GameObject& fill = Part(scene, track, "AdProgressFill", kFill);
    AddImage(fill, kBadge);
    progressFill = fill.GetComponent<RectTransform>();
    AddClose(scene, screen, close);
    video = screen;
}

void AdOverlay::Follow(const AdPresentation& presentation) {
    if (!root) return;
    const bool interstitialOn = presentation.showing == ShowingAd::Interstitial;
    const bool videoOn = presentation.showing == ShowingAd::RewardedVideo;
    // Most frames show no ad: once the overlay has been put away, it stays so until one comes.
    const bool nothing = !presentation.bannerVisible && !interstitialOn && !videoOn;
    if (nothing && putAway && !root->activeSelf()) return;
    putAway = nothing;
    root->SetActive(presentation.bannerVisible || interstitialOn || videoOn);
    // A full-screen ad takes every tap and the back key; a banner leaves them to the game.
    root->GetComponent<Canvas>()->modal = interstitialOn || videoOn;
    banner->SetActive(presentation.bannerVisible);
    interstitial->SetActive(interstitialOn);
    video->SetActive(videoOn);

    if (presentation.bannerVisible) {
        // The network sizes the banner in screen pixels; the canvas lays out in reference pixels.
        const App& app = root->app();
        const float scale = root->GetComponent<Canvas>()->ScaleFactor();
        const float edge = presentation.bannerPosition == AdPosition::Bottom ? 0.0f : 1.0f;
        RectTransform& rect = *bannerRect;
        rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, edge};
        rect.anchoredPosition = {0, 0};
        rect.sizeDelta = {static_cast<float>(presentation.bannerSize.PixelWidth(app.screenWidth)) / scale,
                          static_cast<float>(presentation.bannerSize.PixelHeight(app.screenWidth, app.screenHeight)) /
                              scale};
    }
    if (videoOn) {
        countdown->text = presentation.rewardEarned
                              ? std::string("Reward earned")
                              : "Reward in " + std::to_string(static_cast<int>(std::ceil(presentation.secondsLeft)));
        const float watched = presentation.seconds > 0 ? 1.0f - presentation.secondsLeft / presentation.seconds : 1.0f;
        progressFill->anchorMax.x = std::clamp(watched, 0.0f, 1.0f);
    }
}

}  // namespace vh
