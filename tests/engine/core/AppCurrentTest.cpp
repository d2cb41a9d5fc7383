// Which App is current on a thread: what is left current once an App is destroyed, and what
// asking for the current App does when there is none.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/App.h"

namespace vh::test {
namespace {

struct DestroyCase {
    const char* name;
    bool otherCurrent;  // another App was made current before the destroyed one goes
};

class DestroyingAnApp : public testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyingAnApp, LeavesCurrentTheAppThatWasCurrentBeforeOrNone) {
    App other;
    auto doomed = std::make_unique<App>();
    if (GetParam().otherCurrent)
        other.MakeCurrent();
    else
        doomed->MakeCurrent();
    doomed.reset();
    EXPECT_EQ(App::CurrentOrNull(), GetParam().otherCurrent ? &other : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, DestroyingAnApp,
                         testing::Values(DestroyCase{"ItselfCurrent", false}, DestroyCase{"AnotherCurrent", true}),
                         [](const testing::TestParamInfo<DestroyCase>& info) { return info.param.name; });

TEST(AppCurrentDeathTest, WithNoAppCurrentStopsWithAMessage) {
    { App gone; }
    ASSERT_EQ(App::CurrentOrNull(), nullptr);
    EXPECT_DEATH(App::Current(), "no App current on this thread");
}

}  // namespace
}  // namespace vh::test
