// Online rooms between several games on the real server: who meets whom, the start slots and
// names every client learns, the start of the match, and what a hostile client cannot do.
#include <chrono>
#include <set>

#include <fmt/core.h>
#include <fmt/ranges.h>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "game/net/MatchmakingConnector.h"
#include "game/net/RpcCatalogue.h"
#include "tests/game/net/RoomFixture.h"

namespace vh::test {
namespace {

using Status = GameManager::StatusGame;
using Names = std::vector<std::string>;

// Ann is already searching when the others enter, so her room exists before Bob looks for one. The
// checks on the master and on the slot numbers below rely on that order.
TEST_F(RoomFixture, GamesOfOneTypeAndSizeMeetAndStartOthersWaitApart) {
    Client& ann = Enter("Ann", GameType::Shoot, 2);
    ASSERT_TRUE(AllReach({&ann}, Status::SearchingForPlayer));
    Client& bob = Enter("Bob", GameType::Shoot, 2);
    Client& cid = Enter("Cid", GameType::Shoot, 3);
    Client& dan = Enter("Dan", GameType::Racing1, 2);
    ASSERT_TRUE(AllReach({&ann, &bob}, Status::Start));
    ASSERT_TRUE(AllReach({&cid, &dan}, Status::SearchingForPlayer));

    EXPECT_EQ(ann.net().RoomName(), bob.net().RoomName());
    EXPECT_NE(cid.net().RoomName(), ann.net().RoomName()) << "another size";
    EXPECT_NE(dan.net().RoomName(), ann.net().RoomName()) << "another game type";
    EXPECT_TRUE(ann.net().IsMasterClient()) << "the creator is the master";
    EXPECT_FALSE(bob.net().IsMasterClient());
    // The key joins the number of the game type and the room size. Ann and Bob share type 0 and
    // size 2, Dan differs in the type and Cid in the size, so neither of those two matches them.
    EXPECT_EQ(ann.app->store().GetString(Keys::ModeGame), "VornhelmTypeGame0SizeRoom2");
    EXPECT_EQ(dan.app->store().GetString(Keys::ModeGame), "VornhelmTypeGame1SizeRoom2");

    for (Client* c : {&ann, &bob}) {
        EXPECT_EQ(c->Slots(), (Names{"Ann", "Bob"})) << "six slots compacted to the room's two guns, in slot order";
        EXPECT_EQ(c->room().countPlayer, 2);
    }
    // Slot numbers count from zero, so the second player to arrive holds slot 1.
    EXPECT_EQ(bob.room().currentID, 1);
    // Slot 0 is Ann's gun in both games, but the main-player flag belongs to each game's own view:
    // it is set on Ann's side and clear on Bob's copy.
    EXPECT_TRUE(ann.room().listPlayer[0]->isMainPlayer);
    EXPECT_FALSE(bob.room().listPlayer[0]->isMainPlayer);
    EXPECT_EQ(ann.Gun().transform().position(), ann.room().startPositionPlayer[0]) << "the firing spot";
    ASSERT_TRUE(loop.PumpUntil([&] { return !ann.net().RoomOpen(); })) << "the match closes the room";

    // The one waiting in a room of three reads the clock and the count.
    cid.manager().timeSearching = 74.99f;
    // One frame of 1/60 s carries the clock from 74.99 to about 75.007, just past the full second,
    // which reads as 1 minute 15.
    Frames(1);
    EXPECT_EQ(cid.manager().timeSearchingText->text, "01:15");
    EXPECT_TRUE(cid.manager().statusNetworkText->text.starts_with("SEARCHING FOR PLAYER [1/3]"));
}

TEST_F(RoomFixture, ALateJoinerLearnsEverySlotAndNameFromTheKeptMessages) {
    Client& ann = Enter("Ann", GameType::Racing1, 4);
    ASSERT_TRUE(AllReach({&ann}, Status::SearchingForPlayer));
    Client& bob = Enter("Bob", GameType::Racing1, 4);
    ASSERT_TRUE(loop.PumpUntil([&] { return ann.room().countPlayer == 2; }));
    // The long gap puts Cid's arrival well after Ann and Bob announced their slots, so he can know
    // of them only through messages kept for later joiners.
    Frames(600);
    Client& cid = Enter("Cid", GameType::Racing1, 4);
    ASSERT_TRUE(loop.PumpUntil([&] { return cid.room().countPlayer == 3; }));
    // Until the match starts the list has all six slots, with a dash for each free one. After the
    // start, further down, it is cut to the four taken ones.
    EXPECT_EQ(cid.Slots(), (Names{"Ann", "Bob", "Cid", "-", "-", "-"}));
    EXPECT_EQ(cid.room().currentID, 2);
    // The slot number is also the index of the start position, so slot 2 puts the gun on the third
    // place.
    EXPECT_EQ(cid.Gun().transform().position(), cid.room().startPositionPlayer[2]);
    Client& dan = Enter("Dan", GameType::Racing1, 4);
    ASSERT_TRUE(AllReach({&ann, &bob, &cid, &dan}, Status::Start));
    for (Client* c : {&ann, &bob, &cid, &dan}) EXPECT_EQ(c->Slots(), (Names{"Ann", "Bob", "Cid", "Dan"}));
    // The racers line up 1.5 apart along the road.
    EXPECT_FLOAT_EQ(ann.room().startPositionPlayer[0].z - ann.room().startPositionPlayer[1].z, 1.5f);
}

// Six games join within the half second before the first of them chooses its slot, so they
// choose from lists that do not yet hold each other's guns.
TEST_F(RoomFixture, GamesThatJoinAtOnceStillTakeOneSlotEachAlikeEverywhere) {
    std::vector<Client*> all;
    for (const char* name : {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay"}) {
        Client& c = Enter(name, GameType::Racing2, 6);
        // This waits for the client to be in the room, not for it to hold a slot. Waiting for the
        // slot would let each game see the earlier choices, and no two would claim the same one.
        ASSERT_TRUE(loop.PumpUntil([&] { return c.net().InRoom(); }));
        all.push_back(&c);
    }
    ASSERT_TRUE(AllReach(all, Status::Start));
    int conflicts = 0;
    // Contains yields a bool, so this counts the games that logged a conflict, not the conflicts
    // themselves.
    for (Client* c : all) conflicts += c->app->log.Contains("claimed by actors");
    // Guards the set-up: if no two games had chosen the same slot, the checks below would pass
    // without any conflict having been settled.
    EXPECT_GT(conflicts, 0) << "the games did choose the same slots";
    Names first = all[0]->Slots();
    // A set drops duplicates, so a name standing in two slots would leave fewer than six entries.
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 6u) << fmt::format("{}", fmt::join(first, " "));
    for (Client* c : all) EXPECT_EQ(c->Slots(), first);
}

// Games that enter in the same frame all find no room and all create one; they still meet.
TEST_F(RoomFixture, GamesThatSearchInTheSameFrameMeetInOneRoom) {
    std::vector<Client*> all;
    // Nothing pumps the loop between these calls, unlike in the test above, so no game's search
    // has been answered when the next one enters.
    for (const char* name : {"Ann", "Bob", "Cid", "Dan", "Eve", "Fay"}) all.push_back(&Enter(name, GameType::Shoot, 6));
    ASSERT_TRUE(AllReach(all, Status::Start));
    int masters = 0;
    for (Client* c : all) {
        EXPECT_EQ(c->net().RoomName(), all[0]->net().RoomName());
        // Adds one for each game that believes itself master. Together with the equal room names,
        // a sum of 1 shows a single room with a single master.
        masters += c->net().IsMasterClient();
    }
    EXPECT_EQ(masters, 1);
}

TEST_F(RoomFixture, AHostileClientsSlotsNamesStreamsAndCallsAreRefusedAndTheMatchGoesOn) {
    // A room for three stays in the searching state with two inside, which leaves room for the
    // refused messages now and for Cid to complete the match afterwards.
    Client& ann = Enter("Ann", GameType::Survival, 3);
    ASSERT_TRUE(AllReach({&ann}, Status::SearchingForPlayer));
    Client& foe = Enter("Foe", GameType::Survival, 3);
    ASSERT_TRUE(loop.PumpUntil([&] { return ann.room().countPlayer == 2; }));

    // Several Apps live in this process, so Foe's is made the current one before the test acts
    // through its services.
    foe.app->MakeCurrent();
    NetworkView& gun = *foe.Gun().netView;
    NetService& net = foe.app->Service<NetService>();
    int id = gun.viewId();
    // Calling the service directly goes round the check that SendRpc makes at the sender. The
    // argument kinds here are right (int, int, string), so it is the value 99 that the receiver
    // has to refuse.
    net.Rpc(gun, "SetIDStartPositionAndSkin", RpcTarget::AllKept, id, 99, std::string("Foe"));
    // Slot 2 is within range and still free, so the length of the name is the only ground for
    // refusal.
    net.Rpc(gun, "SetIDStartPositionAndSkin", RpcTarget::AllKept, id, 2, std::string(200, 'x'));
    net.Rpc(gun, "SyncHP", RpcTarget::All, 1.5f, 0);
    // One stream is too short and the other longer, and both name Foe's own view, so the mismatch
    // lies in the number of values and not in the ownership.
    foe.net().Stream(id, {Value{1.0f}});
    foe.net().Stream(id, {Value{1.0f}, Value{2.0f}, Value{3.0f}, Value{4.0f}, Value{5.0f}, Value{6.0f}});
    Log& log = ann.app->log;
    ASSERT_TRUE(loop.PumpUntil([&] { return log.Contains("[rpc] SyncHP"); }));
    // The streams were sent after the SyncHP call just seen in the log, so a few more frames are
    // run for them to arrive.
    Frames(20);
    EXPECT_TRUE(log.Contains("[room] slot 99 refused: the room has slots 0 to 5"));
    EXPECT_TRUE(log.Contains("[room] slot 2 refused: a name of 200 bytes"));
    EXPECT_TRUE(log.Contains(fmt::format("[rpc] SyncHP for view {} dropped", id)));
    EXPECT_TRUE(log.Contains(fmt::format("stream for view {} does not fit its components", id)));
    // The call carried 0 as its second argument, so hit points still at 10 on Ann's copy show that
    // its handler did not run.
    EXPECT_EQ(ann.room().listPlayer[1]->hp, 10) << "the refused call changed nothing";

    Client& cid = Enter("Cid", GameType::Survival, 3);
    ASSERT_TRUE(AllReach({&ann, &foe, &cid}, Status::Start));
    // Foe keeps slot 1 and the name from the first announcement, and the slot claimed with the
    // long name is still free for Cid.
    EXPECT_EQ(ann.Slots(), (Names{"Ann", "Foe", "Cid"}));
}

TEST_F(RoomFixture, AFailedConnectionLeavesTheWaitingDisplayWithTheBackKeyWorking) {
    uint16_t closed;
    {
        // The server is opened only to learn a free port number. It is destroyed at the end of the
        // block, before Ann connects, so nothing answers there.
        NetTestBed gone;
        closed = gone.Port();
    }
    NetSettings net;
    net.servers = {{"127.0.0.1", closed}};
    net.timeoutMs = 200;
    Client& ann = Enter("Ann", GameType::Racing1, 2, net);
    ann.app->store().SetInt(Keys::Elo, 1000);
    // The attempt ends by the transport's timeout, in real time however fast the frames run;
    // the deadline only keeps a broken client from hanging the test.
    bool tried = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The state is Disconnected both before the attempt and after it fails. The flag records that
    // it was something else in between; without it the loop would end before the first step.
    while (!(tried && ann.net().State() == ConnectionState::Disconnected) && std::chrono::steady_clock::now() < deadline) {
        ann.app->Step();
        tried |= ann.net().State() != ConnectionState::Disconnected;
    }
    ASSERT_EQ(ann.net().State(), ConnectionState::Disconnected);
    // The loop can stop in the very frame in which the state changed, so one more frame lets the
    // display catch up.
    ann.app->Step();
    EXPECT_TRUE(ann.manager().statusNetworkText->text.starts_with(" Disconnected"));
    EXPECT_TRUE(ann.app->log.Contains("[matchmaking] Cause: "));
    EXPECT_EQ(ann.state(), Status::Nothing);
    ann.app->input.PressBack();
    ann.app->Step();
    EXPECT_TRUE(ann.manager().pauseGamePanel->activeSelf());
    EXPECT_EQ(ann.app->time.timeScale, 1) << "online, time goes on behind the panel";
    // The value stored before the attempt is unchanged: a match that never began costs nothing.
    EXPECT_EQ(ann.app->store().GetInt(Keys::Elo), 1000);
}

}  // namespace
}  // namespace vh::test
