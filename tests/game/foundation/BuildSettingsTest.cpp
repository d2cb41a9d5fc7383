// The build settings file: the shipped one loads; a damaged one fails with a message naming the
// file (and, where the text is at fault, the line and column) and never stops the program; any
// character the format allows reads as written wherever it stands.
#include "game/foundation/BuildSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace vh {
namespace {

// Settings files written into a folder of their own, removed at the end.
class SettingsFiles {
public:
    SettingsFiles() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vh-settings-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~SettingsFiles() {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    // Writes `text` as the file; its path.
    std::string Write(const std::string& text) const {
        const std::string path = folder + "/settings.toml";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path;
    }
    std::string folder;
};

std::string ShippedText() {
    std::ifstream file(BuildSettings::DefaultPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `text` with its first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(BuildSettingsTest, TheShippedFileLoadsWithItsTwentyTitles) {
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->titles.size(), 20u);
    EXPECT_FALSE(settings->storePackage.empty());
}

TEST(BuildSettingsTest, ADamagedFileFailsWithAMessageNamingItAndWhere) {
    SettingsFiles files;
    ASSERT_FALSE(files.folder.empty());
    // Each text, and where its message says the fault is ("" where the text is whole but an
    // entry is not). Most were found by fuzzing: the parser tripped its own assertion ("[" at a
    // line's end) or, asking whether a character beyond ASCII is white space, reached a point it
    // marks unreachable (U+00A1..U+0499, U+2C5E..U+3057, U+FB26..U+FEFE).
    std::vector<std::pair<std::string, std::string>> cases = {
        {"[\n", "line 1, column 2"},
        {"[", "line 1, column 2"},
        {"[[\n", "line 1, column 3"},
        {"[store\npackage = 1\n", "line 1, column 7"},
        {"store.package = \"x\"\n", ""},
        {"a\xc2\xa1= 1\n", "line 1, column 2"},                      // U+00A1 in a key
        {"[store]\xd2\x99\n", "line 1, column 8"},                    // U+0499 after a table
        {"a = 1\xe2\xb1\x9e\n", "line 1, column 6"},                 // U+2C5E after a number
        {"a = [1, \xe3\x81\x97]\n", "line 1, column 9"},            // U+3057 in an array
        {"link =0\"x\xc3\x98\"\n", "line 1, column 8"},             // read on by a number's scan
        {"a = 1979-05-27 \xef\xbb\xbe\n", "line 1, column 16"},     // U+FEFE after a date
        {"a = \"\"\"\\\xef\xac\xa6\"\"\"\n", "line 1, column 9"},   // U+FB26 after '\'
        {"a = \"\"\"\\  \xc3\xa9\n\"\"\"\n", "line 1, column 11"},  // after a line-ending '\'
        {"\xff\xfe", "line 1, column 1: not UTF-8"},
        {"a = \"x\"\n\xc3", "line 2, column 1: not UTF-8"},          // cut short
        {"a = \"\xed\xa0\x80\"\n", "line 1, column 6: not UTF-8"},  // a surrogate
        {"a = \"\xc0\xaf\"\n", "line 1, column 6: not UTF-8"},      // an overlong '/'
    };
    // A character of each plane beyond the first leaves none for the reader to set characters
    // the parser mishandles aside in.
    std::string everyPlane = "a = '\xc2\xa1";
    for (char32_t plane = 1; plane <= 16; ++plane)
        everyPlane += {char(0xF0 | (plane >> 2)), char(0x80 | ((plane & 3) << 4)), char(0x80), char(0x80)};
    everyPlane += "'";
    cases.emplace_back(everyPlane, "every plane");
    for (const auto& [text, where] : cases) {
        SCOPED_TRACE(text);
        const std::string path = files.Write(text);
        std::string error;
        EXPECT_FALSE(BuildSettings::Load(path, error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(where), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(BuildSettings::Load(files.folder + "/absent.toml", error));
    EXPECT_EQ(error, files.folder + "/absent.toml: cannot be read");
}

TEST(BuildSettingsTest, CharactersBeyondAsciiReadAsWrittenWhereverTheFormatAllowsThem) {
    SettingsFiles files;
    ASSERT_FALSE(files.folder.empty());
    // Characters the parser mishandles, in every kind of string and in comments; beside them a
    // character of the first plane beyond the basic one and an escape naming one of the second,
    // which must not be taken for anything else.
    std::string text = ShippedText();
    text = Replaced(text, "name = \"Tidewright\"", "name = \"Cr\xc3\xa8me \\u00e9\xc3\xa9 \xd2\x99\" # \xc2\xa1\xef\xbb\xbe");
    text = Replaced(text, "name = \"Copperfall\"", "name = '\xe2\xb1\x9e\xe3\x80\x80\xe3\x81\x97'");
    text = Replaced(text, "name = \"Lanternfish\"", "name = \"\"\"\\\n    \xd1\x8e\xd1\x8e\\\n  \xef\xac\xa6\"\"\"");
    text = Replaced(text, "name = \"Skyloom\"", "name = '''\n\xc2\xa1'\xc2\xa1'''");
    text = Replaced(text, "name = \"Brambleway\"", "name = \"\xf0\x9f\x98\x80\\U000200E9\xc3\xa9\"");
    text = Replaced(text, "application = \"vornhelm\"", "application = \"vornhelm-\xc3\xa9\"");
    std::string error;
    auto settings = BuildSettings::Load(files.Write(text), error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->titles[0].name, "Cr\xc3\xa8me \xc3\xa9\xc3\xa9 \xd2\x99");
    EXPECT_EQ(settings->titles[1].name, "\xe2\xb1\x9e\xe3\x80\x80\xe3\x81\x97");
    EXPECT_EQ(settings->titles[2].name, "\xd1\x8e\xd1\x8e\xef\xac\xa6");
    EXPECT_EQ(settings->titles[3].name, "\xc2\xa1'\xc2\xa1");
    EXPECT_EQ(settings->titles[4].name, "\xf0\x9f\x98\x80\xf0\xa0\x83\xa9\xc3\xa9");
    EXPECT_EQ(settings->titles[5].name, "Quartz Hollow");
    EXPECT_EQ(settings->netApplication, "vornhelm-\xc3\xa9");
}

}  // namespace
}  // namespace vh
