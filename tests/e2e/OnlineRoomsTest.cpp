// Online rooms through the real executables: a vornhelm-server on a free port and one headless
// vornhelm per player, each with its own profile and a script that enters online play from the
// menu; and two players who meet on the server that the first of them embeds.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/OnlineScript.h"
#include "tests/e2e/RoomServer.h"
#include "tests/e2e/Run.h"

namespace vh::e2e {
namespace {

// What a player's script prints once its room is full and the match starts.
std::string EnterOnline(const std::string& name, int typeGame, int size) {
    return IntoOnlineScene(name, typeGame, size) +
           "until-game Start 90\n"
           // The last joiner's own slot message leaves with its next frames: stay a while.
           "seconds 2\n"
           "print game\n"
           // A quitting player leaves the room at once: stay until the others have printed too.
           "seconds 2\n"
           "quit\n";
}

// One headless vornhelm per player, started a little after one another (players who ask for a
// room in the very same instant would each open one), all running at once.
std::vector<Result> PlayTogether(int typeGame, int size, const std::string& serverArgs, const TempDir& dir) {
    std::vector<std::thread> runs;
    std::vector<Result> results(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        std::string name = "P" + std::to_string(i + 1);
        runs.emplace_back([&, i, name] {
            std::string script = dir.File(name + ".txt");
            std::ofstream(script) << EnterOnline(name, typeGame, size);
            results[static_cast<size_t>(i)] =
                RunWithScript(std::string(VORNHELM_BIN) + " --headless " + serverArgs + " --profile " +
                                  dir.File(name + ".db") + " --script " + script,
                              "", dir);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    for (auto& run : runs) run.join();
    return results;
}

std::string Line(const Result& r, const std::string& key) {
    size_t at = r.out.find(key);
    if (at == std::string::npos) return "";
    size_t end = r.out.find('\n', at);
    return r.out.substr(at + key.size(), end - at - key.size());
}

TEST(OnlineRooms, EveryPlayerOfEachGameTypeAndRoomSizeReachesTheStartInOneRoomWithTheSameSlots) {
    Server server;
    std::optional<std::string> address = server.Address();
    ASSERT_TRUE(address);
    for (int typeGame = 0; typeGame < 4; ++typeGame)
        for (int size : {2, 4, 6}) {
            SCOPED_TRACE("game type " + std::to_string(typeGame) + ", room of " + std::to_string(size));
            TempDir dir;
            std::vector<Result> results = PlayTogether(typeGame, size, "--server " + *address, dir);
            std::set<std::string> rooms, lists;
            for (const Result& r : results) {
                ASSERT_EQ(r.status, 0) << r.out;
                rooms.insert(Line(r, "game room: "));
                lists.insert(Line(r, "game listPlayer:"));
                EXPECT_EQ(Line(r, "game countPlayer: "), std::to_string(size));
            }
            EXPECT_EQ(rooms.size(), 1u);
            ASSERT_EQ(lists.size(), 1u) << "every client holds the same slots and names";
            std::string list = *lists.begin();
            for (int i = 1; i <= size; ++i) EXPECT_NE(list.find("=P" + std::to_string(i)), std::string::npos) << list;
        }
}

TEST(OnlineRooms, WithNoServerGivenTwoPlayersMeetOnTheOneTheFirstEmbeds) {
    TempDir dir;
    std::vector<Result> results = PlayTogether(1, 2, "", dir);
    for (const Result& r : results) ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Line(results[0], "game room: "), Line(results[1], "game room: "));
    EXPECT_EQ(Line(results[0], "game listPlayer:"), " 0=P1 1=P2");
    EXPECT_EQ(Line(results[1], "game listPlayer:"), " 0=P1 1=P2");
}

}  // namespace
}  // namespace vh::e2e
