// The canvas model: layout from the reference resolution and the click rules of buttons.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"

using namespace vh;

namespace {

// Builds a canvas with a full-screen panel, a button on the panel and a label on the button. Tests
// reach the panel to hide the button through its parent, and count clicks through the listener.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Install(std::make_unique<CanvasSystem>());
        app.RegisterScene("S", [this](Scene& s) {
            auto& canvas = s.CreateObject("Canvas");
            canvas.AddComponent<Canvas>();
            canvas.AddComponent<RectTransform>();
            panel = &s.CreateObject("panel", &canvas);
            auto& prt = panel->AddComponent<RectTransform>();
            // Anchors at opposite corners with no extra size stretch the panel over its parent, so
            // the button's offset is in effect measured from the middle of the screen.
            prt.anchorMin = {0, 0};
            prt.anchorMax = {1, 1};
            prt.sizeDelta = {0, 0};
            auto& b = s.CreateObject("OK", panel);
            auto& rt = b.AddComponent<RectTransform>();
            rt.anchoredPosition = {200, -100};
            rt.sizeDelta = {160, 60};
            b.AddComponent<Image>();
            button = &b.AddComponent<Button>();
            button->AddListener([this] { ++clicks; });
            // The text sits on a child object; Button::Label() is expected to find it there.
            s.CreateObject("label", &b).AddComponent<Text>().text = "OK";
        });
        app.LoadScene("S");
    }
    // Press and release are both given before a frame runs, so the frames that follow have to
    // handle a complete tap.
    void Tap(Vector2 at) {
        app.input.PressPointer(at);
        app.input.ReleasePointer();
        app.StepFrames(2);
    }
    App app;
    GameObject* panel = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(CanvasTest, LayoutScalesFromTheReferenceResolution) {
    Rect r = button->GetComponent<RectTransform>()->ScreenRect();
    // At 1280 by 720 the middle is (640, 360), which puts the button's centre at (840, 260). Half
    // its size of 160 by 60 is taken off for the lower left corner: (760, 230). The y axis points
    // up, so the offset of -100 lies below the middle.
    EXPECT_FLOAT_EQ(r.x, 640 + 200 - 80);
    EXPECT_FLOAT_EQ(r.y, 360 - 100 - 30);
    EXPECT_FLOAT_EQ(r.width, 160);
    // Doubling the screen doubles the canvas scale: the width becomes 320 and the centre x 1280 +
    // 2 * 200 = 1680. No frame runs in between, so ScreenRect must work from the current screen
    // size.
    app.screenWidth = 2560;
    app.screenHeight = 1440;
    r = button->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_FLOAT_EQ(r.width, 320);
    EXPECT_FLOAT_EQ(r.Center().x, 1280 + 400);
}

TEST_F(CanvasTest, TapOnAButtonClicksItOnce) {
    // This is the button's centre as worked out in the layout test; (10, 10) further down lies
    // outside it.
    Tap({840, 260});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->Label(), "OK");
    Tap({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(CanvasTest, PressThatLeavesTheButtonDoesNotClick) {
    app.input.PressPointer({840, 260});
    // The pointer goes down on the button and comes up at a point outside it, so press and release
    // do not share a target.
    app.input.MovePointer({100, 100});
    app.input.ReleasePointer();
    app.StepFrames(3);
    EXPECT_EQ(clicks, 0);
}

TEST_F(CanvasTest, ClicksAreRefusedWhileHiddenOrNotInteractable) {
    button->interactable = false;
    EXPECT_FALSE(button->Click());
    Tap({840, 260});
    button->interactable = true;
    // Hides the parent and not the button itself: a button under an inactive object counts as
    // hidden too.
    panel->SetActive(false);
    EXPECT_FALSE(button->Click());
    Tap({840, 260});
    EXPECT_EQ(clicks, 0);
    panel->SetActive(true);
    EXPECT_TRUE(button->Click());
    button->RemoveAllListeners();
    // Click() tells whether the button accepted the click, not whether a listener ran: it still
    // returns true with the listeners gone, and the count stays at 1 from the call before.
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(clicks, 1);
}

}  // namespace

namespace {

TEST(ButtonListeners, TheScenesOwnBindingsStayThroughRemoveAllListenersAndRunFirst) {
    App app;
    Button* button = nullptr;
    std::vector<std::string> order;
    app.RegisterScene("S", [&](Scene& s) { button = &s.CreateObject("b").AddComponent<Button>(); });
    app.LoadScene("S");
    // The ordinary listener is added before the persistent one, so the expected "bound", "added"
    // cannot come from the order of adding.
    button->AddListener([&] { order.push_back("added"); });
    button->AddPersistentListener([&] { order.push_back("bound"); });
    EXPECT_TRUE(button->Click());
    // Drops "added" but keeps "bound", so the second click runs the persistent listener first and
    // then the one added afterwards.
    button->RemoveAllListeners();
    button->AddListener([&] { order.push_back("rebound"); });
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(order, (std::vector<std::string>{"bound", "added", "bound", "rebound"}));
}

}  // namespace

namespace {

// Counts the pointer presses and back keys the game side of the frame sees.
class PressCounter : public Component {
public:
    // Sums over the frames stepped, so a press that showed up in two frames would count twice and
    // fail the test.
    int presses = 0, backs = 0;
    void Update() override {
        presses += app().input.PointerDown();
        backs += app().input.BackKeyDown();
    }
};

TEST(ModalCanvas, TakesThePointerAndTheBackKeyFromTheGameBeneath) {
    App app;
    app.Install(std::make_unique<CanvasSystem>());
    Canvas* overlay = nullptr;
    PressCounter* game = nullptr;
    app.RegisterScene("S", [&](Scene& s) {
        game = &s.CreateObject("game").AddComponent<PressCounter>();
        auto& o = s.CreateObject("overlay");
        // The overlay has no image or button on it, so what holds the input back is the modal flag
        // and not a target under the pointer.
        overlay = &o.AddComponent<Canvas>();
        o.AddComponent<RectTransform>();
    });
    app.LoadScene("S");
    overlay->modal = true;
    app.input.PressPointer({100, 100});
    app.input.ReleasePointer();
    app.input.PressBack();
    app.StepFrames(3);
    EXPECT_EQ(game->presses, 0);
    EXPECT_EQ(game->backs, 0);
    // The same input again with the flag off. It must arrive exactly once, which shows that the
    // zeros above came from the overlay and not from input that went nowhere.
    overlay->modal = false;
    app.input.PressPointer({100, 100});
    app.input.ReleasePointer();
    app.input.PressBack();
    app.StepFrames(3);
    EXPECT_EQ(game->presses, 1);
    EXPECT_EQ(game->backs, 1);
}

}  // namespace

// A press lands on the topmost raycast target whose screen rectangle holds it, wherever the
// rectangle comes from: a scaled parent, a parent without a rectangle (the screen's), a canvas
// nested in another with a scale of its own.
TEST(CanvasHitTest, FindsTheTopmostTargetWhoseScreenRectangleHoldsThePoint) {
    App app;
    app.screenWidth = 2560;
    app.screenHeight = 1440;
    app.Install(std::make_unique<CanvasSystem>());
    std::vector<std::pair<const char*, Image*>> targets;
    app.RegisterScene("S", [&](Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        // Creates an image under the given parent and records it in targets, so the loop at the
        // end covers it. Position and size are in the units of the parent's canvas, before
        // scaling.
        auto image = [&](const char* name, GameObject* parent, Vector2 at, Vector2 size) -> GameObject& {
            auto& o = s.CreateObject(name, parent);
            auto& rt = o.AddComponent<RectTransform>();
            rt.anchoredPosition = at;
            rt.sizeDelta = size;
            targets.emplace_back(name, &o.AddComponent<Image>());
            return o;
        };
        GameObject& scaled = image("scaled", &canvas, {-300, 0}, {200, 200});
        scaled.transform().SetLocalScale({1.5f, 1.5f, 1});
        // The child's lower left corner lies 30 - 25 = 5 units right of and above the parent's
        // centre. That leaves the parent's centre uncovered, so both images can be hit at their
        // own centres.
        image("inScaled", &scaled, {30, 30}, {50, 50});
        // The "plain" object between the two has no RectTransform, which is the case of a parent
        // without a rectangle.
        image("overScreen", &s.CreateObject("plain", &scaled), {300, 0}, {100, 100});
        auto& nested = s.CreateObject("nested", &canvas);
        // The inner reference is a quarter of the screen in both directions, unlike the outer
        // canvas, so using the wrong canvas's scale would move this image.
        nested.AddComponent<Canvas>().referenceResolution = {640, 360};
        nested.AddComponent<RectTransform>();
        image("inNested", &nested, {0, -100}, {40, 40});
    });
    app.LoadScene("S");
    for (auto [name, image] : targets) {
        SCOPED_TRACE(name);
        Vector2 centre = image->GetComponent<RectTransform>()->ScreenRect().Center();
        // Takes the point from ScreenRect and expects HitTest to return the same image, so layout
        // and hit testing must agree on scale, parents and nesting.
        EXPECT_EQ(CanvasSystem::HitTest(*app.activeScene(), centre), image);
    }
    // A corner that no image reaches gives null; the canvases themselves are not targets.
    EXPECT_EQ(CanvasSystem::HitTest(*app.activeScene(), {5, 5}), nullptr);
}

// A label on a canvas under a world object stands at that object's point on the screen (plus its
// own offset) and moves with it; behind the camera it is off the screen.
TEST(WorldLabel, FollowsTheProjectedPointOfTheObjectItsCanvasHangsUnder) {
    App app;
    app.Install(std::make_unique<CanvasSystem>());
    GameObject* gun = nullptr;
    RectTransform* label = nullptr;
    app.RegisterScene("S", [&](Scene& s) {
        auto& camera = s.CreateObject("Main Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<Camera>();
        gun = &s.CreateObject("Gun");
        gun->transform().SetPosition({1, 0.5f, 6});
        auto& canvas = s.CreateObject("Canvas", gun);
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        auto& name = s.CreateObject("NamePlayer", &canvas);
        label = &name.AddComponent<RectTransform>();
        label->anchoredPosition = {0, 90};
        label->sizeDelta = {320, 40};
        // With this flag the label's place comes from the object above its canvas, and
        // anchoredPosition is added to the projected point.
        label->followsWorldObject = true;
        name.AddComponent<Text>().text = "Ann";
    });
    app.LoadScene("S");
    Camera* camera = Camera::main();
    ASSERT_TRUE(camera);
    // The second position moves the object without running a frame, so the label's rectangle must
    // be derived from the object's present position when asked for.
    for (Vector3 at : {Vector3{1, 0.5f, 6}, Vector3{-2, -1, 9}}) {
        gun->transform().SetPosition(at);
        Vector3 point = camera->WorldToScreenPoint(at);
        Vector2 centre = label->ScreenRect().Center();
        EXPECT_NEAR(centre.x, point.x, 0.01f);
        // The offset of 90 appears unscaled because the screen keeps its default size, where a
        // canvas unit is one pixel.
        EXPECT_NEAR(centre.y, point.y + 90, 0.01f);
    }
    gun->transform().SetPosition({0, 0, -5});
    Rect behind = label->ScreenRect();
    // The right edge lies left of the screen, so no part of the label shows. Projecting a point
    // behind the camera without a special case could place it in view.
    EXPECT_LT(behind.x + behind.width, 0);
}

// A press on an input field focuses it, a press elsewhere ends its edit; a field kept through a
// scene load is still focused by presses in the next scene, and a hidden one is left alone.
TEST(InputFieldFocus, FollowsThePressesOfTheFieldsShownIncludingOnesKeptThroughALoad) {
    App app;
    app.Install(std::make_unique<CanvasSystem>());
    InputField* field = nullptr;
    std::vector<std::string> ended;
    auto tap = [&](Vector2 at) {
        app.input.PressPointer(at);
        app.input.ReleasePointer();
        app.StepFrames(2);
    };
    app.RegisterScene("A", [&](Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        // Keeps the canvas and the field below it through the load of "B", so the field pointer
        // stays usable in the second half of the test.
        s.DontDestroyOnLoad(canvas);
        auto& f = s.CreateObject("Name", &canvas);
        // 200 by 50 around the middle of the 1280 by 720 screen, so (640, 360) hits the field and
        // (10, 10) misses it.
        f.AddComponent<RectTransform>().sizeDelta = {200, 50};
        f.AddComponent<Image>();
        field = &f.AddComponent<InputField>();
        field->text = "Ann";
        field->onEndEdit = [&](const std::string& text) { ended.push_back(text); };
    });
    app.RegisterScene("B", [](Scene&) {});
    app.LoadScene("A");
    tap({640, 360});
    EXPECT_TRUE(field->focused);
    tap({10, 10});
    EXPECT_FALSE(field->focused);
    // Ending the edit reports the present text even though nothing was typed.
    EXPECT_EQ(ended, std::vector<std::string>{"Ann"});

    app.LoadScene("B");
    // Scene "B" creates nothing, so a press can find the field only by way of the canvas that was
    // kept.
    tap({640, 360});
    EXPECT_TRUE(field->focused);
    // Hides the field while it has the focus. The press elsewhere would end the edit of a shown
    // field; here the focus stays and onEndEdit is not called a second time.
    field->gameObject().SetActive(false);
    tap({10, 10});
    EXPECT_TRUE(field->focused);
    EXPECT_EQ(ended.size(), 1u);
}
