#pragma once
// A player of an online scene for the fault tests: a headless game App of its own, from a fresh
// in-memory profile, bound for one room server, its bot playing, and the helpers that read what
// the player sees.
#include <memory>
#include <string>

#include "automation/Bots.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"
#include "server/ServerSettings.h"

namespace vh::test {

// A loopback server for Apps that step their frames far faster than the wall clock, so that their
// per-second traffic is many times a real client's: its rate bounds are lifted.
inline server::ServerSettings ServerForFastApps() {
    server::ServerSettings settings = server::ServerSettings{}.ForLoopback();
    settings.maxMessagesPerSecond = 1000000;
    settings.maxBytesPerSecond = 1 << 30;
    return settings;
}

struct OnlinePlayer {
    // Player `number` (1, 2, ...) entering the online scene of `type` with a room of `size`; its
    // client gives up on a silent server after `timeoutMs`.
    OnlinePlayer(GameType type, int size, uint16_t serverPort, int number, int timeoutMs = NetSettings{}.timeoutMs) {
        AppOptions options;
        options.seed = static_cast<uint64_t>(number);
        app = std::make_unique<App>(options);
        std::string error;
        if (auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error))
            app->SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(*app);
        auto botSystem = std::make_unique<BotSystem>();
        botSystem->on = true;
        bots = botSystem.get();
        app->Install(std::move(botSystem));
        RegisterContent(*app);
        NetSettings net;
        net.servers = {{"127.0.0.1", serverPort}};
        net.timeoutMs = timeoutMs;
        app->Service<NetService>().Configure(net);
        ProfileStore& store = app->store();
        store.SetInt(Keys::TypeGame, ToInt(type));
        store.SetInt(Keys::SizeRoom, size);
        store.SetString(Keys::NamePlayer, "P" + std::to_string(number));
        store.SetInt(Keys::Elo, 1000);
        store.SetString(Keys::FirstElo, Keys::Ok);
        app->LoadScene(OnlineScene(type));
    }

    // One frame, unless the player has left.
    void Step() {
        if (app && !app->quitRequested) app->Step();
    }
    // The player quits the game: the process ends, and its client says goodbye on the way out.
    void Quit() {
        app->Quit();
        app.reset();
    }

    NetClient& Net() { return app->Service<NetService>().client(); }
    GameManager& Manager() {
        app->MakeCurrent();
        return *GameManager::Instance();
    }
    GameManager::StatusGame State() { return Manager().statusGame; }
    Player& OwnGun() {
        app->MakeCurrent();
        for (const Ref<Player>& gun : RoomManager::Instance()->listPlayer)
            if (gun && gun->isMainPlayer) return *gun;
        return *GameManager::Instance()->mainPlayer;
    }
    // The text of the active object `name`, or "<absent>".
    std::string TextOf(const std::string& name) {
        GameObject* o = app->activeScene()->Find(name);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : "<absent>";
    }

    // True when the object `name` is active.
    bool Shows(const std::string& name) { return app->activeScene()->Find(name) != nullptr; }
    // Clicks the active button `name` below the active object `under` within a frame, as a tap
    // does (a scene load it asks for takes effect after the frame); false when there is none.
    bool Click(const std::string& under, const std::string& name) {
        GameObject* root = app->activeScene()->Find(under);
        if (!root) return false;
        for (Button* b : root->GetComponentsInChildren<Button>()) {
            if (b->gameObject().name != name) continue;
            app->inFrame = true;
            bool clicked = b->Click();
            app->inFrame = false;
            return clicked;
        }
        return false;
    }

    std::unique_ptr<App> app;
    BotSystem* bots = nullptr;  // the App's bot, on from the start
};

}  // namespace vh::test
