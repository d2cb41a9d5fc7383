// The master client quits in the middle of an online match of four, each player a headless game
// App with its bot on the real room server: the lowest remaining actor becomes the master, the
// room's objects stay on every client, the survival clock goes on from the new master and ends
// the match at its 90 s, and the match ends for the three left, who are placed first to third.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/net/NetworkView.h"
#include "protocol/Protocol.h"
#include "tests/e2e/OnlinePlayer.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

constexpr int kRoomSize = 4;

class MasterLeaves : public ::testing::TestWithParam<GameType> {
protected:
    // The players enter one after another, each finding the room the first one made.
    void FillRoom(GameType type) {
        for (int i = 1; i <= kRoomSize; ++i) {
            OnlinePlayer& p = players.emplace_back(type, kRoomSize, bed.Port(), i);
            bed.AlsoPump([&p] { p.Step(); });
            ASSERT_TRUE(bed.PumpUntil([&] { return p.State() >= GameManager::StatusGame::SearchingForPlayer; }, 5000));
        }
    }
    std::vector<OnlinePlayer*> Left() {
        std::vector<OnlinePlayer*> out;
        for (OnlinePlayer& p : players)
            if (p.app) out.push_back(&p);
        return out;
    }
    bool AllReach(GameManager::StatusGame state, int iterations) {
        return bed.PumpUntil(
            [&] {
                for (OnlinePlayer* p : Left())
                    if (p->State() < state) return false;
                return true;
            },
            iterations);
    }
    // The room's objects this player's game holds (the course a master laid), scene objects aside.
    static int RoomObjects(OnlinePlayer& p) {
        int count = 0;
        for (NetworkView* view : p.app->activeScene()->FindObjectsOfType<NetworkView>())
            count += view->IsRoomObject() && !protocol::IsSceneId(view->viewId());
        return count;
    }

    // What each player's game holds, for a failure's message.
    std::string Story() {
        std::string out;
        for (OnlinePlayer* p : Left()) {
            out += "--- actor " + std::to_string(p->Net().ActorNumber()) + ", match state " +
                   std::to_string(static_cast<int>(p->State())) + "\n";
            for (const Ref<Player>& gun : RoomManager::Instance()->listPlayer)
                if (gun.IsSet())
                    out += std::string(gun ? "" : "destroyed ") + (gun->isMainPlayer ? "own gun" : "gun") + " status " +
                           std::to_string(static_cast<int>(gun->statusPlayer)) + " distance " +
                           std::to_string(gun->distance) + "\n";
        }
        return out;
    }

    NetTestBed bed{ServerForFastApps()};
    std::deque<OnlinePlayer> players;  // stable: the pumps hold on to their player
};

TEST_P(MasterLeaves, TheNextMasterCarriesTheMatchToItsEnd) {
    const GameType type = GetParam();
    FillRoom(type);
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Playing, 20000)) << "the match never started";
    OnlinePlayer& master = players.front();
    ASSERT_TRUE(master.Net().IsMasterClient());
    // The survival players hold their fire: nobody dies, so only the clock can end the match,
    // first the master's and then the next master's.
    if (type == GameType::Survival)
        for (OnlinePlayer& p : players) p.bots->on = false;
    // Some play first: ten seconds of the survival clock, which runs on the master; a second of a race.
    if (type == GameType::Survival) {
        bed.PumpUntil(
            [&] { return master.Manager().timePlaying > 10 || master.State() == GameManager::StatusGame::End; }, 3000);
    } else {
        bed.Settle(60);
    }
    ASSERT_EQ(master.State(), GameManager::StatusGame::Playing) << "the match ended before the master could leave";

    const float clockAtLeave = master.Manager().timePlaying;
    const int leaver = master.Net().ActorNumber();
    std::vector<int> objectsBefore;
    for (OnlinePlayer* p : Left())
        if (p != &master) objectsBefore.push_back(RoomObjects(*p));
    master.Quit();

    std::vector<OnlinePlayer*> left = Left();
    ASSERT_TRUE(bed.PumpUntil([&] {
        return std::all_of(left.begin(), left.end(), [&](OnlinePlayer* p) { return p->Net().MasterActor() != leaver; });
    })) << "nobody took over from the master";
    int lowest = left.front()->Net().ActorNumber();
    for (OnlinePlayer* p : left) lowest = std::min(lowest, p->Net().ActorNumber());
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i]->Net().MasterActor(), lowest);
        EXPECT_EQ(left[i]->Net().IsMasterClient(), left[i]->Net().ActorNumber() == lowest);
        EXPECT_EQ(RoomObjects(*left[i]), objectsBefore[i]) << "the room's objects stay when the master leaves";
    }
    if (type == GameType::Racing1) {
        EXPECT_GT(objectsBefore.front(), 0) << "the master laid the road as room objects";
    }
    if (type == GameType::Survival) {
        bed.Settle(30);
        for (OnlinePlayer* p : left) EXPECT_GT(p->Manager().timePlaying, clockAtLeave) << "the clock went on, not over";
    }

    ASSERT_TRUE(AllReach(GameManager::StatusGame::End, 30000)) << "the match never ended without its master\n"
                                                               << Story();
    bed.PumpUntil([&] { return false; }, 60);  // the end routine's 0.4 s
    std::vector<int> places;
    for (OnlinePlayer* p : left) {
        places.push_back(p->OwnGun().positionGoal);
        if (type == GameType::Survival) {
            EXPECT_GE(p->Manager().timePlaying, GameManager::kSurvivalSeconds) << "the new master's clock ended it";
        }
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<int>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(Online, MasterLeaves, ::testing::Values(GameType::Survival, GameType::Racing1),
                         [](const auto& info) { return info.param == GameType::Survival ? "Survival" : "Racing1"; });

}  // namespace
}  // namespace vh::test
