/*
 * Checks which title the menu's popup shows, which id it stores for the next start, and which link
 * its button opens. The tests set up the profile in the store, load the menu, then read the
 * popup's text, the store and the list of opened URLs. The stored id belongs to the next start, so
 * it runs one step ahead of the screen.
 */
#include "game/ads/PopupAds.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

// The popup of the menu scene, which starts with every menu start. The player has a name, so the
// name entry does not keep the popup back.
class PopupAdsTest : public MenuFixture {
protected:
    PopupAdsTest() { store().SetString(Keys::FirstPlayername, Keys::Ok); }

    const std::vector<BuildSettings::Title>& titles() { return app.Service<BuildSettings>().titles; }
    // The game id whose name the popup shows, or -1.
    int ShownTitle() {
        std::string name = TextOf("nameGameText");
        for (size_t id = 0; id < titles().size(); ++id)
            if (titles()[id].name == name) return static_cast<int>(id);
        return -1;
    }
};

TEST_F(PopupAdsTest, FirstStartShowsTheLastTitleAndStoresTheFirst) {
    Load("Menu");
    EXPECT_EQ(ShownTitle(), 19);
    EXPECT_EQ(scene().Find("coverImage")->GetComponent<Image>()->sprite, "cover:19");
    EXPECT_EQ(store().GetInt(Keys::IDGamePopupAds), 0);
    EXPECT_EQ(store().GetString(Keys::FirstIDGamePopupAds), "OK");
}

TEST_F(PopupAdsTest, RotationShowsNineteenTitlesAndSkipsEighteen) {
    std::vector<int> shown;
    // Twenty-one starts cover a whole round and its restart: 19 first, then 0 to 17, then 19 in
    // place of 18, then 0 again.
    for (int start = 0; start < 21; ++start) {
        Load("Menu");
        shown.push_back(ShownTitle());
    }
    std::vector<int> expected{19};
    for (int id = 0; id <= 17; ++id) expected.push_back(id);
    expected.push_back(19);
    expected.push_back(0);
    EXPECT_EQ(shown, expected);
}

TEST_F(PopupAdsTest, TheButtonOpensTheTitleItShowsWhateverIsStoredLater) {
    // Without this marker the load would count as a first start and show title 19 instead of the
    // stored 17.
    store().SetString(Keys::FirstIDGamePopupAds, "OK");
    store().SetInt(Keys::IDGamePopupAds, 17);
    Load("Menu");
    ASSERT_EQ(ShownTitle(), 17);
    EXPECT_EQ(store().GetInt(Keys::IDGamePopupAds), 19);
    store().SetInt(Keys::IDGamePopupAds, 3);
    Click("buttonLinkToGooglePlay");
    ASSERT_EQ(app.openedUrls.size(), 1u);
    EXPECT_EQ(app.openedUrls[0], titles()[17].link);
}

TEST_F(PopupAdsTest, LinksOutsideTheTableOpenNothing) {
    Load("Menu");
    PopupAds* popup = scene().Find("PopupAds")->GetComponent<PopupAds>();
    // The ids run from 0 to 19, so -1 and 20 lie just outside. Title 18 is skipped by the
    // rotation, yet its link still opens by id.
    popup->LinkToGooglePlay(-1);
    popup->LinkToGooglePlay(20);
    EXPECT_TRUE(app.openedUrls.empty());
    popup->LinkToGooglePlay(18);
    ASSERT_EQ(app.openedUrls.size(), 1u);
    EXPECT_EQ(app.openedUrls[0], titles()[18].link);
}

TEST_F(PopupAdsTest, ThePopupClosesWithItsCloseButton) {
    Load("Menu");
    ClickIn("PopupAds", "ClosePanel");
    EXPECT_FALSE(IsActive("PopupAds"));
}

}  // namespace
}  // namespace vh::test
