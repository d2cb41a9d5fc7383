// The rewarded video of the menu's skin try, played by a script as the headless game plays it:
// the script closes it early with the ad's close control, or lets it run to its end.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include "automation/ScriptRunner.h"
#include "engine/ads/AdSystem.h"
#include "engine/ads/LocalAdNetwork.h"
#include "game/ads/AdManager.h"
#include "game/foundation/ProfileKeys.h"
#include "game/menu/Menu.h"
#include "tests/engine/ads/StepUntil.h"
#include "tests/game/support/GameFixture.h"

namespace vh::test {
namespace {


struct ScriptCase {
    const char* name;
    const char* script;
    bool tryGranted;
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// The headless game's ad network (full-screen ads complete by themselves once their time has run
// out), answering at once; the menu on skin 6, whose try is not running, at noon.
class AdScript : public GameFixture, public testing::WithParamInterface<ScriptCase> {
protected:
    AdScript() {
        LocalAdNetworkSettings settings = AdSystem::DefaultSettings();
        settings.latency = 0;
        app.FindService<AdSystem>()->SetService(std::make_shared<LocalAdNetwork>(settings));
        app.clock.Set(12, 0, 0);
        store().SetString(Keys::FirstPlayername, Keys::Ok);
        store().SetInt(Keys::MainIDSkin, 6);
        store().SetInt(Keys::TimeIDTry(6), -1);
    }

    bool StepUntil(const std::function<bool()>& done) { return test::StepUntil(app, done); }
};

TEST_P(AdScript, DecidesHowTheVideoEndsAndSoWhetherTheTryIsGranted) {
    const ScriptCase& c = GetParam();
    Load("Menu");
    ASSERT_TRUE(StepUntil([&] { return Menu::Instance()->buttonTry->interactable; }));
    ASSERT_TRUE(Click("ButtonTry"));
    AdManager& ads = *AdManager::Instance();
    ASSERT_TRUE(StepUntil([&] { return ads.isPaused; }));

    std::ostringstream out;
    ScriptRunner runner(app, out);
    std::istringstream script(c.script);
    runner.Load(script);
    ASSERT_TRUE(runner.Run()) << out.str();
    ASSERT_TRUE(StepUntil([&] { return !ads.isPaused && !IsActive("AdRewardedVideo"); }));

    if (c.tryGranted) {
        EXPECT_TRUE(StepUntil([&] { return store().GetInt(Keys::TimeIDTry(6)) != -1; }));
    } else {
        Seconds(3);
        EXPECT_EQ(store().GetInt(Keys::TimeIDTry(6)), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AdScript,
                         testing::Values(ScriptCase{"ClosedEarly", "seconds 1\nclick AdClose\n", false},
                                         ScriptCase{"RunToItsEnd", "seconds 6\n", true}),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vh::test
