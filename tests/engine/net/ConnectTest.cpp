// Reaching a server: the embedded default, the choice among several endpoints, and failure.
#include <gtest/gtest.h>

#include "app/EmbeddedServerStarter.h"
#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

using namespace protocol;

// A loopback port nobody listens on (bound once, then released).
uint16_t FreePort() {
    // Port 0 lets the system choose an unused port, and Port() reads back which one it was.
    server::ServerSettings settings;
    settings.bindAddress = "127.0.0.1";
    settings.port = 0;
    server::ServerHost probe(settings);
    EXPECT_TRUE(probe.Start());
    return probe.Port();
}

// Services clients only, for servers that run on threads of their own.
bool ServiceUntil(std::initializer_list<NetClient*> clients, const std::function<bool()>& done) {
    // The limit is 20000 rounds of at least half a millisecond, so a condition that never comes
    // true gives up after ten seconds or more. The servers need no pumping here, but the sleep
    // leaves their threads time to run.
    for (int i = 0; i < 20000; ++i) {
        if (done()) return true;
        for (NetClient* c : clients) c->Service(server::SteadySeconds());
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return done();
}

TEST(EndpointTest, HostAndPortAreParsed) {
    EXPECT_EQ(NetEndpoint::Parse("eu.example.org:47123"), (NetEndpoint{"eu.example.org", 47123}));
    EXPECT_EQ(NetEndpoint::Parse("127.0.0.1:1"), (NetEndpoint{"127.0.0.1", 1}));
    // A port has to be a whole number from 1 to 65535 after a host that isn't empty. 65536 is one
    // past the end, and 12x shows that digits followed by other characters are refused as well.
    for (const char* bad : {"example.org", ":47123", "host:", "host:0", "host:65536", "host:12x", "host:-1"})
        EXPECT_EQ(NetEndpoint::Parse(bad), std::nullopt) << bad;
}

TEST(EmbeddedServerTest, WithoutAConfiguredServerTheFirstClientHostsOneAndTheNextUsesIt) {
    NetSettings settings;
    // Both clients are built from these settings, so they look for the embedded server on the same
    // port.
    settings.embeddedPort = FreePort();
    settings.startLocalServer = EmbeddedServerStarter();
    settings.autoJoinLobby = false;
    NetClient a(settings), b(settings);
    a.onLog = b.onLog = [](std::string_view) {};
    ASSERT_TRUE(a.Connect("1.6"));
    // A has to be connected before B starts. Its server is then already listening, which settles
    // which of the two hosts.
    ASSERT_TRUE(ServiceUntil({&a}, [&] { return a.IsConnected(); }));
    ASSERT_TRUE(b.Connect("1.6"));
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return b.IsConnected(); }));
    EXPECT_TRUE(a.HostsEmbeddedServer());
    EXPECT_FALSE(b.HostsEmbeddedServer());

    a.CreateRoom(2, Key("local"), {"key"});
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return a.InRoom(); }));
    b.JoinRandomRoom(Key("local"), 2, MatchmakingMode::Serial);
    // B knows of its own join before A hears of it, so both sides are awaited.
    ASSERT_TRUE(ServiceUntil({&a, &b}, [&] { return b.InRoom() && a.PlayerCount() == 2; }));
    EXPECT_EQ(b.RoomName(), a.RoomName());
    EXPECT_EQ(b.Endpoint(), (NetEndpoint{"127.0.0.1", settings.embeddedPort}));
}

TEST(EndpointChoiceTest, AnEndpointThatNeverAnswersIsSkipped) {
    NetTestBed loop;
    NetSettings settings;
    // The dead endpoint comes first, so taking the first entry of the list without probing it
    // would fail.
    settings.servers = {{"127.0.0.1", FreePort()}, {"127.0.0.1", loop.Port()}};
    settings.pingWindowSeconds = 0.2;
    NetTestBed::Client& a = loop.AddClient(settings);
    a.net.Connect("1.6");
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.IsConnected(); }));
    EXPECT_EQ(a.net.Endpoint().port, loop.Port());
    // Trying two endpoints still reports a single connection to the game.
    EXPECT_EQ(a.Events("connected").size(), 1u);
}

TEST(EndpointChoiceTest, OfTwoAnsweringServersOneIsKeptAndTheOtherLeft) {
    NetTestBed loop;
    // This server runs by itself, while the test bed's own is driven by PumpUntil. Port 0 again
    // means any unused port.
    auto other = EmbeddedServerStarter()(0);
    ASSERT_TRUE(other);
    NetSettings settings;
    settings.servers = {{"127.0.0.1", other->Port()}, {"127.0.0.1", loop.Port()}};
    NetTestBed::Client& a = loop.AddClient(settings);
    a.net.Connect("1.6");
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.IsConnected(); }));
    // Either server may win, so the expected count follows the choice: one peer here if this
    // server was kept, none if the other was.
    size_t expectedHere = a.net.Endpoint().port == loop.Port() ? 1 : 0;
    EXPECT_TRUE(loop.PumpUntil([&] { return loop.Server().Logic().PeerCount() == expectedHere; }));
    // Creating a room shows that the kept connection still works after the other one has been
    // dropped.
    a.net.CreateRoom(2, Key("chosen"), {"key"});
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.InRoom(); }));
}

TEST(EndpointChoiceTest, WhenNoEndpointAnswersTheConnectFailsWithItsCause) {
    NetTestBed loop;
    NetSettings settings;
    settings.servers = {{"127.0.0.1", FreePort()}};
    settings.timeoutMs = 1000;
    NetTestBed::Client& a = loop.AddClient(settings);
    a.net.Connect("1.6");
    ASSERT_TRUE(loop.PumpUntil([&] { return !a.Events("failed").empty(); }));
    // The whole list is compared, so the failure is reported exactly once and with its cause.
    EXPECT_EQ(a.Events("failed"), std::vector<std::string>{"failed ServerUnreachable"});
    EXPECT_EQ(a.net.State(), ConnectionState::Disconnected);
    // After the failed connect a request is refused at once through the return value.
    EXPECT_FALSE(a.net.JoinRandomRoom(Key("x"), 2, MatchmakingMode::Fill));
}

TEST(EndpointChoiceTest, AConnectionThatIsAlreadyUnderWayIsNotStartedTwice) {
    NetTestBed loop;
    NetTestBed::Client& a = loop.AddClient();
    // The refused call leaves the client idle, which is why the next Connect can still succeed.
    EXPECT_FALSE(a.net.Connect("")) << "a version is required";
    EXPECT_TRUE(a.net.Connect("1.6"));
    EXPECT_FALSE(a.net.Connect("1.6"));
    ASSERT_TRUE(loop.PumpUntil([&] { return a.net.IsConnected(); }));
    // Being connected blocks a second Connect just as being on the way does.
    EXPECT_FALSE(a.net.Connect("1.6"));
}

}  // namespace
}  // namespace vh::test
