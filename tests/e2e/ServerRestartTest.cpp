// The room server dies under a running match (killed on the spot, or stopped as an operator
// stops it) and is started again on its port: each player's game, a headless App of its own
// paced as a real one, tells the player why in plain words, a player who comes while the
// server is down is told it did not answer, and a new search finds a match on the restarted
// server.
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "game/net/ConnectionNotice.h"
#include "tests/e2e/OnlinePlayer.h"
#include "tests/e2e/RoomServer.h"

namespace vh::test {
namespace {

using protocol::DisconnectCause;

constexpr int kClientTimeoutMs = 2000;  // a silent server is given up after this

struct RestartCase {
    const char* name;
    int signal;
    DisconnectCause cause;
};

class ServerRestart : public ::testing::TestWithParam<RestartCase> {
protected:
    void StartServer(int onPort = 0) {
        server = std::make_unique<e2e::Server>(std::vector<std::string>{}, onPort);
        std::optional<std::string> address = server->Address();
        ASSERT_TRUE(address) << "the server did not start";
        port = static_cast<uint16_t>(std::stoi(address->substr(address->rfind(':') + 1)));
    }
    OnlinePlayer& Enter(int number) {
        return players.emplace_back(GameType::Survival, 2, port, number, kClientTimeoutMs);
    }
    // Runs every player's frames at the pace of a real game until `done` holds; a bound keeps a
    // broken run from hanging.
    bool PlayUntil(const std::function<bool()>& done, double seconds = 30) {
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; frame < seconds * 60; ++frame) {
            if (done()) return true;
            for (OnlinePlayer& p : players) p.Step();
            next += std::chrono::microseconds(16667);
            std::this_thread::sleep_until(next);
        }
        return done();
    }
    static bool BothStarted(OnlinePlayer& a, OnlinePlayer& b) {
        return a.State() >= GameManager::StatusGame::Start && b.State() >= GameManager::StatusGame::Start;
    }
    // The player reads the notice: its title and the cause in words.
    static void ExpectTold(OnlinePlayer& p, const std::string& title, DisconnectCause cause) {
        EXPECT_TRUE(p.Shows("NoticePanel"));
        EXPECT_EQ(p.TextOf("noticeTitleText"), title);
        EXPECT_EQ(p.TextOf("noticeCauseText"), std::string(ConnectionNotice::Explain(cause)));
        EXPECT_EQ(p.Net().Cause(), cause);
    }

    std::unique_ptr<e2e::Server> server;
    uint16_t port = 0;
    std::deque<OnlinePlayer> players;
};

TEST_P(ServerRestart, PlayersAreToldWhyAndFindAMatchOnTheRestartedServer) {
    const RestartCase c = GetParam();
    StartServer();
    OnlinePlayer& first = Enter(1);
    ASSERT_TRUE(PlayUntil([&] { return first.State() >= GameManager::StatusGame::SearchingForPlayer; }));
    OnlinePlayer& second = Enter(2);
    ASSERT_TRUE(PlayUntil([&] { return BothStarted(first, second); })) << "the room never filled";
    EXPECT_FALSE(first.Shows("NoticePanel"));

    server->Stop(c.signal);
    ASSERT_TRUE(PlayUntil([&] { return first.Shows("NoticePanel") && second.Shows("NoticePanel"); }))
        << "the players were not told";
    ExpectTold(first, "CONNECTION LOST", c.cause);
    ExpectTold(second, "CONNECTION LOST", c.cause);

    // Who comes while the server is down learns that it did not answer.
    OnlinePlayer& third = Enter(3);
    ASSERT_TRUE(PlayUntil([&] { return third.Shows("NoticePanel"); }));
    ExpectTold(third, "NO CONNECTION", DisconnectCause::ServerUnreachable);

    // The server is back on its port: a new search of the first two meets in a room, and the
    // third waits in one of its own.
    StartServer(port);
    ASSERT_TRUE(first.Click("NoticePanel", "RestartGame"));
    ASSERT_TRUE(PlayUntil([&] { return first.State() >= GameManager::StatusGame::SearchingForPlayer; }));
    ASSERT_TRUE(second.Click("NoticePanel", "RestartGame"));
    ASSERT_TRUE(PlayUntil([&] { return BothStarted(first, second); })) << "no match on the restarted server";
    EXPECT_EQ(first.Net().RoomName(), second.Net().RoomName());
    ASSERT_TRUE(third.Click("NoticePanel", "RestartGame"));
    ASSERT_TRUE(PlayUntil([&] { return third.State() == GameManager::StatusGame::SearchingForPlayer; }));
    for (OnlinePlayer& p : players) EXPECT_FALSE(p.Shows("NoticePanel"));
}

INSTANTIATE_TEST_SUITE_P(Online, ServerRestart,
                         ::testing::Values(RestartCase{"Killed", SIGKILL, DisconnectCause::ConnectionLost},
                                           RestartCase{"Stopped", SIGTERM, DisconnectCause::ServerShutdown}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vh::test
