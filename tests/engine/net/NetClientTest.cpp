// Rooms as clients see them: real NetClients against the real server on loopback.
#include <algorithm>
#include <set>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "protocol/Protocol.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

using namespace protocol;
using Events = std::vector<std::string>;

// One room is offered to clients that differ from it in a single point, then to one that matches,
// then to another after it has filled up. Matchmaking has to get all three right: property, size
// and version.
TEST(MatchmakingTest, ClientsMeetOnlyWithTheSameKeySizeAndVersion) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("VornhelmTypeGame0SizeRoom2", 2);
    struct Case {
        const char* what;
        std::string key;
        int size;
        std::string version;
    };
    // Each case changes just one of the three, so a failure points at the criterion that was
    // ignored.
    for (const Case& c : std::vector<Case>{{"another key", "VornhelmTypeGame1SizeRoom2", 2, "1.6"},
                                           {"another size", "VornhelmTypeGame0SizeRoom2", 3, "1.6"},
                                           {"another version", "VornhelmTypeGame0SizeRoom2", 2, "1.7"}}) {
        // The events are read without pumping again, so this relies on Joiner having waited for
        // the answer to the join.
        NetTestBed::Client& other = loop.Joiner(c.key, c.size, MatchmakingMode::Fill, c.version);
        EXPECT_EQ(other.Events("joinFailed"), Events{"joinFailed NoMatchingRoom"}) << c.what;
    }
    NetTestBed::Client& b = loop.Joiner("VornhelmTypeGame0SizeRoom2", 2);
    ASSERT_TRUE(b.net.InRoom());
    EXPECT_EQ(b.net.RoomName(), a.net.RoomName());
    // A learns of B through a later message from the server, so its player count has to be
    // awaited.
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.PlayerCount() == 2; }));
    EXPECT_EQ(a.Events("entered"), Events{"entered 2"});
    EXPECT_EQ(b.net.MaxPlayers(), 2);
    // Full now: a third matching client finds nothing and creates its own room.
    NetTestBed::Client& c = loop.Joiner("VornhelmTypeGame0SizeRoom2", 2);
    EXPECT_EQ(c.Events("joinFailed"), Events{"joinFailed NoMatchingRoom"});
    c.net.CreateRoom(2, Key("VornhelmTypeGame0SizeRoom2"), {"key"});
    ASSERT_TRUE(loop.PumpUntil([&] { return c.net.InRoom(); }));
    // The same key and size don't merge the two: the first room is full, so C's creation really
    // makes a new one.
    EXPECT_NE(c.net.RoomName(), a.net.RoomName());
}

TEST(MatchmakingTest, OnlyTheMasterClosesTheRoomAndAClosedRoomIsNotJoined) {
    NetTestBed loop;
    // Three seats for two players: one stays free, so C can only be turned away because the room
    // is closed.
    NetTestBed::Client& a = loop.Creator("closing", 3);
    NetTestBed::Client& b = loop.Joiner("closing", 3);
    // B is not the master, so the call is refused at once by its return value.
    EXPECT_FALSE(b.net.SetRoomOpen(false));
    EXPECT_TRUE(a.net.SetRoomOpen(false));
    // Once B sees the room closed, the server has handled the change, and C's search is sure to
    // come after it.
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.net.RoomOpen(); }));
    NetTestBed::Client& c = loop.Joiner("closing", 3);
    EXPECT_EQ(c.Events("joinFailed"), Events{"joinFailed NoMatchingRoom"});
}

TEST(MatchmakingTest, OnlyPropertiesShownToMatchmakingAreFilteredOn) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Connected();
    // The empty last argument shows no property to matchmaking. The room has its key, but a filter
    // on that key can't find it.
    a.net.CreateRoom(2, Key("hidden"), {});
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.InRoom(); }));
    // The size is right here, which leaves the hidden property as the only reason for the failure.
    EXPECT_EQ(loop.Joiner("hidden", 2).Events("joinFailed"), Events{"joinFailed NoMatchingRoom"});
    NetTestBed::Client& b = loop.Connected();
    b.net.JoinRandomRoom({}, 0, MatchmakingMode::Fill);
    ASSERT_TRUE(loop.PumpUntil([&] { return b.net.InRoom(); })) << "no filter and any size match it";
    EXPECT_EQ(b.net.RoomName(), a.net.RoomName());
}

// Two rooms of three, A the older; four joiners in a row.
TEST(MatchmakingTest, SerialModeHandsJoinersToTheRoomsInTurnAndFillModeFillsTheOldestFirst) {
    struct Case {
        MatchmakingMode mode;
        std::vector<int> expectedRooms;  // 0: the older room, 1: the newer
    };
    // Each room starts with its creator and has two free seats, so four joiners fill both. Serial
    // alternates between them: older, newer, older, newer. Fill puts two into the older room,
    // which is then full at three, and the other two into the newer.
    for (const Case& c : std::vector<Case>{{MatchmakingMode::Serial, {0, 1, 0, 1}},
                                           {MatchmakingMode::Fill, {0, 0, 1, 1}}}) {
        NetTestBed loop;
        // A braced list is evaluated from left to right, so rooms[0] is the one created first.
        std::string rooms[2] = {loop.Creator("turns", 3).net.RoomName(), loop.Creator("turns", 3).net.RoomName()};
        std::vector<int> got;
        for (int i = 0; i < 4; ++i) {
            NetTestBed::Client& j = loop.Joiner("turns", 3, c.mode);
            // A client in neither room gives -1, which matches no expected entry and fails the
            // comparison.
            got.push_back(j.net.RoomName() == rooms[0] ? 0 : j.net.RoomName() == rooms[1] ? 1 : -1);
        }
        EXPECT_EQ(got, c.expectedRooms) << (c.mode == MatchmakingMode::Serial ? "serial" : "fill");
    }
}

TEST(MatchmakingTest, RandomModeJoinsAMatchingRoom) {
    NetTestBed loop;
    std::string room = loop.Creator("any", 2).net.RoomName();
    // With a random choice the result is only certain if a single room matches. This second room
    // is there to be picked wrongly.
    loop.Creator("other", 2);
    EXPECT_EQ(loop.Joiner("any", 2, MatchmakingMode::Random).net.RoomName(), room);
}

// Clients that look for a room at the same moment: every random join fails before any of
// them creates, then each creates as its fallback.
TEST(MatchmakingTest, ClientsWhoseRandomJoinsFailedTogetherMeetWhenTheyCreate) {
    struct Case {
        int clients;
        int size;
        size_t rooms;
    };
    // Two or six clients with enough seats end up in one room; six clients in rooms of two need
    // three.
    for (const Case& c : std::vector<Case>{{2, 2, 1}, {6, 6, 1}, {6, 2, 3}}) {
        NetTestBed loop;
        std::vector<NetTestBed::Client*> all;
        for (int i = 0; i < c.clients; ++i) all.push_back(&loop.Connected());
        // All the joins are requested before anything is pumped, so no client can find a room made
        // by another.
        for (auto* client : all) client->net.JoinRandomRoom(Key("together"), c.size, MatchmakingMode::Serial);
        auto allDid = [&](auto done) { return std::all_of(all.begin(), all.end(), done); };
        // Acts as a barrier: no creation is sent until every join has failed.
        ASSERT_TRUE(loop.PumpUntil([&] { return allDid([](auto* x) { return !x->Events("joinFailed").empty(); }); }));
        for (auto* client : all) client->net.CreateRoom(c.size, Key("together"), {"key"});
        // Waiting for full rooms on every client shows that the creators were spread without
        // leaving a seat empty.
        ASSERT_TRUE(loop.PumpUntil([&] { return allDid([&](auto* x) { return x->net.PlayerCount() == c.size; }); }))
            << c.clients << " clients, rooms of " << c.size;
        std::set<std::string> rooms;
        int masters = 0;
        for (auto* client : all) {
            rooms.insert(client->net.RoomName());
            // The flag adds 0 or 1, which makes the sum the number of masters.
            masters += client->net.IsMasterClient();
            // A client that is put into another's room still sees a successful creation and no
            // failure.
            EXPECT_EQ(client->Events("createFailed"), Events{});
        }
        EXPECT_EQ(rooms.size(), c.rooms) << c.clients << " clients, rooms of " << c.size;
        EXPECT_EQ(masters, static_cast<int>(c.rooms)) << "one master a room: the one that made it";
        // The server's own count shows that no surplus room was left behind by the creations.
        EXPECT_EQ(loop.Server().Logic().RoomCount(), c.rooms);
    }
}

// Whether a creation after a failed random join lands in the open room "k", size 2, that
// another client created meanwhile.
TEST(MatchmakingTest, OnlyACreationThatFallsBackOnTheFailedJoinTakesAnOpenRoom) {
    struct Case {
        const char* what;
        std::string joinKey;  // empty: no random join before the creation
        int joinSize;
        std::string createKey;
        int createSize;
        // True if the creation is answered with the room that is already open, false if it makes a
        // new one.
        bool joinsTheRoom;
    };
    // Only the first case repeats its failed join exactly and finds an open room that fits. In the
    // last one the creation would fit the open room, but the join had asked for j and not k, so a
    // new room is made.
    for (const Case& c : std::vector<Case>{{"the fallback of the failed join", "k", 2, "k", 2, true},
                                           {"a creation without a failed join", "", 0, "k", 2, false},
                                           {"another size", "k", 3, "k", 3, false},
                                           {"another property", "j", 2, "j", 2, false},
                                           {"a creation unlike the failed join", "j", 2, "k", 2, false}}) {
        NetTestBed loop;
        // The failing join has to come before the room "k" exists, otherwise the first case would
        // simply join it. A case without a join key only connects.
        NetTestBed::Client& late = c.joinKey.empty() ? loop.Connected() : loop.Joiner(c.joinKey, c.joinSize);
        ASSERT_FALSE(late.net.InRoom()) << c.what;
        NetTestBed::Client& first = loop.Creator("k", 2);
        late.net.CreateRoom(c.createSize, Key(c.createKey), {"key"});
        ASSERT_TRUE(loop.PumpUntil([&] { return late.net.InRoom(); })) << c.what;
        EXPECT_EQ(late.net.RoomName() == first.net.RoomName(), c.joinsTheRoom) << c.what;
        // Whoever lands in the existing room is a guest there; whoever makes a new one is its
        // master.
        EXPECT_EQ(late.net.IsMasterClient(), !c.joinsTheRoom) << c.what;
    }
}

TEST(ConnectionStateTest, StatesFollowTheWayIntoARoomAndOut) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.AddClient();
    Events states;
    // Called from the handlers and on each pump, so it skips a state equal to the last one. The
    // list then holds changes only and doesn't depend on how many rounds each state lasted.
    auto record = [&] {
        std::string s(ToString(a.net.State()));
        if (states.empty() || states.back() != s) states.push_back(s);
    };
    a.net.onConnectedToMaster = record;
    a.net.onJoinedLobby = [&] {
        // Recorded before the request, since JoinRandomRoom moves the client on to JoiningRoom and
        // JoinedLobby would be missing.
        record();
        a.net.JoinRandomRoom(Key("steps"), 2, MatchmakingMode::Serial);
    };
    a.net.onJoinRandomFailed = [&](RoomError) {
        // The same order as above: the return to JoinedLobby is noted before CreateRoom replaces
        // it.
        record();
        a.net.CreateRoom(2, Key("steps"), {"key"});
    };
    record();
    a.net.Connect("1.6");
    // Records on every check of the pump, which also catches states that no handler announces,
    // such as ConnectingToServer.
    auto recordUntil = [&](auto done) {
        return loop.PumpUntil([&] {
            record();
            return done();
        });
    };
    ASSERT_TRUE(recordUntil([&] { return a.net.InRoom(); }));
    a.net.Disconnect();
    ASSERT_TRUE(recordUntil([&] { return a.net.State() == ConnectionState::Disconnected; }));
    // JoinedLobby appears twice because the failed random join leads back to it before the
    // creation starts. JoiningLobby comes without any request from this test.
    EXPECT_EQ(states, (Events{"Disconnected", "ConnectingToServer", "ConnectedToMaster", "JoiningLobby", "JoinedLobby",
                              "JoiningRoom", "JoinedLobby", "CreatingRoom", "Joined", "Disconnecting",
                              "Disconnected"}));
    EXPECT_EQ(a.Events("disconnected"), Events{"disconnected ClientDisconnect"});
}

TEST(DisconnectTest, WhatWasSentBeforeLeavingReachesTheRoom) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("leaving", 2);
    NetTestBed::Client& b = loop.Joiner("leaving", 2);
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.PlayerCount() == 2; }));
    int gun = a.net.Spawn("Gun", {}, {}, false);
    a.net.Rpc(gun, "SyncScore", {gun, int32_t{7}}, false);
    a.net.Rpc(gun, "SetEndGame", {gun}, false);
    // Nothing is pumped between the calls and this line, so Disconnect itself has to see that what
    // is still queued goes out before the connection ends.
    a.net.Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("left").empty(); }));
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.State() == ConnectionState::Disconnected; }));
    // Both calls arrived, in the order they were made, by the time B was told that A had left.
    EXPECT_EQ(b.Events("rpc"), (Events{fmt::format("rpc {} SyncScore {} 7", gun, gun),
                                       fmt::format("rpc {} SetEndGame {}", gun, gun)}));
    EXPECT_EQ(a.Events("disconnected"), Events{"disconnected ClientDisconnect"});
}

TEST(DisconnectTest, AServerThatTakesNothingMoreIsLeftAfterTheGracePeriod) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("stuck", 2);
    double now = server::SteadySeconds();
    // Sets the client's clock to the same moment the steps below are measured from.
    a.net.Service(now);
    // Gives the client something that still has to be delivered when it is asked to leave.
    a.net.Rpc(0, "SetEndGame", {int32_t{0}}, false);
    a.net.Disconnect();
    // The server is no longer pumped: nothing it is sent is acknowledged.
    struct Step {
        double after;
        ConnectionState state;
    };
    // The steps enclose the grace period: at 1.9 s the client still waits for the server, at 2.1 s
    // it has given up.
    for (Step step : std::vector<Step>{{0.5, ConnectionState::Disconnecting},
                                       {1.9, ConnectionState::Disconnecting},
                                       {2.1, ConnectionState::Disconnected}}) {
        a.net.Service(now + step.after);
        EXPECT_EQ(a.net.State(), step.state) << step.after << " s after the disconnect";
    }
    // Giving up is reported with the same cause as an orderly departure and only once.
    EXPECT_EQ(a.Events("disconnected"), Events{"disconnected ClientDisconnect"});
}

TEST(MasterClientTest, TheCreatorIsMasterAndTheLowestRemainingActorTakesOver) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("master", 3);
    NetTestBed::Client& b = loop.Joiner("master", 3);
    NetTestBed::Client& c = loop.Joiner("master", 3);
    EXPECT_TRUE(a.net.IsMasterClient());
    // Actors are numbered in the order they join, so the creator is 1 and C, the third, is 3.
    EXPECT_EQ(c.net.MasterActor(), 1);
    EXPECT_EQ(c.net.ActorNumber(), 3);

    a.net.Disconnect();
    // The news reaches B and C separately, so both are awaited before either is checked.
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("master").empty() && !c.Events("master").empty(); }));
    EXPECT_EQ(b.Events("master"), Events{"master 2"});
    EXPECT_TRUE(b.net.IsMasterClient());
    EXPECT_FALSE(c.net.IsMasterClient());
    // The remaining players keep their numbers after actor 1 has gone.
    EXPECT_EQ(c.net.Players(), (std::vector<int32_t>{2, 3}));

    b.net.Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return c.net.IsMasterClient(); }));
    // C is told of both changes, the one that made B master as well as its own.
    EXPECT_EQ(c.Events("master"), (Events{"master 2", "master 3"}));
    EXPECT_EQ(c.net.PlayerCount(), 1);
}

TEST(RoomCacheTest, ALateJoinerReceivesSpawnsAndKeptCallsInTheirOrder) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("cache", 3);
    // The last argument tells a player's own object (false) from a room object (true). The first
    // id of actor 1 is 100000, that of the room objects 1000, as the events below show.
    int gun = a.net.Spawn("Gameplay1/Gameplay1Player3", {1, 2, 3}, {0, 0, 0, 1}, false);
    a.net.Rpc(gun, "SetIDStartPositionAndSkin", {gun, int32_t{0}, std::string("Ann")}, true);
    // The last argument false means that the call isn't kept: it goes to those present and must be
    // missing from what B receives.
    a.net.Rpc(gun, "SyncScore", {gun, int32_t{7}}, false);
    int road = a.net.Spawn("Gameplay2/Road", {0, 0, 10}, {}, true);
    a.net.Rpc(road, "SetScale", {1.0f, 2.0f, 1.5f, road}, true);
    a.net.Rpc(5, "SetActivePositionPlayer", {}, true);
    // Gives the server time to take in everything before B joins, so that B gets it all from the
    // cache.
    loop.Settle();

    NetTestBed::Client& b = loop.Joiner("cache", 3);
    // Seven events are due: connected, joined, two spawns and three kept calls. The Settle after
    // it leaves time for an event too many to turn up.
    ASSERT_TRUE(loop.PumpUntil([&] { return b.events.size() >= 7; }));
    loop.Settle();
    // The order matters: each spawn comes before the calls on its object, so a late joiner never
    // gets a call for an object it doesn't know yet. The call on object 5, which was never
    // spawned, is kept too.
    EXPECT_EQ(b.events, (Events{"connected", "joined " + a.net.RoomName(), "spawn 100000 Gameplay1/Gameplay1Player3",
                                "rpc 100000 SetIDStartPositionAndSkin 100000 0 Ann", "spawn 1000 Gameplay2/Road",
                                "rpc 1000 SetScale 1 2 1.5 1000", "rpc 5 SetActivePositionPlayer"}));
    EXPECT_EQ(b.net.OwnerOf(gun), 1);
    EXPECT_EQ(b.net.OwnerOf(road), kRoomOwner);
}

TEST(RoomCacheTest, ALeavingPlayersObjectsVanishWithTheirCallsWhileRoomObjectsStayWithTheCallsKeptForThem) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("leave", 4);
    NetTestBed::Client& b = loop.Joiner("leave", 4);
    int road = a.net.Spawn("Road", {}, {}, true);
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("spawn").empty(); }));
    // B is actor 2, so its first object gets the id 200000 that is looked for below.
    int gunB = b.net.Spawn("GunB", {}, {}, false);
    b.net.Rpc(gunB, "SetMainPlayer", {gunB}, true);
    b.net.Rpc(road, "SetPosition", {0.0f, 1.0f, 2.0f, road}, true);
    a.net.Rpc(gunB, "SyncHP", {gunB, int32_t{3}}, true);  // a kept call to B's gun by another client
    // The two calls are B's, so they have passed through the server before B leaves.
    ASSERT_TRUE(loop.PumpUntil([&] { return a.Events("rpc").size() == 2; }));

    b.net.Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return !a.Events("left").empty(); }));
    // Only B's own object goes; the road belongs to the room and stays.
    EXPECT_EQ(a.Events("destroy"), Events{"destroy 200000"});
    EXPECT_EQ(a.events.back(), "left 2") << "objects go before the player";
    // An object that no longer exists has the owner -1.
    EXPECT_EQ(a.net.OwnerOf(gunB), -1);

    NetTestBed::Client& c = loop.Joiner("leave", 4);
    ASSERT_TRUE(loop.PumpUntil([&] { return !c.Events("spawn").empty(); }));
    loop.Settle();
    EXPECT_EQ(c.Events("spawn"), Events{"spawn 1000 Road"});
    EXPECT_EQ(c.Events("rpc"), Events{"rpc 1000 SetPosition 0 1 2 1000"}) << "B's call to the road stays with the road";

    // The master places the room object and leaves: it stays where it was put, now driven by
    // the new master.
    a.net.Rpc(road, "SetPosition", {3.0f, 4.0f, 5.0f, road}, true);
    // C having received it shows that the server has the call before its sender leaves.
    ASSERT_TRUE(loop.PumpUntil([&] { return c.Events("rpc").size() == 2; }));
    a.net.Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return c.net.IsMasterClient(); }));
    EXPECT_TRUE(c.Events("destroy").empty());
    // The right to write to a room object follows the master and needs no transfer.
    EXPECT_TRUE(c.net.IsWriter(road));
    NetTestBed::Client& d = loop.Joiner("leave", 4);
    ASSERT_TRUE(loop.PumpUntil([&] { return d.Events("rpc").size() == 2; }));
    EXPECT_EQ(d.Events("spawn"), Events{"spawn 1000 Road"});
    // Kept calls pile up and don't replace each other. D replays both in order, so the later
    // position is the one that stands.
    EXPECT_EQ(d.Events("rpc"), (Events{"rpc 1000 SetPosition 0 1 2 1000", "rpc 1000 SetPosition 3 4 5 1000"}));
}

TEST(RoomCacheTest, ADestroyedObjectLeavesTheCacheWithItsKeptCalls) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("destroy", 3);
    NetTestBed::Client& b = loop.Joiner("destroy", 3);
    int bullet = a.net.Spawn("Bullet", {}, {}, false);
    a.net.Rpc(bullet, "SetOwner", {int32_t{0}, bullet}, true);
    EXPECT_TRUE(a.net.Destroy(bullet));
    EXPECT_TRUE(a.net.Destroy(7)) << "the master removes a scene object";
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("destroy").size() == 2; }));
    // Object 7 was never spawned here, yet its removal is passed on like that of the bullet.
    EXPECT_EQ(b.Events("destroy"), (Events{"destroy 100000", "destroy 7"}));
    EXPECT_EQ(b.net.OwnerOf(7), -1);

    NetTestBed::Client& c = loop.Joiner("destroy", 3);
    ASSERT_TRUE(loop.PumpUntil([&] { return !c.Events("destroy").empty(); }));
    loop.Settle();
    // C gets nothing about the bullet, since spawn, kept call and removal cancel out. The removal
    // of object 7 is kept, because a late joiner would otherwise still have that scene object.
    EXPECT_EQ(c.events, (Events{"connected", "joined " + a.net.RoomName(), "destroy 7"}));
}

TEST(FrameTest, EachServiceSendsItsCallsAndTheAcknowledgementsItOwesInOneDatagram) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("frames", 2);
    NetTestBed::Client& b = loop.Joiner("frames", 2);
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.PlayerCount() == 2; }));
    // Lets the traffic of joining die down so that it isn't counted below.
    loop.Settle(50);
    // Every service is a send tick; each round both send a call, and each receives the other's.
    a.net.SetSendRate(100000);
    b.net.SetSendRate(100000);
    // An object of the scene needs no spawn, so both clients may call on it straight away.
    constexpr int kRounds = 100, kSceneObject = 5;
    uint64_t before = loop.Server().Transport().datagramsReceived;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(a.net.Rpc(kSceneObject, "FromA", {int32_t{i}}, false));
        ASSERT_TRUE(b.net.Rpc(kSceneObject, "FromB", {int32_t{i}}, false));
        // A single step a round, so that the acknowledgement of one round can travel with the call
        // of the next.
        loop.Settle(1);
    }
    // Taken before the pump below, whose extra rounds would add datagrams of their own.
    uint64_t received = loop.Server().Transport().datagramsReceived - before;
    // Shows that the low count wasn't reached by losing calls: each side has all 100 from the
    // other. With two clients the limit is 220 datagrams, while separate acknowledgements would
    // come to about 400.
    ASSERT_TRUE(loop.PumpUntil([&] { return a.Events("rpc").size() == kRounds && b.Events("rpc").size() == kRounds; }));
    // A datagram per client and round (a little more for the transport's own resends and pings);
    // a call and the acknowledgements leaving apart would make it two.
    EXPECT_LE(received, uint64_t{2 * kRounds + 20});
}

TEST(StreamTest, AStreamReachesTheReadersOnly) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("stream", 3);
    NetTestBed::Client& b = loop.Joiner("stream", 3);
    NetTestBed::Client& c = loop.Joiner("stream", 3);
    int gun = a.net.Spawn("Gun", {}, {}, false);
    int road = a.net.Spawn("Road", {}, {}, true);
    // Both objects have to be known to C before their streams arrive.
    ASSERT_TRUE(loop.PumpUntil([&] { return c.Events("spawn").size() == 2; }));
    EXPECT_FALSE(b.net.Stream(gun, {Value{1.0f}})) << "not B's object";
    EXPECT_FALSE(b.net.Stream(road, {Value{1.0f}})) << "room objects are streamed by the master";
    EXPECT_TRUE(a.net.Stream(gun, {WireVector3{1, 2, 3}, WireQuaternion{0, 0, 0, 1}}));
    EXPECT_TRUE(a.net.Stream(road, {Value{true}}));
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("stream").size() == 2 && c.Events("stream").size() == 2; }));
    // Leaves time for a stream that should not come, such as one sent back to its writer.
    loop.Settle();
    Events expected{"stream 100000 (1,2,3) (0,0,0,1)", "stream 1000 true"};
    EXPECT_EQ(b.Events("stream"), expected);
    EXPECT_EQ(c.Events("stream"), expected);
    // A writes both objects and gets neither of its streams back.
    EXPECT_TRUE(a.Events("stream").empty());
}

TEST(OwnershipTest, AClientRefusesToActForObjectsThatAreNotItsOwn) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.Creator("own", 2);
    NetTestBed::Client& b = loop.Joiner("own", 2);
    int gun = a.net.Spawn("Gun", {}, {}, false);
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.Events("spawn").empty(); }));
    // The refusals come straight from the client as return values, with no pumping in between.
    EXPECT_FALSE(b.net.Destroy(gun));
    EXPECT_FALSE(b.net.IsWriter(gun));
    // Spawn returns the new object's id, and 0 if it refuses.
    EXPECT_EQ(b.net.Spawn("Road", {}, {}, true), 0) << "room objects are the master's";
    EXPECT_FALSE(b.net.Rpc(424242, "SyncScore", {}, false)) << "no such object";
    EXPECT_TRUE(b.net.Rpc(gun, "SyncScore", {}, false)) << "anyone may call for an object that exists";
    EXPECT_EQ(b.net.Spawn("Gun", {NAN, 0, 0}, {}, false), 0) << "a pose must be finite";
    // Still the first id of actor 2, so the two refused spawns above have not used one up.
    EXPECT_EQ(b.net.Spawn("Gun", {}, {}, false, 2), 200000) << "B's ids start at its own range";
}

}  // namespace
}  // namespace vh::test
