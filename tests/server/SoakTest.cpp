// The soak run, short: clients join and leave a vornhelm-server process for some hundreds of
// joins, some of them vanishing without a goodbye, and the server's memory at the end stays
// within a tenth of its memory after the first joins. The soak tool runs the same for minutes or
// hours.
#include <iostream>

#include <gtest/gtest.h>

#include "bench/soak/SoakRun.h"

namespace vh::test {
namespace {

TEST(SoakTest, TheServersMemoryStaysFlatWhileClientsJoinAndLeave) {
    soak::SoakOptions options;
    options.serverBinary = VH_SERVER_BINARY;
    options.players = 40;
    options.secondsInRoom = 1.5;
    options.serverTimeoutMs = 1000;
    options.sampleSeconds = 5;
    options.referenceJoins = 250;
    options.joins = 1000;
    soak::SoakResult result = soak::RunSoak(options, std::cout);
    ASSERT_TRUE(result.ok) << result.error;
    soak::PrintFigures(result, std::cout);
    EXPECT_GT(result.vanished, 0);
    EXPECT_GT(result.goodbyes, result.vanished);
    EXPECT_GT(result.earlyLeaves, 0);
    EXPECT_EQ(result.refusals, 0);
    EXPECT_LE(result.end.rssKb, result.reference.rssKb * 11 / 10)
        << "the server's memory grew by " << result.GrowthPercent() << "% from the reference";
}

}  // namespace
}  // namespace vh::test
