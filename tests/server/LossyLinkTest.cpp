// A lossy, delaying link between each client and the real server: a UDP relay on loopback that
// drops a share of the datagrams in each direction and holds back another share for a while (so
// they also arrive out of order). Reliable calls still arrive, each once and in order.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/engine/net/NetTestBed.h"

namespace vh::test {
namespace {

// Relays one client's datagrams to the server and back. Delays are counted in pump rounds (the
// test bed pumps every millisecond or so), never read from a clock.
class LossyRelay {
public:
    LossyRelay(uint16_t serverPort, double dropShare, double delayShare, int maxDelayRounds, uint32_t seed)
        : dropShare(dropShare), delayShare(delayShare), maxDelayRounds(maxDelayRounds), random(seed) {
        front = Bind();
        back = Bind();
        server.sin_family = AF_INET;
        server.sin_port = htons(serverPort);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    ~LossyRelay() {
        close(front);
        close(back);
    }
    // Where the client connects.
    uint16_t Port() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(front, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    // One round: takes what arrived from either side, then sends what is due.
    void Pump() {
        Take(front, true);
        Take(back, false);
        for (size_t i = 0; i < held.size();) {
            if (held[i].due <= round) {
                Forward(held[i].up, held[i].bytes);
                held.erase(held.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
        ++round;
    }
    int dropped = 0, delayed = 0, forwarded = 0;

private:
    struct Held {
        int due;
        bool up;  // client to server
        std::vector<uint8_t> bytes;
    };

    static int Bind() {
        int s = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("the relay could not bind");
        return s;
    }
    void Take(int s, bool up) {
        std::vector<uint8_t> buffer(65536);
        sockaddr_in from{};
        socklen_t length = sizeof from;
        for (ssize_t n; (n = recvfrom(s, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length)) >= 0;
             length = sizeof from) {
            if (up) client = from, haveClient = true;
            std::vector<uint8_t> bytes(buffer.begin(), buffer.begin() + n);
            double draw = std::uniform_real_distribution<double>(0, 1)(random);
            if (draw < dropShare) {
                ++dropped;
            } else if (draw < dropShare + delayShare) {
                ++delayed;
                held.push_back({round + std::uniform_int_distribution<int>(1, maxDelayRounds)(random), up, std::move(bytes)});
            } else {
                Forward(up, bytes);
            }
        }
    }
    void Forward(bool up, const std::vector<uint8_t>& bytes) {
        if (!up && !haveClient) return;
        const sockaddr_in& to = up ? server : client;
        sendto(up ? back : front, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ++forwarded;
    }

    double dropShare, delayShare;
    int maxDelayRounds;
    std::mt19937 random;
    int front = -1, back = -1;
    sockaddr_in server{}, client{};
    bool haveClient = false;
    std::vector<Held> held;
    int round = 0;
};

// A client of `loop` that reaches the server through `relay`, connected.
NetTestBed::Client& ConnectedThrough(NetTestBed& loop, LossyRelay& relay) {
    NetSettings settings;
    settings.autoJoinLobby = false;
    settings.servers.push_back({"127.0.0.1", relay.Port()});
    NetTestBed::Client& c = loop.AddClient(settings);
    EXPECT_TRUE(c.net.Connect("1.6"));
    EXPECT_TRUE(loop.PumpUntil([&] { return c.net.IsConnected(); })) << "no connection through the lossy link";
    return c;
}

TEST(LossyLinkTest, ReliableCallsArriveOnceAndInOrderThroughLinksThatDropAndDelay) {
    struct Case {
        double drop, delay;
        int maxDelayRounds;
    };
    for (Case link : {Case{0.05, 0.1, 10}, Case{0.15, 0.15, 30}}) {
        SCOPED_TRACE("drop " + std::to_string(link.drop) + ", delay " + std::to_string(link.delay));
        NetTestBed loop;
        LossyRelay toA(loop.Port(), link.drop, link.delay, link.maxDelayRounds, 1);
        LossyRelay toB(loop.Port(), link.drop, link.delay, link.maxDelayRounds, 2);
        loop.AlsoPump([&] {
            toA.Pump();
            toB.Pump();
        });
        NetTestBed::Client& a = ConnectedThrough(loop, toA);
        a.net.CreateRoom(2, Key("lossy"), {"key"});
        ASSERT_TRUE(loop.PumpUntil([&] { return a.net.InRoom(); }));
        NetTestBed::Client& b = ConnectedThrough(loop, toB);
        b.net.JoinRandomRoom(Key("lossy"), 2, protocol::MatchmakingMode::Fill);
        ASSERT_TRUE(loop.PumpUntil([&] { return b.net.InRoom(); }));

        int gun = a.net.Spawn("Gun", {}, {}, false);
        constexpr int kCalls = 100;
        std::vector<std::string> sent;
        for (int i = 0; i < kCalls; ++i) {
            ASSERT_TRUE(a.net.Rpc(gun, "Shot", {int32_t{i}}, false));
            a.net.Stream(gun, {protocol::Value{static_cast<float>(i)}});
            sent.push_back("rpc " + std::to_string(gun) + " Shot " + std::to_string(i));
            // About a send tick of the client per call: the calls cross the link in many
            // datagrams, not a few batches, so that it drops and delays some of them.
            loop.Settle(20);
        }
        ASSERT_TRUE(loop.PumpUntil([&] { return b.Events("rpc").size() >= kCalls; }, 60000))
            << b.Events("rpc").size() << " of " << kCalls << " calls arrived";
        loop.Settle(200);
        EXPECT_EQ(b.Events("rpc"), sent);
        EXPECT_LE(b.Events("stream").size(), static_cast<size_t>(kCalls)) << "streams are never repeated";
        EXPECT_TRUE(a.Events("disconnected").empty());
        EXPECT_TRUE(b.Events("disconnected").empty());
        EXPECT_GT(toA.dropped + toB.dropped, 0);
        EXPECT_GT(toA.delayed + toB.delayed, 0);
    }
}

}  // namespace
}  // namespace vh::test
