// Writes the seed corpora of the packet targets: well-formed examples of every message, and
// packet runs that lead a server and a client through a room's life. Run as
// `make_seeds fuzz/corpus` from the repository root; the settings and script seeds are plain files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "protocol/Messages.h"
#include "protocol/Protocol.h"

namespace {

using namespace vh::protocol;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

template <class M>
Bytes Encoded(const M& message) {
    Bytes bytes;
    Encode(message, bytes);
    return bytes;
}

// A packet of a run: header byte (sender bit 1, channel bit 0), length byte, bytes.
void Append(Bytes& run, uint8_t header, const Bytes& packet) {
    run.push_back(header);
    run.push_back(static_cast<uint8_t>(packet.size()));
    run.insert(run.end(), packet.begin(), packet.end());
}

void Write(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    fs::path root = argc > 1 ? argv[1] : "fuzz/corpus";
    const Properties properties = {{"VornhelmTypeGame0SizeRoom2", Value{int32_t{1}}}};
    CreateRoom create{2, properties, {"VornhelmTypeGame0SizeRoom2"}};
    JoinRandomRoom join{properties, 2, MatchmakingMode::Fill};
    JoinedRoom joined{"room-1", 2, 1, 2, true, properties, {1, 2}};
    Spawn spawn{2, 200000, 2, "Gameplay1/Player1", {1, 2, 3}, {0, 0, 0, 1}};
    Rpc rpc{200000, "SetScore", true, {Value{int32_t{4}}, Value{1.5f}, Value{true}, Value{std::string("Ana")},
                                     Value{WireVector3{1, 2, 3}}}};
    StateStream stream{200000, {Value{WireVector3{0, 1, 0}}, Value{WireQuaternion{0, 0, 0, 1}}}};

    const std::vector<std::pair<std::string, Bytes>> messages = {
        {"hello", Encoded(Hello{"1.6"})},
        {"welcome", Encoded(Welcome{})},
        {"join-lobby", Encoded(JoinLobby{})},
        {"lobby-joined", Encoded(LobbyJoined{})},
        {"join-random-room", Encoded(join)},
        {"create-room", Encoded(create)},
        {"request-failed", Encoded(RequestFailed{MessageType::CreateRoom, RoomError::ServerFull})},
        {"joined-room", Encoded(joined)},
        {"player-change", Encoded(PlayerChange{PlayerChange::Kind::MasterSwitched, 2})},
        {"room-open", Encoded(RoomOpen{false})},
        {"spawn", Encoded(spawn)},
        {"destroy", Encoded(Destroy{200000})},
        {"rpc", Encoded(rpc)},
        {"state-stream", Encoded(stream)},
    };
    for (const auto& [name, bytes] : messages) Write(root / "messages" / name, bytes);

    // The server: both peers in one room (first byte 0x81), then the traffic of a match.
    Bytes match = {0x81};
    Append(match, 0, Encoded(Spawn{1, 100000, 1, "Gameplay1/Player1", {}, {0, 0, 0, 1}}));
    Append(match, 2, Encoded(spawn));
    Append(match, 4, Encoded(rpc));
    Append(match, 3, Encoded(stream));
    Append(match, 0, Encoded(RoomOpen{false}));
    Append(match, 2, Encoded(Destroy{200000}));
    Write(root / "server_packet" / "match", match);
    Bytes handshake = {0x80};
    Append(handshake, 0, Encoded(Hello{"1.6"}));
    Append(handshake, 0, Encoded(JoinLobby{}));
    Append(handshake, 0, Encoded(join));
    Append(handshake, 2, Encoded(Hello{"1.6"}));
    Append(handshake, 2, Encoded(create));
    Write(root / "server_packet" / "handshake", handshake);

    // The client: a join (state JoiningRoom, 5) and what a room sends; a failed creation
    // (CreatingRoom, 6); the welcome (ConnectingToServer, 1).
    Bytes room = {5};
    Append(room, 0, Encoded(joined));
    Append(room, 0, Encoded(Spawn{1, 100000, 1, "Gameplay1/Player2", {}, {0, 0, 0, 1}}));
    Append(room, 0, Encoded(PlayerChange{PlayerChange::Kind::Entered, 3}));
    Append(room, 0, Encoded(Rpc{100000, "SetTurn", false, {Value{int32_t{1}}}}));
    Append(room, 1, Encoded(StateStream{100000, {Value{WireVector3{0, 1, 0}}}}));
    Append(room, 0, Encoded(PlayerChange{PlayerChange::Kind::Left, 1}));
    Append(room, 0, Encoded(Destroy{100000}));
    Write(root / "client_packet" / "room", room);
    Bytes failed = {6};
    Append(failed, 0, Encoded(RequestFailed{MessageType::CreateRoom, RoomError::ServerFull}));
    Write(root / "client_packet" / "create-failed", failed);
    Bytes welcome = {1};
    Append(welcome, 0, Encoded(Welcome{}));
    Append(welcome, 0, Encoded(LobbyJoined{}));
    Write(root / "client_packet" / "welcome", welcome);
    return 0;
}
