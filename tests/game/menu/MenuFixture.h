#pragma once
// A headless game with helpers for the menu scene: its controller, the clicks the sound manager
// played, and stepping until a scene change.
#include <memory>
#include <string>

#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/AudioSource.h"
#include "game/foundation/SoundManager.h"
#include "game/menu/Menu.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {

class MenuFixture : public GameFixture {
protected:
    // Ads never finish loading within a test, so the stored ad flags are what the test writes;
    // the clock stands at noon, far from the midnight rule of skin tries.
    MenuFixture() {
        app.clock.Set(12, 0, 0);
        LocalAdNetworkSettings settings;
        settings.latency = 3600;
        app.FindService<AdSystem>()->SetService(std::make_shared<LocalAdNetwork>(settings));
    }

    Menu& menu() { return *Menu::Instance(); }

    // Steps frames until the active scene is `name`; false if it is not after `limit` frames.
    bool StepUntilScene(const std::string& name, int limit = 600) {
        for (int i = 0; i < limit && scene().name() != name; ++i) app.Step();
        return scene().name() == name;
    }

    // Clicks played by the sound manager so far, and the clip of the last one.
    int Clicks() { return SoundManager::Instance()->audioSource->playCount(); }
    bool LastClickWasWrong() {
        auto& sound = SoundManager::Instance();
        return sound->audioSource->clip == sound->clickWrong;
    }
};

}  // namespace vh::test
