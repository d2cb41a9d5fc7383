// Networked objects in the engine: several Apps against the real server on loopback, each
// stepping its frames with the NetSystem.
#include <gtest/gtest.h>

#include <fmt/core.h>

#include "engine/core/App.h"
#include "engine/net/NetCallbacks.h"
#include "engine/net/NetStreamed.h"
#include "engine/net/NetSystem.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RpcReceiver.h"
#include "protocol/Protocol.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

using Lines = std::vector<std::string>;

// A gun-like component: handlers with the game's argument orders, a streamed position and
// score, and what it saw of its view at Awake.
class Probe : public Component, public RpcReceiver, public NetStreamed {
public:
    // Each name is bound to a member function, and that function's parameter types decide which
    // calls fit. Registering in the constructor means the handlers exist before Awake or any call.
    Probe() {
        RegisterRpc("SyncScore", &Probe::SyncScore);
        RegisterRpc("SetPosition", &Probe::SetPosition);
        RegisterRpc("SetName", &Probe::SetName);
    }
    void Awake() override {
        auto* view = GetComponent<NetworkView>();
        // Three outcomes stay distinct: -1 (the field's start value) if Awake never ran, 0 if it
        // ran without a view, otherwise the id the view had at that moment.
        idAtAwake = view ? view->viewId() : 0;
        mineAtAwake = view && view->IsMine();
    }
    void SyncScore(int id, int value) {
        calls.push_back(fmt::format("SyncScore {} {}", id, value));
        score = value;
    }
    // The id comes last here but first in SyncScore, so the tests cover both argument orders.
    void SetPosition(float x, float y, float z, int id) {
        calls.push_back(fmt::format("SetPosition {} {} {} {}", x, y, z, id));
        transform().SetPosition({x, y, z});
    }
    // Leaves no entry in `calls`; `name` is the only trace of this handler.
    void SetName(int id, std::string value) { name = value; }
    void WriteState(StateWriter& stream) override {
        ++writes;
        // The order is the format: ReadState must take the position first and the score second, or
        // the values land in the wrong variables.
        stream.Write(transform().position());
        stream.Write(score);
    }
    // Records what arrived and applies nothing. A copy's score and position therefore change
    // through calls alone, and tests can check those without the stream interfering.
    void ReadState(StateReader& stream) override {
        Vector3 position;
        int value = 0;
        // The && stops at the first failed read, so a short packet adds no line. Position 1, 2, 3
        // with score 4 gives "1 2 3 4".
        if (stream.Read(position) && stream.Read(value)) reads.push_back(fmt::format("{} {} {} {}", position.x, position.y, position.z, value));
    }

    Lines calls, reads;
    int score = 0, writes = 0, idAtAwake = -1;
    bool mineAtAwake = false;
    std::string name;
};

// A second component on the same object: one handler of the same name, and a streamed flag
// that follows the Probe's values.
class Second : public Component, public RpcReceiver, public NetStreamed {
public:
    // Shares its name and parameter types with the Probe's handler, so one call to the view should
    // reach both components.
    Second() { RegisterRpc("SyncScore", &Second::SyncScore); }
    void SyncScore(int id, int value) { calls.push_back(fmt::format("SyncScore {}", value)); }
    void WriteState(StateWriter& stream) override { stream.Write(flag); }
    void ReadState(StateReader& stream) override {
        bool value = false;
        if (stream.Read(value)) reads.push_back(value ? "true" : "false");
    }
    Lines calls, reads;
    // Starts true, so a "false" in a copy's `reads` shows that the owner's change came across.
    bool flag = true;
};

// Records the room service's callbacks.
class Listener : public Component, public NetCallbacks {
public:
    // Each callback adds one line in the order it arrives. InRoom looks at the last line for a
    // failed join, and some tests compare the whole list, so a changed wording or an extra line
    // breaks them.
    void OnConnectedToMaster() override { heard.push_back("connected"); }
    void OnJoinedRoom() override { heard.push_back("joined"); }
    void OnJoinRandomFailed(RoomError e) override { heard.push_back(fmt::format("joinFailed {}", ToString(e))); }
    void OnPlayerEnteredRoom(int actor) override { heard.push_back(fmt::format("entered {}", actor)); }
    void OnPlayerLeftRoom(int actor) override { heard.push_back(fmt::format("left {}", actor)); }
    void OnMasterClientSwitched(int actor) override { heard.push_back(fmt::format("master {}", actor)); }
    void OnDisconnected(DisconnectCause c) override { heard.push_back(fmt::format("disconnected {}", ToString(c))); }
    Lines heard;
};

// A scene handler on the scene object with the fixed id 5.
class Manager : public Component, public RpcReceiver {
public:
    // A handler without parameters, called with a name and a target only.
    Manager() { RegisterRpc("SetActivePositionPlayer", &Manager::SetActivePositionPlayer); }
    void SetActivePositionPlayer() { ++count; }
    int count = 0;
};

// Several Apps with the net system, a gun template ("Gun": Probe and Second), a target template
// with a second view on its hit box ("Target"), and a scene "Arena" holding the Listener and the
// scene object "RoomManager" (view 5).
class NetWorld : public ::testing::Test {
protected:
    struct Client {
        std::unique_ptr<App> app;
        NetService& net() { return app->Service<NetService>(); }
        // Searches the active scene on every use and dereferences the result, so "Arena" must be
        // loaded and the object still alive. The same holds for manager().
        Listener& listener() { return *app->activeScene()->FindObjectOfType<Listener>(); }
        Manager& manager() { return *app->activeScene()->FindObjectOfType<Manager>(); }
        // Every live object of the active scene with a view of this id.
        GameObject* Find(int viewId) {
            // Null as long as no view has this id, which lets tests pump until an object has
            // appeared.
            NetworkView* view = net().FindView(viewId);
            return view ? &view->gameObject() : nullptr;
        }
    };

    Client& AddClient() {
        // Held by pointer so that the returned reference stays valid when a later client makes the
        // vector grow; tests keep several of them at once.
        auto& c = *clients.emplace_back(std::make_unique<Client>());
        c.app = std::make_unique<App>();
        App& app = *c.app;
        app.Install(std::make_unique<NetSystem>());
        app.RegisterTemplate("Gun", [](Scene& s) -> GameObject& {
            auto& gun = s.CreateObject("Gun");
            // The order of components matters: the view comes first because the Probe looks it up
            // in Awake, and the Probe comes before Second because streamed values are written and
            // read in component order.
            gun.AddComponent<NetworkView>();
            gun.AddComponent<Probe>();
            gun.AddComponent<Second>();
            return gun;
        });
        app.RegisterTemplate("Target", [](Scene& s) -> GameObject& {
            auto& root = s.CreateObject("Target");
            root.AddComponent<NetworkView>();
            root.AddComponent<Probe>();
            // The child has a view of its own, so one spawn uses two ids: 100000 for the root and
            // 100001 for the hit box when actor 1 spawns first.
            auto& hitBox = s.CreateObject("HitBox", &root);
            hitBox.AddComponent<NetworkView>();
            // Inactive on purpose, to check that numbering views does not skip inactive children.
            hitBox.SetActive(false);
            return root;
        });
        app.RegisterScene("Arena", [](Scene& s) {
            s.CreateObject("Listener").AddComponent<Listener>();
            auto& manager = s.CreateObject("RoomManager");
            // Every client loads this scene itself, so the object is never spawned over the
            // network; the fixed id is what makes a call from one client find its counterpart on
            // another.
            manager.AddComponent<NetworkView>().sceneViewId = 5;
            manager.AddComponent<Manager>();
        });
        app.LoadScene("Arena");
        NetSettings settings;
        settings.servers = {{"127.0.0.1", loop.Port()}};
        // Without the lobby step a client is ready for a random join as soon as it is connected.
        settings.autoJoinLobby = false;
        c.net().Configure(settings);
        // From here each round of pumping also steps this App. The step keeps a reference to it,
        // so the loop must not be pumped once the App is gone.
        loop.AlsoPump([&app] { app.Step(); });
        return c;
    }

    // A client in the room "world" of `size`: it creates the room if none is open.
    Client& InRoom(int size = 4) {
        Client& c = AddClient();
        NetClient& n = c.net().client();
        n.Connect("1.6");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return void and this helper returns
        // a reference.
        EXPECT_TRUE(loop.PumpUntil([&] { return n.IsConnected(); }));
        n.JoinRandomRoom(Key("world"), size, protocol::MatchmakingMode::Fill);
        Lines& heard = c.listener().heard;
        // Waits for either outcome. The check for an empty list guards back(), as nothing may have
        // been heard yet.
        EXPECT_TRUE(loop.PumpUntil([&] { return n.InRoom() || (!heard.empty() && heard.back().starts_with("joinFailed")); }));
        if (!n.InRoom()) {
            // Uses the same property as the join above and names "key" for matchmaking, so the
            // next client's random join finds this room. The first client thus becomes actor 1 and
            // master, the second actor 2.
            n.CreateRoom(size, Key("world"), {"key"});
            EXPECT_TRUE(loop.PumpUntil([&] { return n.InRoom(); }));
        }
        return c;
    }

    Ref<GameObject> Spawn(Client& c, const char* name, Vector3 position, bool roomObject = false) {
        // Several Apps share this thread, so the spawning one is made current before its objects
        // are created.
        c.app->MakeCurrent();
        return c.net().Spawn(name, position, Quaternion::Identity(), roomObject);
    }

    // Declared before `clients`, so it is destroyed after them and the server outlives the Apps
    // connected to it.
    NetTestBed loop;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(NetWorld, ASpawnReturnsAtOnceNumberedBeforeAwakeAndAppearsEverywhereWithItsPose) {
    Client& a = InRoom();
    Client& b = InRoom();
    Ref<GameObject> target = Spawn(a, "Target", {1, 2, 3});
    // Nothing has been pumped since the spawn, so the object cannot have waited for the server's
    // answer.
    ASSERT_TRUE(target);
    auto* probe = target->GetComponent<Probe>();
    EXPECT_EQ(probe->idAtAwake, 100000) << "the id is there in Awake";
    EXPECT_TRUE(probe->mineAtAwake);
    EXPECT_EQ(target->transform().Find("HitBox")->gameObject().GetComponent<NetworkView>()->viewId(), 100001)
        << "an inactive child's view is numbered too";

    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(100000) != nullptr; }));
    GameObject& copy = *b.Find(100000);
    EXPECT_EQ(copy.transform().position(), (Vector3{1, 2, 3}));
    EXPECT_FALSE(copy.GetComponent<Probe>()->mineAtAwake);
    EXPECT_EQ(copy.GetComponent<NetworkView>()->ownerActor(), 1);
    EXPECT_NE(b.Find(100001), nullptr);
}

TEST_F(NetWorld, RoomObjectsAreTheMastersToSpawnAndPassToTheNextMaster) {
    Client& a = InRoom();
    Client& b = InRoom();
    EXPECT_FALSE(Spawn(b, "Gun", {}, true)) << "B is not the master";
    Ref<GameObject> road = Spawn(a, "Gun", {0, 0, 9}, true);
    ASSERT_TRUE(road);
    int id = road->GetComponent<NetworkView>()->viewId();
    // The first room object gets the id right at the end of the scene range, not one from its
    // spawner's own range at 100000.
    EXPECT_EQ(id, protocol::kSceneIdEnd);
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(id) != nullptr; }));
    EXPECT_TRUE(road->GetComponent<NetworkView>()->IsMine());
    EXPECT_FALSE(b.Find(id)->GetComponent<NetworkView>()->IsMine());

    a.net().client().Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return b.net().client().IsMasterClient(); }));
    ASSERT_NE(b.Find(id), nullptr) << "room objects stay";
    // The same object changes hands: B's copy becomes its own through the master switch, without a
    // new spawn.
    EXPECT_TRUE(b.Find(id)->GetComponent<NetworkView>()->IsMine());
    // Must be the last line heard, so a "left 1" that came after the switch would fail here.
    EXPECT_EQ(b.listener().heard.back(), "master 2");
}

TEST_F(NetWorld, TheSendersOwnHandlersRunInsideTheSendAndEveryComponentReceivesTheCall) {
    Client& a = InRoom();
    Client& b = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {});
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(100000) != nullptr; }));
    NetworkView& view = *gun->GetComponent<NetworkView>();

    EXPECT_TRUE(view.Rpc("SyncScore", RpcTarget::All, view.viewId(), 7));
    // No round is pumped between the send and this check, so the handler can only have run
    // locally.
    EXPECT_EQ(gun->GetComponent<Probe>()->score, 7) << "before the send returned";
    EXPECT_EQ(gun->GetComponent<Second>()->calls, Lines{"SyncScore 7"});

    GameObject& copy = *b.Find(100000);
    ASSERT_TRUE(loop.PumpUntil([&] { return copy.GetComponent<Probe>()->score == 7; }));
    EXPECT_EQ(copy.GetComponent<Probe>()->calls, Lines{"SyncScore 100000 7"});
    EXPECT_EQ(copy.GetComponent<Second>()->calls, Lines{"SyncScore 7"});
    // B has its call by now, so the server has passed it on, and the sender still holds a single
    // entry.
    EXPECT_EQ(gun->GetComponent<Probe>()->calls, Lines{"SyncScore 100000 7"}) << "not run twice on the sender";
}

TEST_F(NetWorld, ACallWhoseArgumentsFitNoHandlerIsDroppedWithALogLine) {
    Client& a = InRoom();
    Client& b = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {});
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(100000) != nullptr; }));
    NetworkView& view = *gun->GetComponent<NetworkView>();
    view.Rpc("SyncScore", RpcTarget::All, 7.0f, view.viewId());          // float where an int is expected
    view.Rpc("SetPosition", RpcTarget::All, 1.0f, 2.0f, view.viewId());  // one argument short
    view.Rpc("SyncScore", RpcTarget::All, view.viewId(), 3);             // fits, as a marker
    GameObject& copy = *b.Find(100000);
    // Calls arrive in the order sent, so once the marker has set the score to 3, both misfits
    // before it have been dealt with.
    ASSERT_TRUE(loop.PumpUntil([&] { return copy.GetComponent<Probe>()->score == 3; }));
    EXPECT_EQ(copy.GetComponent<Probe>()->calls, Lines{"SyncScore 100000 3"});
    EXPECT_EQ(copy.transform().position(), Vector3::Zero());
    // The sender logs too, because RpcTarget::All runs the call through its own handlers as well.
    for (Client* c : {&a, &b}) {
        EXPECT_TRUE(c->app->log.Contains("SyncScore(float, int) for view 100000 dropped: the handlers take (int, int)"));
        EXPECT_TRUE(c->app->log.Contains("SetPosition(float, float, int) for view 100000 dropped"));
    }
}

TEST_F(NetWorld, ALateJoinerGetsTheSpawnsAndKeptCallsInOrderAndSceneObjectsTheirCalls) {
    Client& a = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {4, 5, 6});
    NetworkView& view = *gun->GetComponent<NetworkView>();
    view.Rpc("SetName", RpcTarget::AllKept, view.viewId(), std::string("Ann"));
    view.Rpc("SetPosition", RpcTarget::AllKept, 7.0f, 8.0f, 9.0f, view.viewId());
    view.Rpc("SyncScore", RpcTarget::All, view.viewId(), 5);  // not kept
    NetworkView& manager = *a.manager().GetComponent<NetworkView>();
    manager.Rpc("SetActivePositionPlayer", RpcTarget::AllKept);
    EXPECT_EQ(a.manager().count, 1);
    // Lets the calls reach the server while A is alone, so that C can get only what was kept.
    loop.Settle();

    Client& c = InRoom();
    // This was the last kept call sent, so its arrival means the spawn and the earlier kept calls
    // have been replayed.
    ASSERT_TRUE(loop.PumpUntil([&] { return c.manager().count == 1; }));
    GameObject* copy = c.Find(100000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Probe>()->name, "Ann");
    EXPECT_EQ(copy->transform().position(), (Vector3{7, 8, 9})) << "spawned at 4, 5, 6, then the kept move";
    // The unkept call is lost to C. The stream cannot hide that, since ReadState never assigns the
    // score.
    EXPECT_EQ(copy->GetComponent<Probe>()->score, 0);
}

TEST_F(NetWorld, StreamsAreWrittenByTheOwnerAndReadByTheOthersInComponentOrder) {
    Client& a = InRoom();
    Client& b = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {});
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(100000) != nullptr; }));
    gun->transform().SetPosition({1, 2, 3});
    gun->GetComponent<Probe>()->score = 4;
    gun->GetComponent<Second>()->flag = false;
    GameObject& copy = *b.Find(100000);
    auto& reads = copy.GetComponent<Probe>()->reads;
    // Packets written before the changes may come first, so only the latest entry is compared.
    ASSERT_TRUE(loop.PumpUntil([&] { return !reads.empty() && reads.back() == "1 2 3 4"; }));
    EXPECT_EQ(copy.GetComponent<Second>()->reads.back(), "false") << "read from the same packet, after the Probe";
    EXPECT_EQ(copy.GetComponent<Probe>()->writes, 0);
    EXPECT_TRUE(gun->GetComponent<Probe>()->reads.empty());
}

TEST_F(NetWorld, TheStreamRateSetsHowOftenStreamedComponentsWrite) {
    Client& a = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {});
    a.net().client().SetStreamRate(10);
    // One step under the new rate before counting begins, so the old rate does not affect the
    // count.
    a.app->Step();
    int before = gun->GetComponent<Probe>()->writes;
    // Steps the App directly and leaves the server unpumped; the count depends on the App's clock
    // alone. At 10 a second, 60 frames give 10 writes, or one more or less depending on where the
    // interval begins.
    a.app->StepFrames(60);  // one second of the App's time
    EXPECT_NEAR(gun->GetComponent<Probe>()->writes - before, 10, 1);
}

TEST_F(NetWorld, ANetworkedDestroyRemovesTheObjectEverywhereAndOnlyItsOwnerMayDoIt) {
    Client& a = InRoom();
    Client& b = InRoom();
    Ref<GameObject> gun = Spawn(a, "Gun", {});
    ASSERT_TRUE(loop.PumpUntil([&] { return b.Find(100000) != nullptr; }));
    // A Ref turns false once its object is destroyed, which makes it usable as the condition to
    // pump for.
    Ref<GameObject> copy(b.Find(100000));
    EXPECT_FALSE(b.net().Destroy(*copy));
    EXPECT_TRUE(a.net().Destroy(*gun));
    ASSERT_TRUE(loop.PumpUntil([&] { return !copy && !gun; }));

    // The master removes a scene object on every client.
    Ref<GameObject> manager(&b.manager().gameObject());
    EXPECT_FALSE(b.net().Destroy(*manager)) << "B is not the master";
    EXPECT_TRUE(a.net().Destroy(a.manager().gameObject()));
    // Checked through the Ref because b.manager() would dereference a search that no longer finds
    // anything.
    EXPECT_TRUE(loop.PumpUntil([&] { return !manager; }));
}

TEST_F(NetWorld, ALeavingPlayersObjectsVanishAndTheCallbacksReachTheScene) {
    Client& a = InRoom();
    Client& b = InRoom();
    Spawn(b, "Gun", {});
    ASSERT_TRUE(loop.PumpUntil([&] { return a.Find(200000) != nullptr; }));
    Ref<GameObject> copy(a.Find(200000));
    b.net().client().Disconnect();
    ASSERT_TRUE(loop.PumpUntil([&] { return !copy; }));
    // A came first, so its random join failed before it created the room. It stays master
    // throughout, hence no "master" line.
    EXPECT_EQ(a.listener().heard, (Lines{"connected", "joinFailed NoMatchingRoom", "joined", "entered 2", "left 2"}));
    // B found A's room at once, and it hears no "entered" for itself or for A, who was there
    // before it.
    EXPECT_EQ(b.listener().heard, (Lines{"connected", "joined", "disconnected ClientDisconnect"}));
}

}  // namespace
}  // namespace vh::test
