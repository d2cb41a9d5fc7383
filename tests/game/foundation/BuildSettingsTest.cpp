// The build settings file: the shipped one loads; a damaged one fails with a message naming the
// file and never stops the program.
#include "game/foundation/BuildSettings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace vh {
namespace {

TEST(BuildSettingsTest, TheShippedFileLoadsWithItsTwentyTitles) {
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    ASSERT_TRUE(settings) << error;
    EXPECT_EQ(settings->titles.size(), 20u);
    EXPECT_FALSE(settings->storePackage.empty());
}

TEST(BuildSettingsTest, ADamagedFileFailsWithAMessageNamingIt) {
    std::string pattern = (std::filesystem::temp_directory_path() / "vh-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string path = pattern + "/settings.toml";
    // Found by fuzzing: "[" at a line's end tripped the parser's assertion before it reported it.
    for (const char* text : {"[\n", "[", "[[\n", "[store\npackage = 1\n", "store.package = \"x\"\n", "\xff\xfe"}) {
        SCOPED_TRACE(text);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        std::string error;
        EXPECT_FALSE(BuildSettings::Load(path, error));
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
}  // namespace vh
