// The traffic of online play: for each game type, a full room of 2 and of 6 headless games on a
// room server on loopback, from the start of the match for ten seconds of game time. Per client it
// reports the bytes sent and received per second (transport headers, protocol and the game's
// calls included) against the raw payload of the values its own and the others' guns stream, and
// the ratio of the two. The games step as fast as they can; rates follow their game time.
//
// It ends with `figure NAME VALUE` lines.
#include <cstdio>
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
#include "game/match/GameManager.h"
#include "server/EmbeddedServer.h"

namespace {

using namespace vh;

constexpr float kMeasuredSeconds = 10;
// What one gun streams per call: position, rotation, velocity and angular velocity, as floats.
constexpr double kStreamPayloadBytes = (3 + 4 + 3 + 3) * 4;

struct Traffic {
    double sentPerSecond = 0, receivedPerSecond = 0, rawSentPerSecond = 0, rawReceivedPerSecond = 0;
    bool started = false;
};

Traffic Measure(const BuildSettings& settings, uint16_t port, GameType type, int size) {
    std::vector<std::unique_ptr<App>> games;
    for (int i = 0; i < size; ++i) {
        auto& app = *games.emplace_back(std::make_unique<App>());
        app.SetService(std::make_shared<BuildSettings>(settings));
        InstallEngine(app);
        NetSettings net;
        net.servers = {{"127.0.0.1", port}};
        app.Service<NetService>().Configure(net);
        RegisterContent(app);
        app.store().SetString(Keys::NamePlayer, "P" + std::to_string(i + 1));
        app.store().SetInt(Keys::TypeGame, ToInt(type));
        app.store().SetInt(Keys::SizeRoom, size);
        app.LoadScene(OnlineScene(type));
        // One after another into the room, so that none opens a room of its own.
        for (int f = 0; f < 2000 && !app.Service<NetService>().client().InRoom(); ++f)
            for (auto& g : games) g->Step();
    }
    auto playing = [&] {
        for (auto& g : games) {
            g->MakeCurrent();
            auto& manager = GameManager::Instance();
            if (!manager || manager->statusGame != GameManager::StatusGame::Playing) return false;
        }
        return true;
    };
    Traffic t;
    for (int f = 0; f < 20000 && !playing(); ++f)
        for (auto& g : games) g->Step();
    if (!playing()) return t;
    t.started = true;
    NetClient& first = games[0]->Service<NetService>().client();
    uint64_t sent = first.BytesSent(), received = first.BytesReceived();
    double start = games[0]->time.unscaledTime;
    while (games[0]->time.unscaledTime - start < kMeasuredSeconds)
        for (auto& g : games) g->Step();
    double seconds = games[0]->time.unscaledTime - start;
    t.sentPerSecond = static_cast<double>(first.BytesSent() - sent) / seconds;
    t.receivedPerSecond = static_cast<double>(first.BytesReceived() - received) / seconds;
    t.rawSentPerSecond = kStreamPayloadBytes * first.StreamRate();
    t.rawReceivedPerSecond = t.rawSentPerSecond * (size - 1);
    return t;
}

}  // namespace

int main() {
    std::string error;
    auto settings = vh::BuildSettings::Load(vh::BuildSettings::DefaultPath(), error);
    if (!settings) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    auto server = vh::server::EmbeddedServer::Start(0);
    if (!server) {
        std::fprintf(stderr, "no room server could start\n");
        return 1;
    }
    std::printf("%-22s %5s %12s %12s %12s %12s %9s\n", "scene", "room", "sent B/s", "raw sent", "received B/s",
                "raw recv", "overhead");
    std::vector<std::pair<std::string, double>> figures;
    for (vh::GameType type : vh::kGameTypes)
        for (int size : {2, 6}) {
            Traffic t = Measure(*settings, server->Port(), type, size);
            std::string scene = vh::OnlineScene(type);
            if (!t.started) {
                std::printf("%-22s %5d   the match did not start: no figures\n", scene.c_str(), size);
                continue;
            }
            double overhead = (t.sentPerSecond + t.receivedPerSecond) / (t.rawSentPerSecond + t.rawReceivedPerSecond);
            std::printf("%-22s %5d %12.0f %12.0f %12.0f %12.0f %9.2f\n", scene.c_str(), size, t.sentPerSecond,
                        t.rawSentPerSecond, t.receivedPerSecond, t.rawReceivedPerSecond, overhead);
            std::string key = "online_" + std::to_string(vh::ToInt(type) + 1) + "_room" + std::to_string(size);
            figures.emplace_back(key + "_sent_bytes_per_s", t.sentPerSecond);
            figures.emplace_back(key + "_received_bytes_per_s", t.receivedPerSecond);
            figures.emplace_back(key + "_overhead_ratio", overhead);
        }
    for (auto& [name, value] : figures) std::printf("figure %s %.3f\n", name.c_str(), value);
    return 0;
}
