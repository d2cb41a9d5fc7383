// The first-play hint: one line the first time each game type is played, gone after a few seconds
// of play, and never again once shown.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/foundation/FirstPlayHint.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

// The clock stands far from a new minute, so no interstitial comes up to pause the game.
class FirstPlayHintTest : public PlayFixture {
protected:
    FirstPlayHintTest() { app.clock.Set(12, 0, 0); }
};

TEST_F(FirstPlayHintTest, EachGameTypeShowsItsOwnHintOnceAndItFadesAfterAFewSecondsOfPlay) {
    std::set<std::string> hints;
    for (GameType type : kGameTypes) {
        SCOPED_TRACE(DisplayName(type));
        Play(type);
        ASSERT_TRUE(IsActive("FirstPlayHint"));
        const std::string hint = TextOf("hintText");
        EXPECT_FALSE(hint.empty());
        hints.insert(hint);
        EXPECT_EQ(store().GetString(Keys::FirstPlayHint(ToInt(type))), Keys::Ok);

        // Stopped time does not count.
        app.time.timeScale = 0;
        Seconds(10);
        EXPECT_TRUE(IsActive("FirstPlayHint"));
        app.time.timeScale = 1;
        Seconds(8);
        EXPECT_FALSE(IsActive("FirstPlayHint"));

        Play(type, Keys::Endless);
        EXPECT_FALSE(IsActive("FirstPlayHint"));
    }
    EXPECT_EQ(hints.size(), static_cast<size_t>(kGameTypeCount));
}

// The hint tells what an offline run wants; an online match opens on its waiting card, where a
// hint would cover the card and use up the first play of the offline run it belongs to.
TEST_F(FirstPlayHintTest, AnOnlineMatchShowsNoHintAndLeavesTheFirstOfflinePlayItsOwn) {
    for (GameType type : kGameTypes) {
        SCOPED_TRACE(DisplayName(type));
        store().SetInt(Keys::TypeGame, ToInt(type));
        store().SetInt(Keys::SizeRoom, 2);
        Load(OnlineScene(type));
        Seconds(1);
        EXPECT_EQ(Count("FirstPlayHint"), 0);
        EXPECT_EQ(store().GetString(Keys::FirstPlayHint(ToInt(type))), "");
        app.Service<NetService>().client().Disconnect();

        Play(type);
        EXPECT_TRUE(IsActive("FirstPlayHint"));
    }
}

}  // namespace
}  // namespace vh::test
