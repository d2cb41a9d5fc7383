/*
 * Checks the value types that ad code passes around, without any network: banner sizes worked out
 * in pixels, requests put together by a builder, and events with their subscribers. Each test
 * stands alone and shares no state. The event test writes every call into one list, so it checks
 * the order of calls as well as their number.
 */
#include "engine/ads/AdService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vh {
namespace {

TEST(AdSize, AnchoredAdaptiveBannerResolvesOnTheScreenItIsShownOn)
{
    struct Case {
        int width;
        int screenWidth, screenHeight;
        int pixelWidth, pixelHeight;
    };
    // The landscape cap of 108 is 15 percent of 720: a width of 1280 would otherwise give 200. In
    // portrait 720 * 50 / 320 is 112.5, expected as 112.
    const Case cases[] = {
        {AdSize::FullWidth, 1280, 720, 1280, 108},  // landscape: capped by the screen's height
        {AdSize::FullWidth, 720, 1280, 720, 112},   // portrait: 50 per 320 of width
        {320, 1280, 720, 320, 50},
        {2000, 1280, 720, 1280, 108},  // never wider than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " on " << c.screenWidth << "x" << c.screenHeight);
        const AdSize size = AdSize::CurrentOrientationAnchoredAdaptiveBanner(c.width);
        EXPECT_EQ(size.PixelWidth(c.screenWidth), c.pixelWidth);
        EXPECT_EQ(size.PixelHeight(c.screenWidth, c.screenHeight), c.pixelHeight);
    }
}

TEST(AdRequest, KeepsKeywordsInOrder)
{
    const AdRequest request =
        AdRequest::Builder().AddKeyword("Game").AddKeyword("Arcade").Build();
    EXPECT_EQ(request.Keywords(), (std::vector<std::string>{"Game", "Arcade"}));
}

TEST(AdEvent, UnsubscribedHandlersAreNotCalledAndChangesDuringARaiseApplyToTheNext)
{
    AdEvent<int> event;
    std::vector<std::string> calls;
    int added = 0;
    // This handler subscribes another during the raise of 1, so the new one first hears 2. The
    // check on `added` stops a second subscription and relies on ids not being 0.
    const int first = event.Subscribe([&](int value) {
        calls.push_back("first " + std::to_string(value));
        if (added == 0) {
            added = event.Subscribe([&](int v) { calls.push_back("added " + std::to_string(v)); });
        }
    });
    const int second =
        event.Subscribe([&](int value) { calls.push_back("second " + std::to_string(value)); });

    event.Raise(1);
    event.Unsubscribe(second);
    event.Raise(2);
    event.Unsubscribe(first);
    // An id that no subscription holds is ignored.
    event.Unsubscribe(12345);
    event.Raise(3);

    const std::vector<std::string> expected{"first 1", "second 1", "first 2", "added 2", "added 3"};
    EXPECT_EQ(calls, expected);
}

}  // namespace
}  // namespace vh
