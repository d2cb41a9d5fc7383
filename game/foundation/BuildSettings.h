#pragma once
// The settings of a build, read from build-settings.toml at start: the store links, the
// advertising ids and the networking identity. The game reads them through the App's service.
// The file is looked for beside the executable, then in the install's data directory, and
// last in the source tree's content/ (a developer's build run from where it was built).
#include <optional>
#include <string>
#include <vector>

namespace vh {

struct BuildSettings {
    struct Title {
        std::string name;
        std::string link;
    };
    std::string storePackage;      // this game's package id in the app store
    std::vector<Title> titles;     // the 20 other titles, by game id
    std::string adApplicationId;
    std::string adBannerId;
    std::string adInterstitialId;
    std::string adRewardedId;
    std::string netApplication;
    std::vector<std::string> servers;  // HOST:PORT; empty: the embedded server

    // Reads the file; on failure `error` names the file and the missing or bad entry.
    static std::optional<BuildSettings> Load(const std::string& path, std::string& error);
    // The places a settings file is looked for, in order.
    static std::vector<std::string> SearchPaths();
    // The first of them that holds a file; the first place when none does.
    static std::string DefaultPath();
};

}  // namespace vh
