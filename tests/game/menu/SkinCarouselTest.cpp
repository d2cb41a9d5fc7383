/*
 * Checks how a drag over the shown skin turns into a change of skin. The helpers feed pointer
 * events to the app's input, Swipe judges the distance and direction, and SkinModify then stores
 * the new id and shows that skin with its price. A drag to the right goes to the next id, a drag
 * to the left to the previous one, and the fifteen skins form a ring.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/ProfileKeys.h"
#include "game/menu/SkinModify.h"
#include "game/menu/Swipe.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

// Drags over the menu's shown skin, as a finger would.
class SkinCarouselTest : public MenuFixture {
protected:
    void LoadWithSkin(int skin) {
        store().SetString(Keys::FirstPlayername, "OK");
        store().SetInt(Keys::MainIDSkin, skin);
        Load("Menu");
        carousel = scene().Find("SkinModify")->GetComponent<SkinModify>();
        swipe = carousel->swipe;
        // A fatal assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(swipe);
    }
    // Each pointer event gets a frame of its own, so that the press is seen at its start point
    // before the move arrives.
    void Press(Vector2 at) {
        app.input.PressPointer(at);
        app.Step();
    }
    void MoveTo(Vector2 at) {
        app.input.MovePointer(at);
        app.Step();
    }
    void Release() {
        app.input.ReleasePointer();
        app.Step();
    }
    // A whole touch: down at `from`, one move to `from` + `by`, up.
    void Drag(Vector2 from, Vector2 by) {
        Press(from);
        MoveTo(from + by);
        Release();
    }
    // Gives -1 unless exactly one skin is active, so a skin left on beside the new one fails the
    // comparison as well.
    int Shown() {
        int shown = -1, count = 0;
        for (size_t i = 0; i < carousel->listSkin.size(); ++i)
            if (carousel->listSkin[i]->activeSelf()) shown = static_cast<int>(i), ++count;
        return count == 1 ? shown : -1;
    }
    int Stored() { return store().GetInt(Keys::MainIDSkin); }

    // Both pointers belong to the loaded scene, so LoadWithSkin must run before they are used and
    // sets them again on each load.
    SkinModify* carousel = nullptr;
    Swipe* swipe = nullptr;
    const Vector2 centre{640, 400};
};

TEST_F(SkinCarouselTest, CarouselShowsTheStoredSkinWithItsPrice) {
    LoadWithSkin(5);
    EXPECT_EQ(carousel->listSkin.size(), 15u);
    EXPECT_EQ(Shown(), 5);
    EXPECT_EQ(TextOf("priceText"), "1500");
}

TEST_F(SkinCarouselTest, ADragBecomesASwipeOnlyBeyondFifteenPixels) {
    LoadWithSkin(3);
    // The limit itself does not count: 15 pixels leave skin 3, while 15.5 move on to 4.
    Drag(centre, {15, 0});
    EXPECT_EQ(Stored(), 3);
    Drag(centre, {15.5f, 0});
    EXPECT_EQ(Stored(), 4);
    EXPECT_EQ(Shown(), 4);
}

TEST_F(SkinCarouselTest, TheSwipeActsWhileTheFingerIsStillDown) {
    LoadWithSkin(3);
    Press(centre);
    // The move is mostly horizontal and to the left, so the skin goes from 3 to 2 before the
    // release; the release must not change it again.
    MoveTo(centre + Vector2{-30, 4});
    EXPECT_EQ(Stored(), 2);
    EXPECT_TRUE(swipe->IsDraging());
    Release();
    EXPECT_EQ(Stored(), 2);
    EXPECT_FALSE(swipe->IsDraging());
}

TEST_F(SkinCarouselTest, EqualOrSteeperDragsAreVerticalAndKeepTheSkin) {
    LoadWithSkin(3);
    Press(centre);
    // With 40 pixels on both axes neither is longer, and the tie goes to the vertical direction.
    MoveTo(centre + Vector2{-40, -40});
    EXPECT_TRUE(swipe->SwipeDown());
    EXPECT_FALSE(swipe->SwipeLeft());
    Release();
    Drag(centre, {20, 60});
    EXPECT_EQ(Stored(), 3);
}

TEST_F(SkinCarouselTest, SwipingWrapsAroundTheFifteenSkinsWithTheirPrices) {
    struct Case {
        int from;
        float dx;
        int to;
        const char* price;
    };
    // The first two cases cross the ends of the list, 0 to 14 and 14 to 0; the others stay inside
    // it and check the price of the new skin.
    for (Case c : {Case{0, -40, 14, "3000"}, Case{14, 40, 0, "1000"}, Case{6, 40, 7, "2000"}, Case{10, -40, 9, "2000"},
                   Case{12, 40, 13, "3000"}}) {
        LoadWithSkin(c.from);
        Drag(centre, {c.dx, 0});
        EXPECT_EQ(Stored(), c.to) << c.from;
        EXPECT_EQ(Shown(), c.to) << c.from;
        EXPECT_EQ(carousel->priceText->text, c.price) << c.from;
    }
}

// Reset puts startTouch at (0, 0), so a touch that starts there looks like no touch, even after
// 200 pixels.
TEST_F(SkinCarouselTest, ATouchThatStartsAtTheScreenOriginNeverSwipes) {
    LoadWithSkin(3);
    Drag({0, 0}, {200, 0});
    EXPECT_EQ(Stored(), 3);
}

TEST_F(SkinCarouselTest, OneTouchChangesTheSkinAtMostOnce) {
    LoadWithSkin(3);
    Press(centre);
    // The first move already takes skin 3 to 2. The later ones cross the limit in both directions
    // and must be ignored until the finger is lifted.
    for (float dx : {-40.0f, 40.0f, 120.0f, -120.0f, 60.0f}) MoveTo(centre + Vector2{dx, 0});
    Release();
    EXPECT_EQ(Stored(), 2);
    // The next touch may swipe again.
    Drag(centre, {-40, 0});
    EXPECT_EQ(Stored(), 1);
}

TEST_F(SkinCarouselTest, ResetForgetsTheTouch) {
    LoadWithSkin(3);
    Press(centre);
    MoveTo(centre + Vector2{-40, 0});
    // The finger is still down here, so there is a touch in progress to forget. The swipe limit is
    // not part of it and stays at 15.
    swipe->Reset();
    EXPECT_EQ(swipe->startTouch, (Vector2{0, 0}));
    EXPECT_EQ(swipe->SwipeDelta(), (Vector2{0, 0}));
    EXPECT_FALSE(swipe->IsDraging());
    EXPECT_TRUE(swipe->onceTime);
    EXPECT_EQ(swipe->maxDistanceSwipe, 15);
}

TEST_F(SkinCarouselTest, TheShownSkinDecidesBetweenBuyAndPlay) {
    LoadWithSkin(0);
    EXPECT_TRUE(IsActive("PanelModeGames"));
    Drag(centre, {40, 0});
    // The menu gets one more frame to swap its buttons for the newly shown skin, which this
    // profile does not own.
    Frames(1);
    EXPECT_TRUE(IsActive("ButtonBuy"));
    EXPECT_FALSE(IsActive("PanelModeGames"));
}

}  // namespace
}  // namespace vh::test
