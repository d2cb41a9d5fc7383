#include "game/foundation/BuildSettings.h"

// The parser checks some of its expectations about the text with assertions before it reports
// the text's fault ("[" at the end of a line is one): the settings file is input, so it must
// answer with its error message in every build, never abort.
#define TOML_ASSERT(expr) static_assert(true)
#include <toml++/toml.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace vh {

namespace {
// The parser's test for non-ASCII horizontal white space (toml++ 3.3) reaches a point it marks
// unreachable for the characters U+2CDE..U+30D7 (but U+3000) and U+FBC6..U+FEFE: undefined
// behaviour on a file that holds one. Such a file is refused before the parser reads it.
std::optional<char32_t> CharacterTheParserMishandles(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xF0) != 0xE0 || i + 2 >= text.size()) continue;  // those all take three bytes
        char32_t c = (char32_t(byte & 0x0F) << 12) | (char32_t(text[i + 1] & 0x3F) << 6) | char32_t(text[i + 2] & 0x3F);
        if ((c >= 0x2CDE && c <= 0x30D7 && c != 0x3000) || (c >= 0xFBC6 && c <= 0xFEFE)) return c;
    }
    return std::nullopt;
}

bool Need(const toml::table& t, std::string_view path, std::string& out, const std::string& file, std::string& error) {
    auto v = t.at_path(path).value<std::string>();
    if (!v) {
        error = file + ": missing entry '" + std::string(path) + "'";
        return false;
    }
    out = *v;
    return true;
}
}  // namespace

std::optional<BuildSettings> BuildSettings::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (auto c = CharacterTheParserMishandles(text)) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
        error = path + ": holds a character the settings parser cannot read (" + code + ")";
        return std::nullopt;
    }
    toml::table t;
    try {
        t = toml::parse(text, path);
    } catch (const toml::parse_error& e) {
        error = path + ": " + std::string(e.description());
        return std::nullopt;
    }
    BuildSettings s;
    if (!Need(t, "store.package", s.storePackage, path, error) ||
        !Need(t, "ads.application", s.adApplicationId, path, error) ||
        !Need(t, "ads.banner", s.adBannerId, path, error) ||
        !Need(t, "ads.interstitial", s.adInterstitialId, path, error) ||
        !Need(t, "ads.rewarded", s.adRewardedId, path, error) ||
        !Need(t, "net.application", s.netApplication, path, error))
        return std::nullopt;
    const toml::array* titles = t.at_path("store.titles").as_array();
    if (!titles || titles->size() != 20) {
        error = path + ": entry 'store.titles' must list 20 titles";
        return std::nullopt;
    }
    for (size_t i = 0; i < titles->size(); ++i) {
        const toml::table* title = (*titles)[i].as_table();
        std::string prefix = "store.titles[" + std::to_string(i) + "]";
        auto name = title ? title->at_path("name").value<std::string>() : std::nullopt;
        auto link = title ? title->at_path("link").value<std::string>() : std::nullopt;
        if (!name || !link) {
            error = path + ": missing entry '" + prefix + (name ? ".link'" : ".name'");
            return std::nullopt;
        }
        s.titles.push_back({*name, *link});
    }
    if (const toml::array* servers = t.at_path("net.servers").as_array())
        for (auto& v : *servers)
            if (auto str = v.value<std::string>()) s.servers.push_back(*str);
    return s;
}

std::string BuildSettings::DefaultPath() { return VH_SOURCE_DIR "/content/build-settings.toml"; }

}  // namespace vh
