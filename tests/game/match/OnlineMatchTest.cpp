// Online matches played to their end by the bots, each player a headless App of its own, on the
// real room server on a loopback port.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/match/MatchResult.h"
#include "game/net/RoomManager.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

class OnlineMatchTest : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<App> app;
        BotSystem* bots = nullptr;
    };

    // A player entering the online scene of `type` with a room of `size`, from a fresh profile.
    Client& AddPlayer(GameType type, int size, bool bot = true) {
        auto& c = clients.emplace_back();
        AppOptions options;
        options.seed = clients.size();
        c.app = std::make_unique<App>(options);
        App& app = *c.app;
        std::string error;
        if (auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error))
            app.SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(app);
        auto bots = std::make_unique<BotSystem>();
        c.bots = bots.get();
        c.bots->on = bot;
        app.Install(std::move(bots));
        RegisterContent(app);
        NetSettings net;
        net.servers = {{"127.0.0.1", bed.Port()}};
        NetService::Of(app).Configure(net);
        ProfileStore& store = app.store();
        store.SetInt(Keys::TypeGame, ToInt(type));
        store.SetInt(Keys::SizeRoom, size);
        store.SetString(Keys::NamePlayer, "P" + std::to_string(clients.size()));
        store.SetInt(Keys::Elo, 1000);
        store.SetString(Keys::FirstElo, Keys::Ok);
        app.LoadScene(OnlineScene(type));
        bed.AlsoPump([&app] {
            if (!app.quitRequested) app.Step();
        });
        return c;
    }

    static GameManager& Manager(App& app) {
        app.MakeCurrent();
        return *GameManager::Instance();
    }
    static GameManager::StatusGame State(App& app) { return Manager(app).statusGame; }
    static Player& OwnGun(App& app) {
        app.MakeCurrent();
        for (const Ref<Player>& gun : RoomManager::Instance()->listPlayer)
            if (gun && gun->isMainPlayer) return *gun;
        return *GameManager::Instance()->mainPlayer;
    }
    static std::string TextOf(App& app, const std::string& name) {
        GameObject* o = app.activeScene()->Find(name);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<absent>";
    }

    // What each client went through, for a failure's message.
    std::string Story() {
        std::string out;
        for (auto& c : clients) {
            out += "--- client in state " + std::to_string(static_cast<int>(State(*c.app))) + "\n";
            c.app->MakeCurrent();
            if (auto& room = RoomManager::Instance())
                for (const Ref<Player>& gun : room->listPlayer)
                    if (gun.IsSet())
                        out += (gun->isMainPlayer ? "own gun" : "gun") + std::string(" status ") +
                               std::to_string(static_cast<int>(gun->statusPlayer)) + " distance " +
                               std::to_string(gun->distance) + " score " + std::to_string(gun->score) + " at " +
                               std::to_string(gun->transform().position().x) + "," +
                               std::to_string(gun->transform().position().y) + "," +
                               std::to_string(gun->transform().position().z) + "\n";
            for (const std::string& line : c.app->log.Lines()) out += line + "\n";
        }
        return out;
    }

    bool AllReach(GameManager::StatusGame state, int iterations) {
        return bed.PumpUntil(
            [&] {
                for (auto& c : clients)
                    if (!c.app->quitRequested && State(*c.app) < state) return false;
                return true;
            },
            iterations);
    }

    // The Apps step their frames far faster than the wall clock, so their per-second traffic is
    // many times a real client's: the server's rate bounds are lifted for them.
    static server::ServerSettings FastClients() {
        server::ServerSettings settings;
        settings.maxMessagesPerSecond = 1000000;
        settings.maxBytesPerSecond = 1 << 30;
        return settings;
    }

    NetTestBed bed{FastClients()};
    std::vector<Client> clients;
};

struct MatchCase {
    GameType type;
    int size;
};

class EveryMatch : public OnlineMatchTest, public ::testing::WithParamInterface<MatchCase> {};

// Every client reaches the end; the places form 1..N as the standings have them, and each
// profile's rating moved by the table's row for its place.
TEST_P(EveryMatch, BotsPlayToTheEndAndArePlacedAndRated) {
    const MatchCase m = GetParam();
    // Players come one after another, as they would: each finds the room the first one made.
    for (int i = 0; i < m.size; ++i) {
        App& app = *AddPlayer(m.type, m.size).app;
        ASSERT_TRUE(bed.PumpUntil([&] { return State(app) >= GameManager::StatusGame::SearchingForPlayer; }, 5000));
    }
    ASSERT_TRUE(AllReach(GameManager::StatusGame::Start, 20000)) << "the room never filled\n" << Story();
    // A turn or match is at most 90 s of play; hand-overs add 6 s each.
    ASSERT_TRUE(AllReach(GameManager::StatusGame::End, 12000)) << "the match never ended\n" << Story();
    bed.PumpUntil([&] { return false; }, 60);  // the end routine's 0.4 s

    std::vector<int> places;
    for (auto& c : clients) {
        App& app = *c.app;
        Player& own = OwnGun(app);
        const int place = own.positionGoal;
        places.push_back(place);
        const int change = RatingChange(m.size, place);
        EXPECT_EQ(app.store().GetInt(Keys::Elo), 1000 + change);
        EXPECT_EQ(app.store().GetInt(Keys::ResultElo), change);
        EXPECT_EQ(TextOf(app, "positionEndGameMultiplayerText"), PlaceText(place));
        EXPECT_EQ(TextOf(app, "eloEndGameMultiplayerText"), RatingText(1000 + change, change));
        EXPECT_EQ(TextOf(app, "coinEndGameMultiplayerText"), std::to_string(own.coin));
        EXPECT_EQ(app.store().GetInt(Keys::Coin), own.coin);
    }
    std::sort(places.begin(), places.end());
    for (int i = 0; i < m.size; ++i) EXPECT_EQ(places[i], i + 1) << "the places are not 1.." << m.size;
}

INSTANTIATE_TEST_SUITE_P(Online, EveryMatch,
                         ::testing::Values(MatchCase{GameType::Shoot, 2}, MatchCase{GameType::Racing1, 2},
                                           MatchCase{GameType::Survival, 2}, MatchCase{GameType::Racing2, 2},
                                           MatchCase{GameType::Shoot, 4}, MatchCase{GameType::Racing1, 4},
                                           MatchCase{GameType::Survival, 6}, MatchCase{GameType::Racing2, 6}),
                         [](const auto& info) {
                             return std::string(DisplayName(info.param.type)).substr(0, 5) +
                                    std::to_string(ToInt(info.param.type)) + "x" + std::to_string(info.param.size);
                         });

}  // namespace
}  // namespace vh::test
