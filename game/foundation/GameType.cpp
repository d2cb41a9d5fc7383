#include "game/foundation/GameType.h"

#include <array>

#include "engine/core/App.h"

namespace vh::GameType {

namespace {
constexpr std::array<std::string_view, Count> kDisplayNames = {"SHOOT", "RACING 1", "SURVIVAL", "RACING 2"};
constexpr std::string_view kPrefix = "Gameplay";
constexpr std::string_view kOnlineSuffix = "Multiplayer";

bool Valid(int typeGame) { return typeGame >= 0 && typeGame < Count; }
}  // namespace

std::string_view DisplayName(int typeGame) { return Valid(typeGame) ? kDisplayNames[typeGame] : ""; }

std::string OfflineScene(int typeGame) { return std::string(kPrefix) + std::to_string(typeGame + 1); }

std::string OnlineScene(int typeGame) { return OfflineScene(typeGame) + std::string(kOnlineSuffix); }

int FromSceneName(std::string_view sceneName) {
    for (int t = 0; t < Count; ++t)
        if (sceneName == OfflineScene(t) || sceneName == OnlineScene(t)) return t;
    return -1;
}

bool IsOnlineScene(std::string_view sceneName) {
    int t = FromSceneName(sceneName);
    return t >= 0 && sceneName == OnlineScene(t);
}

int OfActiveScene() {
    Scene* scene = App::Current().activeScene();
    return scene ? FromSceneName(scene->name()) : -1;
}

}  // namespace vh::GameType
