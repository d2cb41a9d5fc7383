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

// Scene names are read every frame by several components: parsed without building strings.
int FromSceneName(std::string_view sceneName) {
    if (!sceneName.starts_with(kPrefix)) return -1;
    std::string_view rest = sceneName.substr(kPrefix.size());
    if (rest.empty() || rest[0] < '1' || rest[0] > '0' + Count) return -1;
    std::string_view tail = rest.substr(1);
    if (!tail.empty() && tail != kOnlineSuffix) return -1;
    return rest[0] - '1';
}

bool IsOnlineScene(std::string_view sceneName) {
    return FromSceneName(sceneName) >= 0 && sceneName.ends_with(kOnlineSuffix);
}

int OfActiveScene() {
    Scene* scene = App::Current().activeScene();
    return scene ? FromSceneName(scene->name()) : -1;
}

}  // namespace vh::GameType
