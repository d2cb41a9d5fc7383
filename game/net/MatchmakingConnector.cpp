/*
 * Walks the client from disconnected to being in a room, one callback at a time. Awake builds the
 * matching key and stores it, Update makes the single connect attempt, and the connected callback
 * searches by that key. A failed search creates a room under the same key and size.
 */
#include "game/net/MatchmakingConnector.h"

#include <fmt/core.h>

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"

namespace vh {

namespace {
// The key serves as both the property's name and its value, so rooms of another game type or size
// do not match.
protocol::Properties RoomProperties(const std::string& key) { return {{key, Value{key}}}; }
}  // namespace

std::string MatchmakingConnector::MatchingKey(int typeGame, int sizeRoom) {
    return fmt::format("VornhelmTypeGame{}SizeRoom{}", typeGame, sizeRoom);
}

std::string MatchmakingConnector::GameVersion() {
    return fmt::format("{}.{}", static_cast<int>(Version), app().SceneIndex(scene().name()));
}

void MatchmakingConnector::Awake() {
    ProfileStore& store = app().store();
    sizeRoom = store.GetInt(Keys::SizeRoom);
    // The key must be stored before the connection is made, because OnConnectedToMaster and
    // OnJoinRandomFailed read it back from the profile.
    store.SetString(Keys::ModeGame, MatchingKey(store.GetInt(Keys::TypeGame), sizeRoom));
    app().Service<NetService>().client().SetAutoJoinLobby(false);
}

void MatchmakingConnector::Update() {
    if (!ConnectInUpdate || !AutoConnect) return;
    NetClient& client = app().Service<NetService>().client();
    // A client still leaving the previous scene's room connects once it has left.
    if (client.State() != ConnectionState::Disconnected) {
        // An established connection settles the attempt; in a state between the two the flag stays
        // up and the next frame looks again.
        if (client.IsConnected()) ConnectInUpdate = false;
        return;
    }
    // Cleared before connecting, so a failed attempt is logged but not repeated unless the flag is
    // set again.
    ConnectInUpdate = false;
    std::string version = GameVersion();
    app().log.Info("[matchmaking] connecting with version " + version);
    client.Connect(version);
}

void MatchmakingConnector::OnConnectedToMaster() {
    std::string key = app().store().GetString(Keys::ModeGame);
    app().Service<NetService>().client().JoinRandomRoom(RoomProperties(key), sizeRoom, protocol::MatchmakingMode::Serial);
}

void MatchmakingConnector::OnJoinedLobby() {}

void MatchmakingConnector::OnJoinRandomFailed(protocol::RoomError) {
    std::string key = app().store().GetString(Keys::ModeGame);
    // The new room carries the property that other clients search by, so the next search with this
    // key can find it.
    app().Service<NetService>().client().CreateRoom(sizeRoom, RoomProperties(key), {key});
}

void MatchmakingConnector::OnFailedToConnect(protocol::DisconnectCause cause) {
    app().log.Error(fmt::format("[matchmaking] Cause: {}", ToString(cause)));
}

void MatchmakingConnector::OnJoinedRoom() {
    app().log.Info("[matchmaking] joined room " + app().Service<NetService>().client().RoomName());
}

}  // namespace vh
