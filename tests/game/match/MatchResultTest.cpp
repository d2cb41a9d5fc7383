// The end of an online match: the rating table, the place and rating texts, and the standings
// and ending rules of the evaluation, on guns whose results are set directly.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/MatchResult.h"
#include "game/match/Standings.h"

namespace vh::test {
namespace {

TEST(MatchResult, RatingChangesByRoomSizeAndPlace) {
    struct Case {
        int sizeRoom;
        // The expected change for first place comes first, so index i holds place i + 1.
        std::vector<int> byPlace;
    };
    // Rooms of 2, 4 and 6 have a rating table. In a room of 3 or 5, or with size 0, each place
    // changes nothing.
    for (const Case& c : {Case{2, {5, -3}}, Case{4, {10, 5, -2, -6}}, Case{6, {15, 9, 4, -2, -7, -12}},
                          Case{3, {0, 0, 0}}, Case{5, {0, 0, 0, 0, 0}}, Case{0, {0}}}) {
        SCOPED_TRACE("room of " + std::to_string(c.sizeRoom));
        for (size_t i = 0; i < c.byPlace.size(); ++i) EXPECT_EQ(RatingChange(c.sizeRoom, int(i) + 1), c.byPlace[i]);
        EXPECT_EQ(RatingChange(c.sizeRoom, 0), 0);
        // Places just outside the room, 0 and one past the last, yield 0. In a room of 2, place 3
        // is such a place.
        EXPECT_EQ(RatingChange(c.sizeRoom, c.sizeRoom + 1), 0);
    }
}

TEST(MatchResult, PlacesAndRatingReadAsAPlayerExpects) {
    EXPECT_EQ(PlaceText(1), "1ST");
    EXPECT_EQ(PlaceText(2), "2ND");
    EXPECT_EQ(PlaceText(3), "3RD");
    EXPECT_EQ(PlaceText(4), "4TH");
    EXPECT_EQ(PlaceText(6), "6TH");
    // The first number is the rating after the change, not before it: 1010 already includes the
    // 10. A change of zero is written with a plus.
    EXPECT_EQ(RatingText(1010, 10), "1010[+10]");
    EXPECT_EQ(RatingText(994, -6), "994[-6]");
    EXPECT_EQ(RatingText(1000, 0), "1000[+0]");
}

TEST(MatchResult, TheMatchRatingIsAddedAndKeptAsTheLastResult) {
    auto store = ProfileStore::InMemory();
    store->SetInt(Keys::Elo, 1000);
    StoreMatchRating(*store, -6);
    EXPECT_EQ(store->GetInt(Keys::Elo), 994);
    EXPECT_EQ(store->GetInt(Keys::ResultElo), -6);
    StoreQuitPenalty(*store);
    // The penalty takes 15 off the 994 left by the match. It does not touch the last result, which
    // stays at -6.
    EXPECT_EQ(store->GetInt(Keys::Elo), 979);
    EXPECT_EQ(store->GetInt(Keys::ResultElo), -6);
}

class StandingsTest : public ::testing::Test {
protected:
    StandingsTest() {
        // Guns are components and need an active scene to live in, so an empty one is registered
        // and loaded before the first is made.
        app.RegisterScene("Standings", [](Scene&) {});
        app.LoadScene("Standings");
    }
    using S = Player::StatusPlayer;
    // Builds a gun whose result is set by hand, so the rules can be tested without playing. `own`
    // marks the gun that belongs to this client; the others stand for copies of remote guns.
    Ref<Player> Gun(float distance, int score, S status, bool own = false) {
        app.MakeCurrent();
        auto& gun = app.activeScene()->CreateObject("gun").AddComponent<Player>();
        gun.distance = distance, gun.score = score, gun.statusPlayer = status, gun.isMainPlayer = own;
        return &gun;
    }
    App app;
};

TEST_F(StandingsTest, EqualResultsKeepTheRoomsOrder) {
    Guns guns = {Gun(3, 1, S::Start), Gun(5, 0, S::Start), Gun(3, 4, S::Start), Gun(5, 4, S::Start)};
    // Larger distances come first and ties keep their order in the list. The distances 3, 5, 3, 5
    // give indexes 1, 3, 0, 2; the scores play no part, although guns 1 and 3 differ in theirs.
    EXPECT_EQ(OrderedByDistance(guns), (Guns{guns[1], guns[3], guns[0], guns[2]}));
    EXPECT_EQ(OrderedByScore(guns), (Guns{guns[2], guns[3], guns[0], guns[1]}));
}

TEST_F(StandingsTest, RunningGunsComeFirstInTheirOrder) {
    Guns guns = {Gun(9, 0, S::End), Gun(7, 0, S::Start), Gun(5, 0, S::End), Gun(3, 0, S::Playing)};
    // Start and Playing both count as running. The gun at distance 3 therefore moves ahead of the
    // finished one at 9, and within each group the given order is kept.
    EXPECT_EQ(RunningFirst(guns), (Guns{guns[1], guns[3], guns[0], guns[2]}));
}

TEST_F(StandingsTest, TheEndingRules) {
    struct Case {
        const char* what;
        // Listed with the leader first, because the rule takes the standings as they are given.
        Guns ordered;
        size_t roomGuns;
        // Set for the shooting cases, where the last runner must be strictly ahead: 3 against 2
        // ends the match, while 2 against 2 lets it go on.
        bool leaderMustLead;
        bool over;
    };
    for (const Case& c : {
             Case{"a race whose leader is the last one running ends on its own client",
                  {Gun(9, 0, S::Playing, true), Gun(5, 0, S::End)}, 2, false, true},
             Case{"but not on another client, where that gun waits as a copy",
                  {Gun(9, 0, S::Start), Gun(5, 0, S::End, true)}, 2, false, false},
             Case{"a runner behind the finished leader keeps the race going",
                  {Gun(9, 0, S::End), Gun(5, 0, S::Playing, true)}, 2, false, false},
             Case{"every gun at its end ends the match", {Gun(9, 0, S::End), Gun(5, 0, S::End, true)}, 2, false, true},
             Case{"two of four still running", {Gun(9, 0, S::Playing, true), Gun(7, 0, S::Start), Gun(5, 0, S::End),
                                                Gun(3, 0, S::End)}, 4, false, false},
             Case{"shooting: the last shooter who leads ends it", {Gun(0, 3, S::Playing, true), Gun(0, 2, S::End)},
                  2, true, true},
             Case{"shooting: level scores do not", {Gun(0, 2, S::Playing, true), Gun(0, 2, S::End)}, 2, true, false},
             Case{"one gun left in the room", {Gun(0, 0, S::Playing, true)}, 1, true, true},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MatchIsOver(c.ordered, c.roomGuns, c.leaderMustLead), c.over);
    }
}

}  // namespace
}  // namespace vh::test
