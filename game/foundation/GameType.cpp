/*
 * Converts game types to and from integers and scene names, and gives their display names. Scene
 * names number the types from 1, while the enum values start at 0. One parser serves both scene
 * queries, so it must accept exactly what the two scene builders produce.
 */
#include "game/foundation/GameType.h"

namespace vh {

namespace {
// Indexed by the type's integer value, so the order must match the enum.
constexpr std::array<std::string_view, kGameTypeCount> kDisplayNames = {"SHOOT", "RACING 1", "SURVIVAL", "RACING 2"};
constexpr std::string_view kPrefix = "Gameplay";
constexpr std::string_view kOnlineSuffix = "Multiplayer";
}  // namespace

std::optional<GameType> GameTypeFromInt(int typeGame) {
    if (typeGame < 0 || typeGame >= kGameTypeCount) return std::nullopt;
    return static_cast<GameType>(typeGame);
}

std::string_view DisplayName(GameType type) { return kDisplayNames[ToInt(type)]; }

std::string OfflineScene(GameType type) { return std::string(kPrefix) + std::to_string(ToInt(type) + 1); }

std::string OnlineScene(GameType type) { return OfflineScene(type) + std::string(kOnlineSuffix); }

// Parsed without building strings: some components ask while the frame runs.
std::optional<GameplayScene> ParseGameplayScene(std::string_view sceneName) {
    if (!sceneName.starts_with(kPrefix)) return std::nullopt;
    std::string_view rest = sceneName.substr(kPrefix.size());
    // Reads a single digit, which holds for at most nine types.
    if (rest.empty() || rest[0] < '1' || rest[0] > '0' + kGameTypeCount) return std::nullopt;
    std::string_view tail = rest.substr(1);
    // "Gameplay3" gives type 2 offline, "Gameplay3Multiplayer" the same type online, "Gameplay3x"
    // nothing.
    if (!tail.empty() && tail != kOnlineSuffix) return std::nullopt;
    return GameplayScene{static_cast<GameType>(rest[0] - '1'), !tail.empty()};
}

std::optional<GameType> GameTypeOfScene(std::string_view sceneName) {
    auto scene = ParseGameplayScene(sceneName);
    return scene ? std::optional(scene->type) : std::nullopt;
}

bool IsOnlineScene(std::string_view sceneName) {
    auto scene = ParseGameplayScene(sceneName);
    return scene && scene->online;
}

}  // namespace vh
