// Clients that vanish without a goodbye while many rooms are busy: some stop answering in this
// process, others live in a child process that is killed. The rooms go on for everyone else, the
// vanished are removed after the peer timeout with their objects and kept calls, and once the
// survivors leave the server holds nothing.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

using protocol::MatchmakingMode;

constexpr int kRoomSize = 4;
constexpr int kStoppedRooms = 6;  // one client of each stops answering
constexpr int kKilledRooms = 6;   // one client of each lives in the child process
constexpr int kTickEvery = 4;     // pump rounds between two ticks of every client

// A client's traffic: one object with a kept call for later joiners, then a numbered call and a
// stream every few rounds.
struct Traffic {
    int object = 0;
    int sent = 0;

    void Step(NetClient& net, int round) {
        if (!net.InRoom()) return;
        if (object == 0) {
            object = net.Spawn("Gun", {}, {}, false);
            net.Rpc(object, "Skin", {int32_t{7}}, true);
        }
        if (round % kTickEvery != 0) return;
        net.Rpc(object, "Tick", {int32_t{sent++}}, false);
        net.Stream(object, {protocol::Value{static_cast<float>(sent)}});
    }
};

// The child process: one client for each key, joined and busy until the process is killed. It
// gives up on its own after a while, so that a failed test leaves no process behind.
[[noreturn]] void RunChild(uint16_t port, const std::vector<std::string>& keys) {
    std::vector<std::unique_ptr<NetClient>> clients;
    std::vector<Traffic> traffic(keys.size());
    NetSettings settings;
    settings.autoJoinLobby = false;
    settings.servers = {{"127.0.0.1", port}};
    for (size_t i = 0; i < keys.size(); ++i) {
        auto& c = *clients.emplace_back(std::make_unique<NetClient>(settings));
        c.onLog = [](std::string_view) {};
        c.onConnectedToMaster = [&c, key = keys[i]] { c.JoinRandomRoom(Key(key), kRoomSize, MatchmakingMode::Fill); };
        c.Connect("1.6");
    }
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (int round = 0; std::chrono::steady_clock::now() < giveUp; ++round) {
        for (size_t i = 0; i < clients.size(); ++i) {
            clients[i]->Service(server::SteadySeconds());
            traffic[i].Step(*clients[i], round);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _exit(0);
}

class VanishingClients : public ::testing::Test {
protected:
    static server::ServerSettings Settings() {
        server::ServerSettings settings = server::ServerSettings{}.ForLoopback();
        settings.peerTimeoutMs = 1500;
        // The test pumps faster than real clients send; the rate is not what this test is about.
        settings.maxMessagesPerSecond = 1000000;
        settings.maxBytesPerSecond = 1 << 30;
        return settings;
    }

    struct Member {
        NetTestBed::Client* client;
        Traffic traffic;
        bool stopped = false;
    };
    struct Room {
        std::string key, name;
        std::vector<Member> members;  // in actor order, without the child's client
        int goneActor = 0;
    };

    ~VanishingClients() override {
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // Every round, each member still answering sends its traffic.
    void Busy() {
        bed.AlsoPump([this] {
            ++round;
            for (Room& room : rooms)
                for (Member& m : room.members)
                    if (!m.stopped) m.traffic.Step(m.client->net, round);
        });
    }

    Member& Join(Room& room) {
        NetTestBed::Client& c = bed.Joiner(room.key, kRoomSize);
        EXPECT_TRUE(c.net.InRoom()) << room.key;
        return room.members.emplace_back(Member{&c, {}});
    }

    size_t PlayersIn(const Room& room) {
        const server::Room* r = bed.Server().Logic().FindRoom(room.name);
        return r ? r->Players().size() : 0;
    }

    NetTestBed bed{Settings()};
    std::vector<Room> rooms;
    pid_t child = -1;
    int round = 0;
};

TEST_F(VanishingClients, TheOthersRoomsGoOnAndTheVanishedAreRemovedWithAllTheyHeld) {
    Busy();
    for (int i = 0; i < kStoppedRooms + kKilledRooms; ++i) {
        Room& room = rooms.emplace_back(Room{"vanish" + std::to_string(i), "", {}});
        NetTestBed::Client& creator = bed.Creator(room.key, kRoomSize);
        room.name = creator.net.RoomName();
        room.members.push_back(Member{&creator, {}});
        Join(room);
    }
    // The child's clients take the third actor of the killed rooms.
    std::vector<std::string> childKeys;
    for (int i = kStoppedRooms; i < kStoppedRooms + kKilledRooms; ++i) childKeys.push_back(rooms[i].key);
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) RunChild(bed.Port(), childKeys);
    ASSERT_TRUE(bed.PumpUntil([&] {
        for (int i = kStoppedRooms; i < kStoppedRooms + kKilledRooms; ++i)
            if (PlayersIn(rooms[i]) < 3) return false;
        return true;
    })) << "the child's clients did not join";
    for (int i = 0; i < kStoppedRooms + kKilledRooms; ++i) {
        Join(rooms[i]);
        if (i < kStoppedRooms) Join(rooms[i]);
    }
    // Every room is full and busy: every member hears every other.
    ASSERT_TRUE(bed.PumpUntil([&] {
        for (Room& room : rooms)
            for (Member& m : room.members)
                if (m.client->Events("rpc").size() < 3 * 10) return false;
        return true;
    })) << "the rooms did not get going";
    const size_t playersBefore = bed.Server().Logic().PlayerCount();
    EXPECT_EQ(playersBefore, static_cast<size_t>((kStoppedRooms + kKilledRooms) * kRoomSize));

    // The stopped client of room i is its actor i % 4 + 1: the master in some rooms.
    for (int i = 0; i < kStoppedRooms; ++i) {
        Member& m = rooms[i].members[i % kRoomSize];
        m.stopped = true;
        rooms[i].goneActor = m.client->net.ActorNumber();
        // Never serviced again: it neither reads nor acknowledges from now on.
        m.client->paused = true;
    }
    for (int i = kStoppedRooms; i < kStoppedRooms + kKilledRooms; ++i) rooms[i].goneActor = 3;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = -1;

    // Silence is not a goodbye: for a while they still hold their places.
    bed.Settle(50);
    EXPECT_EQ(bed.Server().Logic().PlayerCount(), playersBefore) << "dropped before the peer timeout";

    const size_t survivors = playersBefore - kStoppedRooms - kKilledRooms;
    ASSERT_TRUE(bed.PumpUntil([&] { return bed.Server().Logic().PlayerCount() == survivors; }, 40000))
        << bed.Server().Logic().PlayerCount() << " players left, " << survivors << " expected";
    EXPECT_EQ(bed.Server().Logic().PeerCount(), survivors);
    EXPECT_EQ(bed.Server().Logic().RoomCount(), rooms.size());

    // The survivors go on: each hears some more of every other survivor's calls.
    std::vector<size_t> heard;
    for (Room& room : rooms)
        for (Member& m : room.members)
            if (!m.stopped) heard.push_back(m.client->Events("rpc").size());
    ASSERT_TRUE(bed.PumpUntil([&] {
        size_t i = 0;
        for (Room& room : rooms)
            for (Member& m : room.members)
                if (!m.stopped && m.client->Events("rpc").size() < heard[i++] + 2 * 20) return false;
        return true;
    })) << "a room stalled after its client vanished";

    for (Room& room : rooms) {
        SCOPED_TRACE(room.key);
        const server::Room* r = bed.Server().Logic().FindRoom(room.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Players().size(), 3u);
        EXPECT_EQ(r->ObjectCount(), 3u) << "the vanished client's object is gone";
        std::set<int32_t> live;
        for (Member& m : room.members)
            if (!m.stopped) live.insert(m.traffic.object);
        for (const server::Room::CacheEntry& entry : r->Cache())
            EXPECT_TRUE(live.contains(entry.objectId)) << "a cache entry of object " << entry.objectId << " stayed";
        int lowest = room.goneActor == 1 ? 2 : 1;
        EXPECT_EQ(r->Master(), lowest);
        for (Member& m : room.members) {
            if (m.stopped) continue;
            const NetTestBed::Client& c = *m.client;
            EXPECT_EQ(c.Events("left"), std::vector<std::string>{"left " + std::to_string(room.goneActor)});
            EXPECT_EQ(c.Events("master").size(), room.goneActor == 1 ? 1u : 0u);
            EXPECT_TRUE(c.Events("disconnected").empty());
            EXPECT_TRUE(c.net.InRoom());
            // Every sender's calls arrived once each and in order from the first one heard
            // (those sent before this client joined never come), before and after.
            std::map<std::string, int> next;
            int outOfOrder = 0;
            for (const std::string& e : c.Events("rpc")) {
                auto space = e.rfind(' ');
                std::string sender = e.substr(0, space);
                if (!sender.ends_with(" Tick")) continue;
                int count = std::stoi(e.substr(space + 1));
                auto [it, first] = next.try_emplace(sender, count);
                outOfOrder += count != it->second++;
            }
            EXPECT_EQ(next.size(), 3u) << "calls from every other member, the vanished one included";
            EXPECT_EQ(outOfOrder, 0);
        }
    }

    // Once everyone else has left, nothing is held for anybody.
    for (Room& room : rooms)
        for (Member& m : room.members)
            if (!m.stopped) m.client->net.Disconnect();
    ASSERT_TRUE(bed.PumpUntil([&] { return bed.Server().Logic().PeerCount() == 0; }));
    EXPECT_EQ(bed.Server().Logic().RoomCount(), 0u);
    EXPECT_EQ(bed.Server().Logic().PlayerCount(), 0u);
}

}  // namespace
}  // namespace vh::test
