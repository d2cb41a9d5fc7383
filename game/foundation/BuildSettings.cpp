#include "game/foundation/BuildSettings.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "game/foundation/BuildSettingsText.h"

// The parser checks some of its expectations about the text with assertions before it reports
// the text's fault ("[" at the end of a line is one): the settings file is input, so it must
// answer with its error message in every build, never abort. Where NDEBUG is set the parser
// would hand the same expectations to the compiler as facts (with clang), so it is read as
// though it were not.
#define TOML_ASSERT(expr) static_assert(true)
#pragma push_macro("NDEBUG")
#undef NDEBUG
#include <toml++/toml.h>
#pragma pop_macro("NDEBUG")

namespace vh {

namespace {
// The string at `node`, with the file's own characters; none where it holds no string.
std::optional<std::string> StringOf(const toml::node* node, const SettingsText& text) {
    const std::optional<std::string_view> v = node ? node->value<std::string_view>() : std::nullopt;
    if (!v) return std::nullopt;
    return text.Restore(*v);
}

bool Need(const toml::table& t, std::string_view path, std::string& out, const std::string& file,
          const SettingsText& text, std::string& error) {
    auto v = StringOf(t.at_path(path).node(), text);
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
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!file.is_open() || file.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    SettingsText settingsText;
    if (!settingsText.Prepare(text, error)) {
        error = path + ": " + error;
        return std::nullopt;
    }
    toml::table t;
    try {
        t = toml::parse(settingsText.ParserText(), path);
    } catch (const toml::parse_error& e) {
        const toml::source_position at = e.source().begin;
        error = path + ": line " + std::to_string(at.line) + ", column " + std::to_string(at.column) + ": " +
                settingsText.Restore(e.description());
        return std::nullopt;
    }
    BuildSettings s;
    if (!Need(t, "store.package", s.storePackage, path, settingsText, error) ||
        !Need(t, "ads.application", s.adApplicationId, path, settingsText, error) ||
        !Need(t, "ads.banner", s.adBannerId, path, settingsText, error) ||
        !Need(t, "ads.interstitial", s.adInterstitialId, path, settingsText, error) ||
        !Need(t, "ads.rewarded", s.adRewardedId, path, settingsText, error) ||
        !Need(t, "net.application", s.netApplication, path, settingsText, error))
        return std::nullopt;
    const toml::array* titles = t.at_path("store.titles").as_array();
    if (!titles || titles->size() != 20) {
        error = path + ": entry 'store.titles' must list 20 titles";
        return std::nullopt;
    }
    for (size_t i = 0; i < titles->size(); ++i) {
        const toml::table* title = (*titles)[i].as_table();
        std::string prefix = "store.titles[" + std::to_string(i) + "]";
        auto name = title ? StringOf(title->at_path("name").node(), settingsText) : std::nullopt;
        auto link = title ? StringOf(title->at_path("link").node(), settingsText) : std::nullopt;
        if (!name || !link) {
            error = path + ": missing entry '" + prefix + (name ? ".link'" : ".name'");
            return std::nullopt;
        }
        s.titles.push_back({*name, *link});
    }
    if (const toml::array* servers = t.at_path("net.servers").as_array())
        for (auto& v : *servers)
            if (auto str = StringOf(&v, settingsText)) s.servers.push_back(*str);
    return s;
}

std::vector<std::string> BuildSettings::SearchPaths() {
    namespace fs = std::filesystem;
    constexpr const char* kFile = "build-settings.toml";
    std::vector<std::string> paths;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        fs::path dir = exe.parent_path();
        paths.push_back((dir / kFile).string());
        // An install keeps its data in share/vornhelm beside bin, wherever it was moved.
        paths.push_back((dir.parent_path() / "share" / "vornhelm" / kFile).string());
    }
    paths.push_back(std::string(VH_INSTALL_DATADIR) + "/" + kFile);
    paths.push_back(std::string(VH_SOURCE_DIR) + "/content/" + kFile);
    return paths;
}

std::string BuildSettings::DefaultPath() {
    std::vector<std::string> paths = SearchPaths();
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return paths.front();
}

}  // namespace vh
