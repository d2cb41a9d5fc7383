// A player who comes to a room server that holds as many players as it may is told so on screen,
// and a new search finds a room once a place is free.
#include <deque>

#include <gtest/gtest.h>

#include "game/net/ConnectionNotice.h"
#include "tests/e2e/OnlinePlayer.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

TEST(ServerFull, APlayerIsToldTheServerIsFullAndFindsARoomOnceAPlaceIsFree) {
    server::ServerSettings settings = ServerForFastApps();
    settings.maxPlayers = 2;
    NetTestBed bed(settings);
    std::deque<OnlinePlayer> players;
    auto enter = [&](int number) -> OnlinePlayer& {
        OnlinePlayer& p = players.emplace_back(GameType::Survival, 2, bed.Port(), number);
        p.bots->on = false;
        bed.AlsoPump([&p] { p.Step(); });
        return p;
    };
    OnlinePlayer& first = enter(1);
    ASSERT_TRUE(bed.PumpUntil([&] { return first.State() >= GameManager::StatusGame::SearchingForPlayer; }));
    OnlinePlayer& second = enter(2);
    ASSERT_TRUE(bed.PumpUntil([&] { return second.State() >= GameManager::StatusGame::Start; }));

    OnlinePlayer& third = enter(3);
    ASSERT_TRUE(bed.PumpUntil([&] { return third.Shows("NoticePanel"); })) << "the player was not told";
    EXPECT_EQ(third.TextOf("noticeTitleText"), "NO ROOM");
    EXPECT_EQ(third.TextOf("noticeCauseText"), std::string(ConnectionNotice::Explain(protocol::RoomError::ServerFull)));
    EXPECT_EQ(third.State(), GameManager::StatusGame::Nothing);

    first.Quit();
    ASSERT_TRUE(third.Click("NoticePanel", "RestartGame"));
    ASSERT_TRUE(bed.PumpUntil([&] { return third.State() == GameManager::StatusGame::SearchingForPlayer; }))
        << "no room once a place was free";
    EXPECT_FALSE(third.Shows("NoticePanel"));
}

}  // namespace
}  // namespace vh::test
