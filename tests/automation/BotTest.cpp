// Each game type's bot, from a fresh profile, wins level 1 offline and opens level 2.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "automation/BotPlay.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {
namespace {

struct Case {
    GameType typeGame;
    uint64_t seed;
};

void PrintTo(const Case& c, std::ostream* out) { *out << DisplayName(c.typeGame) << ", seed " << c.seed; }

std::string Name(const testing::TestParamInfo<Case>& info) {
    std::string name(DisplayName(info.param.typeGame));
    std::erase(name, ' ');
    return name + "Seed" + std::to_string(info.param.seed);
}

class BotWinsLevelOne : public testing::TestWithParam<Case> {};

TEST_P(BotWinsLevelOne, AndTheNextLevelIsUnlocked) {
    const auto [t, seed] = GetParam();
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    ASSERT_TRUE(settings) << error;
    AppOptions options;
    options.seed = seed;
    App app(options);
    PrepareBotApp(app, *settings);

    RunResult run = PlayRun(app, t, Keys::Level, 180);

    ASSERT_TRUE(run.ended) << "no result after " << run.seconds << " s";
    EXPECT_TRUE(run.won) << "lost after " << run.seconds << " s";
    GameObject* result = app.activeScene()->Find("resultGameText");
    ASSERT_TRUE(result) << "the result panel is not shown";
    EXPECT_EQ(result->GetComponent<Text>()->text, "WIN!");
    EXPECT_EQ(app.store().GetString(Keys::LevelMode(ToInt(t), 1)), Keys::Ok);
    EXPECT_EQ(app.store().GetInt(Keys::CurrentLevel(ToInt(t))), 1);
}

std::vector<Case> AllTypesAndSeeds() {
    std::vector<Case> cases;
    for (GameType t : kGameTypes)
        for (uint64_t seed : {1, 2, 3}) cases.push_back({t, seed});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryGameType, BotWinsLevelOne, testing::ValuesIn(AllTypesAndSeeds()), Name);

// A long road has pieces far taller than the one before them, which a steady rhythm of hops
// never gets over; the road-race bot climbs them and finishes a level as long as an online road.
class RoadRaceBot : public testing::TestWithParam<uint64_t> {};

TEST_P(RoadRaceBot, FinishesARoadAsLongAsAnOnlineOne) {
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    ASSERT_TRUE(settings) << error;
    AppOptions options;
    options.seed = GetParam();
    App app(options);
    PrepareBotApp(app, *settings);
    // Stored level 12 is a road of 31 units, the goal 33 from the start.
    app.store().SetInt(Keys::CurrentLevel(ToInt(GameType::Racing1)), 12);

    RunResult run = PlayRun(app, GameType::Racing1, Keys::Level, 120);

    EXPECT_TRUE(run.won) << "no win after " << run.seconds << " s";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoadRaceBot, testing::Values(1, 2, 3));

}  // namespace
}  // namespace vh
