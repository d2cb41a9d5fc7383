#pragma once
// Several headless games in one process, each in an online gameplay scene, against the real room
// server on an ephemeral loopback port; every round of pumping runs one frame of each game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {

class RoomFixture : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<App> app;
        NetClient& net() { return app->Service<NetService>().client(); }
        GameManager& manager() {
            app->MakeCurrent();
            return *GameManager::Instance();
        }
        RoomManager& room() {
            app->MakeCurrent();
            return *RoomManager::Instance();
        }
        GameManager::StatusGame state() { return manager().statusGame; }
        // The names in the room manager's slots, "-" for an empty one.
        std::vector<std::string> Slots() {
            std::vector<std::string> names;
            for (auto& gun : room().listPlayer) names.push_back(gun ? gun->namePlayer : "-");
            return names;
        }
        Player& Gun() { return *manager().mainPlayer; }
    };

    // A game that has stored its name, game type and room size and entered the online scene; it
    // connects in its first frames.
    Client& Enter(const std::string& name, GameType type, int size, NetSettings net = {}) {
        auto& c = *clients.emplace_back(std::make_unique<Client>());
        c.app = std::make_unique<App>();
        App& app = *c.app;
        std::string error;
        auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
        EXPECT_TRUE(settings) << error;
        if (settings) app.SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(app);
        if (net.servers.empty()) net.servers = {{"127.0.0.1", loop.Port()}};
        app.Service<NetService>().Configure(net);
        RegisterContent(app);
        ProfileStore& store = app.store();
        store.SetString(Keys::NamePlayer, name);
        store.SetInt(Keys::TypeGame, ToInt(type));
        store.SetInt(Keys::SizeRoom, size);
        app.LoadScene(OnlineScene(type));
        loop.AlsoPump([&app] { app.Step(); });
        return c;
    }

    bool AllReach(std::vector<Client*> which, GameManager::StatusGame state) {
        return loop.PumpUntil([&] {
            for (Client* c : which)
                if (c->state() != state) return false;
            return true;
        });
    }
    void Frames(int n) {
        loop.Settle(n);
    }

    NetTestBed loop;
    std::vector<std::unique_ptr<Client>> clients;
};

}  // namespace vh::test
