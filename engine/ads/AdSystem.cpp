#include "engine/ads/AdSystem.h"

#include "engine/ads/AdOverlay.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"

namespace vh {

AdSystem::AdSystem(const LocalAdNetworkSettings& settings)
    : overlay(std::make_unique<AdOverlay>([this] {
          if (local) local->CloseShowing();
      }))
{
    SetService(std::make_shared<LocalAdNetwork>(settings));
}

AdSystem::~AdSystem() = default;

LocalAdNetworkSettings AdSystem::DefaultSettings()
{
    LocalAdNetworkSettings settings;
    settings.autoComplete = true;
    return settings;
}

void AdSystem::SetService(std::shared_ptr<AdService> replacement)
{
    if (!replacement) {
        return;
    }
    service = std::move(replacement);
    local = dynamic_cast<LocalAdNetwork*>(service.get());
}

void AdSystem::SetInteractive(bool interactive)
{
    if (local) {
        local->SetAutoComplete(!interactive);
    }
}

void AdSystem::SceneLoaded(Scene& scene)
{
    ShowOverlay(scene);
}

void AdSystem::BeforeUpdate(Scene& scene)
{
    if (local) {
        local->AdvanceTime(scene.app().time.unscaledDeltaTime);
    }
    service->Pump();
    ShowOverlay(scene);
}

// Changes made by the frame's taps and updates (an ad shown, closed) are on screen when it is drawn.
void AdSystem::EndFrame(Scene& scene)
{
    ShowOverlay(scene);
}

// Another service draws its ads itself, and the platform pauses the game under them: the overlay
// then stays empty. The built-in network's full-screen ads take the screen as another app's would,
// so the game is paused while one is up and resumes when it has gone.
void AdSystem::ShowOverlay(Scene& scene)
{
    if (!local) {
        overlay->Follow({});
        return;
    }
    const AdPresentation presentation = local->Presentation();
    overlay->Attach(scene);
    overlay->Follow(presentation);
    const bool fullScreen = presentation.showing != ShowingAd::None;
    if (fullScreen != pausedForAd) {
        pausedForAd = fullScreen;
        scene.app().Pause(fullScreen);
    }
}

}  // namespace vh
