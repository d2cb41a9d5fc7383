#include "engine/ads/AdSystem.h"

#include "engine/core/App.h"
#include "engine/core/Scene.h"

namespace vh {

AdSystem::AdSystem(const LocalAdNetworkSettings& settings)
{
    SetService(std::make_shared<LocalAdNetwork>(settings));
}

LocalAdNetworkSettings AdSystem::DefaultSettings()
{
    LocalAdNetworkSettings settings;
    settings.autoComplete = true;
    return settings;
}

AdSystem* AdSystem::Of(const App& app)
{
    return app.FindSystem<AdSystem>();
}

void AdSystem::SetService(std::shared_ptr<AdService> replacement)
{
    if (!replacement) {
        return;
    }
    service = std::move(replacement);
    local = dynamic_cast<LocalAdNetwork*>(service.get());
}

void AdSystem::BeforeUpdate(Scene& scene)
{
    if (local) {
        local->AdvanceTime(scene.app().time.unscaledDeltaTime);
    }
    service->Pump();
}

}  // namespace vh
