// Online matches through the real executables: a vornhelm-server on a free port and one headless
// `vornhelm --bot` per player, each from a fresh profile, entering online play from the menu and
// playing the match to its end. Each case plays in real time; every client's script gives its
// match a bound in game seconds that follows from the game type's rules (MatchBound).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/RoomServer.h"
#include "tests/e2e/Run.h"

namespace vh::e2e {
namespace {

// One headless vornhelm with its output read through a pipe.
struct Client {
    pid_t pid = -1;
    int output = -1;
    std::string out;
    int status = -1;  // exit status, or -1 when it did not exit by itself
    bool killed = false;

    bool Has(const std::string& text) const { return out.find(text) != std::string::npos; }
    // The value printed after `key` on its line ("" when absent).
    std::string Value(const std::string& key) const {
        size_t at = out.rfind(key);
        if (at == std::string::npos) return "";
        size_t end = out.find('\n', at + key.size());
        return out.substr(at + key.size(), end - at - key.size());
    }
};

Client Start(const std::vector<std::string>& args) {
    Client c;
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0);
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(VORNHELM_BIN, argv.data());
        _exit(127);
    }
    close(fds[1]);
    c.output = fds[0];
    return c;
}

// Reads what `c` printed since the last read, once there is something; false once it has closed
// its output.
bool ReadSome(Client& c) {
    pollfd p{c.output, POLLIN, 0};
    if (poll(&p, 1, -1) >= 0) {
        char buffer[4096];
        ssize_t n = read(c.output, buffer, sizeof buffer);
        if (n > 0) {
            c.out.append(buffer, static_cast<size_t>(n));
            return true;
        }
    }
    close(c.output);
    c.output = -1;
    return false;
}

// Reads what the clients print until each has closed its output, calling `onOutput` after each
// read; then collects their exit statuses. Each client's script bounds its own run.
template <typename F>
void ReadAll(std::vector<Client>& clients, F onOutput) {
    for (;;) {
        std::vector<pollfd> fds;
        std::vector<Client*> open;
        for (Client& c : clients)
            if (c.output >= 0) {
                fds.push_back({c.output, POLLIN, 0});
                open.push_back(&c);
            }
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) break;
        for (size_t i = 0; i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) && ReadSome(*open[i])) onOutput(*open[i]);
        }
    }
    for (Client& c : clients) {
        int status = 0;
        waitpid(c.pid, &status, 0);
        c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
}

// A player's script: into the menu with a name and a game type, online with a room of `size`,
// and, once in the room, a mark that lets the next player in.
std::string EnterOnline(int player, int typeGame, int size) {
    return "set store string FirstPlayername OK\n"
           "set store string NamePlayer P" + std::to_string(player) + "\n"
           "set store int TypeGame " + std::to_string(typeGame) + "\n"
           "until-scene Menu 20\n"
           "seconds 1.2\n"
           "click PanelModeGames\n"
           "click EnterGameplayOnline" + std::to_string(size) + "\n"
           "until-scene Gameplay" + std::to_string(typeGame + 1) + "Multiplayer 20\n" +
           (player < size ? "until-game SearchingForPlayer 30\nprint game\n" : "");
}

// How long a client waits, in game seconds from its entering the room, for its match to end:
// the room filling (one player after another, each a fresh process) and the start sequence,
// then the longest match the rules allow: one 60 s turn and its 6 s hand-over per shooter, the
// 90 s survival clock; a race has no clock, and the bots finish one well within two minutes.
int MatchBound(int typeGame, int size) {
    const int filling = 10 * size + 10;
    switch (typeGame) {
        case 0: return filling + size * (60 + 6);
        case 2: return filling + 90;
        default: return filling + 120;
    }
}

std::string PlaysToTheEnd(int bound) {
    return "until-game End " + std::to_string(bound) + "\n"
           // The end routine places and rates the player 0.4 s after the end.
           "seconds 1\n"
           "print game\n"
           "print gun\n"
           "print store int Elo\n"
           "print store int ResultElo\n"
           "print store int Coin\n"
           "quit\n";
}
const char* kLeavesOncePlaying =
    "until-game Playing 120\n"
    "print game\n"
    // The test kills this client; the bound only keeps a lost kill from hanging the run.
    "seconds 300\n";

// The rating a player's place in a room of `size` gives, from 1000.
int RatingFor(int size, int place) {
    static const std::map<int, std::vector<int>> table = {
        {2, {5, -3}}, {4, {10, 5, -2, -6}}, {6, {15, 9, 4, -2, -7, -12}}};
    return table.at(size).at(static_cast<size_t>(place - 1));
}

struct MatchCase {
    int typeGame;
    int size;
    int leaver;  // the player killed once it plays (1..size), or 0
};

class OnlineMatchE2E : public ::testing::TestWithParam<MatchCase> {};

// Every client still there reaches the end; their places are 1..M for the M of them, and each
// profile's rating and coins are those its place and its run give.
TEST_P(OnlineMatchE2E, BotsFromTheMenuPlayToTheEndAndArePlacedAndRated) {
    const MatchCase m = GetParam();
    Server server;
    std::optional<std::string> address = server.Address();
    ASSERT_TRUE(address);
    TempDir dir;

    std::vector<Client> clients;
    clients.reserve(static_cast<size_t>(m.size));
    // Players enter one after another: each starts once the one before is in the room, so that
    // they all find the room the first one opened.
    for (int player = 1; player <= m.size; ++player) {
        const std::string name = "P" + std::to_string(player);
        const std::string script = dir.File(name + ".txt");
        std::ofstream(script) << EnterOnline(player, m.typeGame, m.size)
                              << (player == m.leaver ? kLeavesOncePlaying : PlaysToTheEnd(MatchBound(m.typeGame, m.size)));
        clients.push_back(Start({VORNHELM_BIN, "--headless", "--bot", "--server", *address, "--profile",
                                 dir.File(name + ".db"), "--script", script}));
        if (player == m.size) break;
        Client& newest = clients.back();
        while (!newest.Has("game room: ") && newest.output >= 0 && ReadSome(newest)) {
        }
        ASSERT_TRUE(newest.Has("game room: ")) << newest.out;
    }
    ReadAll(clients, [&](Client& c) {
        if (m.leaver > 0 && &c == &clients[static_cast<size_t>(m.leaver - 1)] && !c.killed &&
            c.Has("game state: Playing")) {
            kill(c.pid, SIGKILL);
            c.killed = true;
        }
    });

    std::vector<int> places;
    for (int player = 1; player <= m.size; ++player) {
        const Client& c = clients[static_cast<size_t>(player - 1)];
        SCOPED_TRACE("player " + std::to_string(player));
        if (player == m.leaver) {
            EXPECT_TRUE(c.killed) << "the leaver never played\n" << c.out;
            continue;
        }
        ASSERT_EQ(c.status, 0) << c.out;
        EXPECT_EQ(c.Value("game state: "), "End") << c.out;
        const int place = std::atoi(c.Value("gun place: ").c_str());
        places.push_back(place);
        if (place < 1 || place > m.size) {
            ADD_FAILURE() << "no place " << place << "\n" << c.out;
            continue;
        }
        const int change = RatingFor(m.size, place);
        EXPECT_EQ(c.Value("\nElo: "), std::to_string(1000 + change)) << "place " << place;
        EXPECT_EQ(c.Value("ResultElo: "), std::to_string(change)) << "place " << place;
        EXPECT_EQ(c.Value("\nCoin: "), c.Value("gun coins: ")) << "the coins of the run are paid";
    }
    std::sort(places.begin(), places.end());
    std::vector<int> expected(places.size());
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<int>(i) + 1;
    EXPECT_EQ(places, expected) << "the places of the players still there are 1..M";
}

// Every game type in rooms of 2, 4 and 6 (game types by number: 0 shooting, 1 the first race,
// 2 survival, 3 the second race), and a race of four that loses a player.
INSTANTIATE_TEST_SUITE_P(Online, OnlineMatchE2E,
                         ::testing::Values(MatchCase{0, 2, 0}, MatchCase{0, 4, 0}, MatchCase{0, 6, 0},
                                           MatchCase{1, 2, 0}, MatchCase{1, 4, 0}, MatchCase{1, 6, 0},
                                           MatchCase{2, 2, 0}, MatchCase{2, 4, 0}, MatchCase{2, 6, 0},
                                           MatchCase{3, 2, 0}, MatchCase{3, 4, 0}, MatchCase{3, 6, 0},
                                           MatchCase{1, 4, 3}),
                         [](const auto& info) {
                             const MatchCase& m = info.param;
                             return "Type" + std::to_string(m.typeGame) + "x" + std::to_string(m.size) +
                                    (m.leaver ? "Killed" + std::to_string(m.leaver) : "");
                         });

}  // namespace
}  // namespace vh::e2e
