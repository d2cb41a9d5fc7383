#pragma once
// The settings of a build, read from content/build-settings.toml at start: the store links, the
// advertising ids and the networking identity. The game reads them through the App's service.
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
    // The settings file of the source tree (tests and the default run).
    static std::string DefaultPath();
};

}  // namespace vh
