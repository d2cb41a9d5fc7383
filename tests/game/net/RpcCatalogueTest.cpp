// The catalogue of remote calls between real clients: two Apps in one room on the real server.
#include <gtest/gtest.h>

#include <fmt/core.h>

#include <set>

#include "engine/core/App.h"
#include "engine/net/NetSystem.h"
#include "engine/net/RpcReceiver.h"
#include "game/net/RpcCatalogue.h"
#include "tests/server/Loopback.h"

namespace vh::test {
namespace {

using Lines = std::vector<std::string>;

// Handlers with the catalogue's parameter lists, recording what reached them.
class Receiver : public Component, public RpcReceiver {
public:
    // Calls are matched by these strings, so they must equal the catalogue's names exactly. Each
    // handler writes its arguments in the order received, which lets a test see where the id was
    // placed.
    Receiver() {
        RegisterRpc("SyncScore", &Receiver::SyncScore);
        RegisterRpc("SetIsYourTurn", &Receiver::SetIsYourTurn);
        RegisterRpc("SetIDStartPositionAndSkin", &Receiver::SetIDStartPositionAndSkin);
        RegisterRpc("SetUI2", &Receiver::SetUI2);
        // Accepts any pair of ints, as a careless handler would: the catalogue check stands
        // in front of it.
        RegisterRpc("SyncHP", &Receiver::SyncHP);
        // A second handler under the same name takes a float first. A (float, int) call that got
        // past the catalogue would therefore find a match and be recorded, so an empty record
        // proves that the catalogue stopped it.
        RegisterRpc("SyncHP", &Receiver::SyncHPFloat);
    }
    void SyncScore(int idNetwork, int score) { calls.push_back(fmt::format("SyncScore {} {}", idNetwork, score)); }
    void SetIsYourTurn(bool value, int idNetwork) { calls.push_back(fmt::format("SetIsYourTurn {} {}", value, idNetwork)); }
    void SetIDStartPositionAndSkin(int idNetwork, int idStart, std::string name) {
        calls.push_back(fmt::format("SetIDStartPositionAndSkin {} {} {}", idNetwork, idStart, name));
    }
    void SetUI2(bool value) { calls.push_back(fmt::format("SetUI2 {}", value)); }
    void SyncHP(int idNetwork, int hp) { calls.push_back(fmt::format("SyncHP {} {}", idNetwork, hp)); }
    void SyncHPFloat(float idNetwork, int hp) { calls.push_back(fmt::format("SyncHP float {}", hp)); }
    Lines calls;
};

class RpcCatalogueTest : public ::testing::Test {
protected:
    // One game in the room. The object is empty until SpawnProbe fills it, and receiver() and
    // view() dereference it, so they may be used only after that.
    struct Client {
        std::unique_ptr<App> app;
        Ref<GameObject> object;
        NetClient& net() { return app->Service<NetService>().client(); }
        Receiver& receiver() { return *object->GetComponent<Receiver>(); }
        NetworkView& view() { return *object->GetComponent<NetworkView>(); }
    };

    // Brings one more App into the shared room and returns when it is inside. The first call
    // creates the room and later calls join it, so the calls must follow one another.
    Client& Join() {
        // Each client sits in its own allocation, so the returned reference stays valid when the
        // vector grows for the next one.
        auto& c = *clients.emplace_back(std::make_unique<Client>());
        c.app = std::make_unique<App>();
        App& app = *c.app;
        app.Install(std::make_unique<NetSystem>());
        InstallRpcCatalogue(app);
        // Spawning goes by template name, so each App registers the same probe; the other side can
        // then build its copy.
        app.RegisterTemplate("Probe", [](Scene& s) -> GameObject& {
            auto& o = s.CreateObject("Probe");
            o.AddComponent<NetworkView>();
            o.AddComponent<Receiver>();
            return o;
        });
        app.RegisterScene("Arena", [](Scene&) {});
        app.LoadScene("Arena");
        NetSettings settings;
        settings.servers = {{"127.0.0.1", loop.Port()}};
        settings.autoJoinLobby = false;
        app.Service<NetService>().Configure(settings);
        // Every wait on the loop from here on steps this App too, so waiting for one client also
        // moves the others forward.
        loop.AlsoPump([&app] { app.Step(); });
        NetClient& n = c.net();
        n.Connect("1.6");
        EXPECT_TRUE(loop.PumpUntil([&] { return n.IsConnected(); }));
        // The new client is already in the vector, so a size of 1 means it is the first. The room
        // holds two, and the joiner searches with the same key and size.
        if (clients.size() == 1) n.CreateRoom(2, Key("k"), {"key"});
        else n.JoinRandomRoom(Key("k"), 2, protocol::MatchmakingMode::Fill);
        EXPECT_TRUE(loop.PumpUntil([&] { return n.InRoom(); }));
        return c;
    }

    // A probe owned by `owner`, and its copy on `other`.
    void SpawnProbe(Client& owner, Client& other) {
        owner.app->MakeCurrent();
        owner.object = owner.app->Service<NetService>().Spawn("Probe", {}, Quaternion::Identity());
        ASSERT_TRUE(owner.object);
        int id = owner.view().viewId();
        // The view id is the same on both sides, which makes it the way to find the copy. The copy
        // exists only once the spawn has travelled through the server, hence the wait.
        ASSERT_TRUE(loop.PumpUntil([&] { return other.app->Service<NetService>().FindView(id) != nullptr; }));
        other.object = &other.app->Service<NetService>().FindView(id)->gameObject();
    }

    // Members are destroyed in reverse order, so the loop, declared first, outlives the clients
    // connected through it.
    Loopback loop;
    std::vector<std::unique_ptr<Client>> clients;
};

// Walks the whole table and holds each row to one layout: no id, the id first with more arguments
// after it, or the id last.
TEST(RpcCatalogueTable, EveryRowPutsItsIdOnAnIntAndSharedNamesShareTheirKinds) {
    std::set<std::string_view> idFirst, noId;
    for (const RpcMessage& m : RpcCatalogue()) {
        SCOPED_TRACE(m.name);
        if (!m.idPosition) {
            noId.insert(m.name);
            continue;
        }
        // An assertion that ends the test, because the next line indexes the kinds with this
        // position.
        ASSERT_LT(*m.idPosition, static_cast<int>(m.kinds.size()));
        EXPECT_EQ(m.kinds[*m.idPosition], 'i');
        // A row whose only argument is the id has position 0 and size 1. It goes to the else
        // branch, where 0 equals 1 - 1, and so counts as id last.
        if (*m.idPosition == 0 && m.kinds.size() > 1) idFirst.insert(m.name);
        else EXPECT_EQ(*m.idPosition, static_cast<int>(m.kinds.size()) - 1) << "the id stands last";
        for (const RpcMessage& other : RpcCatalogue())
            if (other.name == m.name) EXPECT_EQ(other.kinds, m.kinds);
    }
    // These two sets are complete lists: a new row with the id first, or without an id, has to be
    // added here as well. A row with the id last needs no change.
    EXPECT_EQ(idFirst, (std::set<std::string_view>{"SyncHP", "SyncScore", "SyncTimePlaying", "SyncDistance",
                                                    "SyncPosition", "DestroyMultiplayer", "SetIDStartPositionAndSkin"}));
    EXPECT_EQ(noId, (std::set<std::string_view>{"SetEndGame", "SetUI1", "SetUI2", "DestroyObject",
                                                 "SetActivePositionPlayer"}));
}

TEST_F(RpcCatalogueTest, TheSenderPutsItsIdWhereTheCatalogueSaysAndRunsItsOwnHandlerInsideTheSend) {
    Client& a = Join();
    Client& b = Join();
    SpawnProbe(a, b);
    int id = a.view().viewId();
    // The send is stored as a function so that it runs inside the loop, after both records have
    // been cleared.
    struct Case {
        std::function<bool()> send;
        std::string heard;
    };
    // The callers pass no id. SendRpc puts the view's id in the place the catalogue gives:
    // SyncScore with 7 arrives as id, 7, while SetIsYourTurn with true arrives as true, id. SetUI2
    // has no id and goes out as it is.
    const Case cases[] = {
        {[&] { return SendRpc(a.view(), "SyncScore", RpcTarget::All, 7); }, fmt::format("SyncScore {} 7", id)},
        {[&] { return SendRpc(a.view(), "SetIsYourTurn", RpcTarget::All, true); }, fmt::format("SetIsYourTurn true {}", id)},
        {[&] { return SendRpc(a.view(), "SetIDStartPositionAndSkin", RpcTarget::AllKept, 1, std::string("Ann")); },
         fmt::format("SetIDStartPositionAndSkin {} 1 Ann", id)},
        {[&] { return SendRpc(a.view(), "SetUI2", RpcTarget::All, false); }, "SetUI2 false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard);
        a.receiver().calls.clear();
        // The wait below ends as soon as this record is no longer empty, so a line left from the
        // previous case would end it too early.
        b.receiver().calls.clear();
        ASSERT_TRUE(c.send());
        // Nothing is pumped between the send and this check, so only a handler run by the send
        // itself can have filled the record.
        EXPECT_EQ(a.receiver().calls, Lines{c.heard}) << "the sender's handler ran before the send returned";
        ASSERT_TRUE(loop.PumpUntil([&] { return !b.receiver().calls.empty(); }));
        EXPECT_EQ(b.receiver().calls, Lines{c.heard});
    }
}

TEST_F(RpcCatalogueTest, ASendThatFitsNoRowIsRefusedAndNothingRuns) {
    Client& a = Join();
    Client& b = Join();
    SpawnProbe(a, b);
    // The kinds must match exactly: 7.0f is not turned into the int that the row asks for.
    EXPECT_FALSE(SendRpc(a.view(), "SyncScore", RpcTarget::All, 7.0f)) << "a float score";
    EXPECT_FALSE(SendRpc(a.view(), "SyncScore", RpcTarget::All, 7, 8)) << "one argument too many";
    // The kinds are right here, and the same arguments go through with AllKept in the test above,
    // so the target alone causes the refusal.
    EXPECT_FALSE(SendRpc(a.view(), "SetIDStartPositionAndSkin", RpcTarget::All, 1, std::string("Ann")))
        << "a kept message sent to All";
    EXPECT_FALSE(SendRpc(a.view(), "NoSuchMessage", RpcTarget::All));
    // A handler of the sender would have run within the send, so this can be checked at once
    // without pumping.
    EXPECT_TRUE(a.receiver().calls.empty());
    EXPECT_TRUE(a.app->log.Contains("is not a message of the catalogue"));
}

TEST_F(RpcCatalogueTest, AnIncomingCallWithTheWrongKindsIsDroppedWithALogLine) {
    Client& a = Join();
    Client& b = Join();
    SpawnProbe(a, b);
    int id = a.view().viewId();
    // A client that skips the catalogue: a float where the id goes, then one argument short.
    ASSERT_TRUE(a.app->Service<NetService>().Rpc(a.view(), "SyncHP", RpcTarget::All, 1.5f, 3));
    // The id alone fits the first parameter but lacks the hit points. The service still reports
    // the send as made, since the check under test sits at the receiver.
    ASSERT_TRUE(a.app->Service<NetService>().Rpc(a.view(), "SyncHP", RpcTarget::All, id));
    // The valid call goes last and serves as the marker: when it has been heard, the two sent
    // before it have had their turn.
    ASSERT_TRUE(SendRpc(a.view(), "SyncHP", RpcTarget::All, 4));
    ASSERT_TRUE(loop.PumpUntil([&] { return !b.receiver().calls.empty(); }));
    EXPECT_EQ(b.receiver().calls, Lines{fmt::format("SyncHP {} 4", id)}) << "only the catalogue's form ran";
    // The sender's own copy is held to the same check: it too recorded only the valid call and not
    // the two malformed ones.
    EXPECT_EQ(a.receiver().calls, b.receiver().calls);
    // The log names the kinds that arrived, (float, int) and (int), so the two dropped calls can
    // be told apart.
    EXPECT_TRUE(b.app->log.Contains(fmt::format("[rpc] SyncHP for view {} dropped: its arguments (float, int)", id)));
    EXPECT_TRUE(b.app->log.Contains(fmt::format("[rpc] SyncHP for view {} dropped: its arguments (int)", id)));
}

}  // namespace
}  // namespace vh::test
