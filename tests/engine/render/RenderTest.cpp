// Drawing a small scene in a real window on SDL's offscreen driver (Mesa's software OpenGL, no X
// server): what the screenshot shows proves that the meshes, lights, canvas and effects were
// drawn. Images are compared by their broad properties only, never pixel by pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "tests/engine/render/OffscreenWindow.h"

using namespace vh;

namespace {

// A small scene is drawn in an offscreen window and the finished pixels are read back. A typical
// test draws a frame, changes one thing through a pointer that Build stored, draws again and
// compares averages over the same part of the screen. Those pointers are filled while SetUp loads
// the scene, so a test may use them before its first frame. The thresholds are brightness or
// colour steps on the 0 to 255 scale, set wide enough to allow for small differences in
// rasterising.
constexpr int kWidth = 640, kHeight = 360;

struct Region {
    double r = 0, g = 0, b = 0;
    // These are the Rec. 709 weights. They add up to 1, so a grey of 100 has luma 100, and green
    // counts for most of the brightness.
    double Luma() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    // The distance also grows when only the hue changes, which luma could miss.
    double DistanceTo(const Region& o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
};

// The mean colour of a screen rectangle given in App screen pixels (origin bottom left).
Region Mean(const ScreenPixels& p, Rect rect) {
    Region m;
    // The rectangle is clamped to the image, so callers may pass one that reaches past the edge.
    // The right and top borders are exclusive.
    int x0 = std::max(0, static_cast<int>(rect.x)), x1 = std::min(p.width, static_cast<int>(rect.x + rect.width));
    int y0 = std::max(0, static_cast<int>(rect.y)), y1 = std::min(p.height, static_cast<int>(rect.y + rect.height));
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The image is stored top row first, while `y` counts from the bottom. At a height of
            // 360, y = 0 reads row 359.
            const unsigned char* px = &p.rgba[(static_cast<size_t>(p.height - 1 - y) * p.width + x) * 4];
            m.r += px[0];
            m.g += px[1];
            m.b += px[2];
            ++n;
        }
    // A rectangle wholly outside the image covers no pixels. The check avoids dividing by zero and
    // leaves the region black.
    if (n > 0) m.r /= n, m.g /= n, m.b /= n;
    return m;
}

// The mean absolute difference of two images per channel, 0..255.
double Difference(const ScreenPixels& a, const ScreenPixels& b) {
    // Images that can't be compared count as completely different.
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
        if (i % 4 != 3) sum += std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
    // Alpha is skipped in the sum, so only three of every four bytes count: for 640 × 360 that is
    // 691200 of 921600.
    return sum / (static_cast<double>(a.rgba.size()) * 0.75);
}

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // Opening the window also gives the App its screen size, so it comes before everything
        // else. If it fails, the assertion ends the set-up with `renderer` still null, which is
        // why TearDown checks it.
        window = test::OpenOffscreenWindow(app, kWidth, kHeight, &error);
        ASSERT_TRUE(window) << error;
        app.Install(std::make_unique<CanvasSystem>());
        auto made = std::make_unique<Renderer>();
        // The App takes ownership below, so the plain pointer is saved before the move empties
        // `made`.
        renderer = made.get();
        app.Install(std::move(made));
        app.RegisterScene("Test", [this](Scene& s) { Build(s); });
        app.LoadScene("Test");
    }
    void TearDown() override {
        // Members are destroyed in reverse order, so the window goes before the App that owns the
        // renderer. Shutting down here lets the renderer finish while its window still exists.
        if (renderer) renderer->Shutdown();
    }

    // A camera over a floor with three shapes, a sun, a canvas with a title and a button.
    void Build(Scene& s) {
        auto& cam = s.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<Camera>();
        cam.transform().SetPosition({0, 3, -8});
        cam.transform().LookAt({0, 0.5f, 0});
        layer = &cam.AddComponent<PostProcessLayer>();
        auto& vol = s.CreateObject("Volume");
        volume = &vol.AddComponent<PostProcessVolume>();
        // All effects start switched off, so that a test which turns one on sees the change made
        // by that effect alone.
        volume->bloom.active = volume->depthOfField.active = volume->vignette.active =
            volume->ambientOcclusion.active = false;

        auto& sunObject = s.CreateObject("Sun");
        sun = &sunObject.AddComponent<Light>();
        sunObject.transform().SetEulerAngles({50, 30, 0});

        // The renderer is returned so that callers can still set a size or emission. Each shape's
        // centre is half its height above y = 0, the top of the floor: the ball is 1.2 high and
        // sits at 0.6.
        auto shape = [&](const char* name, PrimitiveShape kind, Vector3 at, Vector3 color) -> MeshRenderer& {
            auto& o = s.CreateObject(name);
            o.transform().SetPosition(at);
            auto& r = o.AddComponent<MeshRenderer>();
            r.shape = kind;
            r.material.color = color;
            return r;
        };
        shape("Floor", PrimitiveShape::Box, {0, -0.5f, 0}, {0.55f, 0.6f, 0.5f}).size = {30, 1, 30};
        shape("Crate", PrimitiveShape::Box, {-2.2f, 0.5f, 0}, {0.85f, 0.3f, 0.2f});
        ball = &shape("Ball", PrimitiveShape::Sphere, {0, 0.6f, 0.5f}, {0.2f, 0.45f, 0.9f});
        ball->size = {1.2f, 1.2f, 1.2f};
        shape("Pill", PrimitiveShape::Capsule, {2.2f, 1, 0}, {0.95f, 0.8f, 0.2f}).size = {1, 2, 1};
        auto& glow = shape("Lamp", PrimitiveShape::Cylinder, {0, 0.4f, -2.5f}, {1, 0.9f, 0.6f});
        glow.size = {0.5f, 0.8f, 0.5f};
        // The lamp is the only shape that gives off light of its own. The bloom test measures the
        // surroundings of this spot, so moving the lamp means changing that test as well.
        glow.material.emission = {1.0f, 0.6f, 0.1f};

        auto& canvasObject = s.CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>();
        canvasObject.AddComponent<RectTransform>();
        auto& titleObject = s.CreateObject("Title", &canvasObject);
        auto& trt = titleObject.AddComponent<RectTransform>();
        // Both anchors lie on the top centre of the canvas, so the title hangs 70 below the upper
        // edge and `sizeDelta` is its full size.
        trt.anchorMin = trt.anchorMax = {0.5f, 1};
        trt.anchoredPosition = {0, -70};
        trt.sizeDelta = {700, 90};
        title = &titleObject.AddComponent<Text>();
        title->text = "VORNHELM";
        title->fontSize = 72;
        title->bold = true;

        auto& buttonObject = s.CreateObject("Play", &canvasObject);
        auto& brt = buttonObject.AddComponent<RectTransform>();
        brt.anchorMin = brt.anchorMax = {0.5f, 0};
        brt.anchoredPosition = {0, 110};
        brt.sizeDelta = {320, 100};
        auto& image = buttonObject.AddComponent<Image>();
        image.color = {0.95f, 0.55f, 0.15f, 1};
        image.cornerRadius = 24;
        button = &buttonObject.AddComponent<Button>();
        button->targetGraphic = &image;
        auto& labelObject = s.CreateObject("Label", &buttonObject);
        auto& lrt = labelObject.AddComponent<RectTransform>();
        lrt.anchorMin = {0, 0};
        lrt.anchorMax = {1, 1};
        // With the anchors on opposite corners, `sizeDelta` is added to the parent's size: zero
        // fills the button, and the −30 used for the input text below leaves a margin.
        lrt.sizeDelta = {0, 0};
        auto& label = labelObject.AddComponent<Text>();
        label.text = "PLAY";
        label.fontSize = 44;
        label.bold = true;

        auto& fieldObject = s.CreateObject("Name", &canvasObject);
        auto& frt = fieldObject.AddComponent<RectTransform>();
        frt.anchorMin = frt.anchorMax = {0, 0};
        frt.anchoredPosition = {220, 60};
        frt.sizeDelta = {360, 70};
        fieldObject.AddComponent<Image>().color = {0.92f, 0.93f, 0.97f, 1};
        field = &fieldObject.AddComponent<InputField>();
        auto& typed = s.CreateObject("Text", &fieldObject);
        auto& typedRt = typed.AddComponent<RectTransform>();
        typedRt.anchorMin = {0, 0};
        typedRt.anchorMax = {1, 1};
        typedRt.sizeDelta = {-30, 0};
        field->textComponent = &typed.AddComponent<Text>();
        field->textComponent->alignment = Text::Align::Left;
        field->textComponent->color = {0.1f, 0.1f, 0.15f, 1};
    }

    // Reading has to follow the step, since the step is what draws the frame. Each call also
    // advances the app by one frame.
    ScreenPixels Frame() {
        app.Step();
        return ReadScreen();
    }
    Rect ScreenRectOf(Component& c) { return c.GetComponent<RectTransform>()->ScreenRect(); }
    // Projects a world point to the screen and returns a square of edge 2 · half around it, in the
    // bottom-left pixels that Mean expects. Going through the camera keeps the samples on their
    // shapes if the view is changed.
    Rect Around(Vector3 world, float half) {
        Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x - half, p.y - half, 2 * half, 2 * half};
    }

    App app;
    std::unique_ptr<Window> window;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
    PostProcessLayer* layer = nullptr;
    PostProcessVolume* volume = nullptr;
    Light* sun = nullptr;
    MeshRenderer* ball = nullptr;
    Text* title = nullptr;
    Button* button = nullptr;
    InputField* field = nullptr;
};

TEST_F(RenderTest, DrawsASceneWithManyColoursAndTheCanvas) {
    ScreenPixels p = Frame();
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    std::set<int> colours;
    // Each channel is cut to its top four bits and packed into a 12-bit key, so 0x80 and 0x8F
    // count as one colour. Slight noise can't raise the count, and more than 60 keys take real
    // shading and several materials.
    for (size_t i = 0; i < p.rgba.size(); i += 4)
        colours.insert((p.rgba[i] >> 4) << 8 | (p.rgba[i + 1] >> 4) << 4 | (p.rgba[i + 2] >> 4));
    EXPECT_GT(colours.size(), 60u);
    // The blue ball is bluer than the red crate and the other way round.
    Region ballRegion = Mean(p, Around({0, 0.6f, 0.5f}, 6));
    Region crateRegion = Mean(p, Around({-2.2f, 0.5f, 0}, 6));
    EXPECT_GT(ballRegion.b, ballRegion.r + 30);
    EXPECT_GT(crateRegion.r, crateRegion.b + 30);
    // One call of Frame must draw exactly once.
    EXPECT_EQ(renderer->framesDrawn(), 1);
    SaveScreenshot("render-test-scene.png");
}

TEST_F(RenderTest, TextIsDrawnWhereItsRectangleIs) {
    ScreenPixels with = Frame();
    std::string kept = title->text;
    title->text = "";
    ScreenPixels without = Frame();
    Rect r = ScreenRectOf(*title);
    // The difference is taken without its sign, because the text may be lighter or darker than
    // what lies behind it.
    EXPECT_GT(std::abs(Mean(with, r).Luma() - Mean(without, r).Luma()), 12);
    // Outside the title's rectangle nothing changed.
    EXPECT_LT(std::abs(Mean(with, {0, 0, 200, 100}).Luma() - Mean(without, {0, 0, 200, 100}).Luma()), 0.5);
}

TEST_F(RenderTest, UnchangedTextIsRasterisedOnce) {
    Frame();
    // The first frame has to rasterise every text, so the count is taken after it. From then on
    // only a changed string may raise it, and by one, as the other texts keep their images.
    long first = renderer->textsRasterised();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(renderer->textsRasterised(), first);
    title->text = "VORNHELM!";
    Frame();
    EXPECT_EQ(renderer->textsRasterised(), first + 1);
}

TEST_F(RenderTest, PressedAndDisabledButtonsLookDifferent) {
    Rect r = ScreenRectOf(*button);
    Rect inner{r.x + 20, r.y + 8, 30, r.height - 16};  // the button's face left of its label
    Region normal = Mean(Frame(), inner);
    button->pressed = true;
    Region pressed = Mean(Frame(), inner);
    // The pressed state is cleared before the button is disabled, so that each look is measured by
    // itself.
    button->pressed = false;
    button->interactable = false;
    Region disabled = Mean(Frame(), inner);
    EXPECT_LT(pressed.Luma(), normal.Luma() - 15);
    // Disabled is judged by colour distance, not brightness, so a washed-out orange counts even if
    // it is about as bright as before.
    EXPECT_GT(disabled.DistanceTo(normal), 40);
}

TEST_F(RenderTest, AFocusedInputFieldShowsItsCaret) {
    field->SetText("Ada");
    Rect r = ScreenRectOf(*field);
    Frame();
    ScreenPixels unfocused = Frame();
    // Focus is the only thing changed between the two frames that are compared.
    field->focused = true;
    ScreenPixels focused = Frame();
    // The caret covers few of the field's pixels, so the mean drops only a little and the
    // threshold is a fraction of one level.
    EXPECT_LT(Mean(focused, r).Luma(), Mean(unfocused, r).Luma() - 0.3);
    // Nothing outside the field changed.
    EXPECT_LT(std::abs(Mean(focused, {0, r.y + r.height, kWidth, kHeight}).Luma() -
                       Mean(unfocused, {0, r.y + r.height, kWidth, kHeight}).Luma()),
              0.01);
}

struct EffectCase {
    // The name is used three times: in the test's name, in failure messages and in the
    // screenshot's file name. GoogleTest requires it to be unique and made of letters, digits and
    // underscores.
    const char* name;
    std::function<void(PostProcessVolume&)> switchOn;
};

// GoogleTest finds this overload through the argument's namespace. Without it, failures would show
// the struct as raw bytes.
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }

// Adding the parameter interface to the fixture gives every effect a fresh window and scene.
class EffectTest : public RenderTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(EffectTest, SwitchingTheEffectOnChangesTheImage) {
    ScreenPixels off = Frame();
    GetParam().switchOn(*volume);
    ScreenPixels on = Frame();
    EXPECT_GT(Difference(off, on), 0.4) << GetParam().name;
    SaveScreenshot(std::string("render-test-") + GetParam().name + ".png");
    // Without the camera's layer the effect does nothing.
    layer->SetEnabled(false);
    // The effect is still active in the volume here, so a return to the first image shows that the
    // camera's layer decides whether it is applied.
    EXPECT_LT(Difference(off, Frame()), 0.05) << GetParam().name;
}

// The last argument names each run after its effect, so a filter can pick
// `Effects/EffectTest.SwitchingTheEffectOnChangesTheImage/bloom`. By default the runs would only
// be numbered.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectTest,
    ::testing::Values(EffectCase{"bloom", [](PostProcessVolume& v) { v.bloom.active = true; }},
                      EffectCase{"depthOfField", [](PostProcessVolume& v) { v.depthOfField.active = true; }},
                      EffectCase{"vignette", [](PostProcessVolume& v) { v.vignette.active = true; }},
                      EffectCase{"ambientOcclusion", [](PostProcessVolume& v) { v.ambientOcclusion.active = true; }}),
    [](const ::testing::TestParamInfo<EffectCase>& info) { return std::string(info.param.name); });

TEST_F(RenderTest, VignetteDarkensTheCorners) {
    ScreenPixels off = Frame();
    volume->vignette.active = true;
    volume->vignette.intensity = 0.6f;
    ScreenPixels on = Frame();
    // Because y counts from the bottom, this is the top left corner of the window.
    Rect corner{0, kHeight - 40, 40, 40};
    EXPECT_LT(Mean(on, corner).Luma(), Mean(off, corner).Luma() - 10);
}

TEST_F(RenderTest, BloomBrightensAroundAnEmissiveObject) {
    // The square is 60 pixels wide, to take in the glow around the lamp as well as the lamp.
    // Nothing moves between the frames, so it can be worked out once.
    Rect around = Around({0, 0.4f, -2.5f}, 30);
    double off = Mean(Frame(), around).Luma();
    volume->bloom.active = true;
    EXPECT_GT(Mean(Frame(), around).Luma(), off + 3);
}

// A spot light lights the objects on the layers of its culling mask and no others.
TEST_F(RenderTest, SpotLightLightsOnlyTheLayersInItsMask) {
    // With the sun out and the background almost black, the brightness of a shape depends mainly
    // on the spot light.
    sun->intensity = 0;
    camera->backgroundColor = {0.02f, 0.02f, 0.03f};
    Scene& s = *app.activeScene();
    auto& spotObject = s.CreateObject("Spot");
    spotObject.transform().SetPosition({0, 4, -6});
    spotObject.transform().LookAt({0, 0.5f, 0});
    auto& spot = spotObject.AddComponent<Light>();
    spot.type = Light::Type::Spot;
    spot.range = 20;
    // Crate and pill are about 7 units from the light and 18 degrees off its axis, well inside its
    // range and cone, so only the mask can leave them dark.
    spot.spotAngle = 70;
    spot.intensity = 3;
    s.Find("Crate")->layer = 8;
    s.Find("Pill")->layer = 9;
    // Draws one frame with the given mask and returns the luma of the crate first, then the pill.
    // A mask has bit n set for layer n, so `1 << 8` lights the crate alone.
    auto brightness = [&](int mask) {
        spot.cullingMask = mask;
        ScreenPixels p = Frame();
        return std::pair{Mean(p, Around({-2.2f, 0.5f, 0}, 5)).Luma(), Mean(p, Around({2.2f, 1, 0}, 5)).Luma()};
    };
    auto [crateAlone, pillLeftOut] = brightness(1 << 8);
    auto [crateLeftOut, pillAlone] = brightness(1 << 9);
    // Each shape is compared with itself under another mask, since the red crate and the yellow
    // pill differ in brightness under the same light.
    EXPECT_GT(crateAlone, crateLeftOut + 20);
    EXPECT_GT(pillAlone, pillLeftOut + 20);
    auto [crateBoth, pillBoth] = brightness((1 << 8) | (1 << 9));
    EXPECT_GT(crateBoth, crateLeftOut + 20);
    EXPECT_GT(pillBoth, pillLeftOut + 20);
    SaveScreenshot("render-test-spot.png");
}

TEST_F(RenderTest, EveryQualityLevelDrawsTheScene) {
    for (int level = 0; level < 6; ++level) {
        app.quality.SetQualityLevel(level);
        // All four effects run together at each level. They may shift the colours, so the margin
        // for the ball is 20 here, against 30 in the plain scene.
        volume->bloom.active = volume->depthOfField.active = volume->vignette.active =
            volume->ambientOcclusion.active = true;
        ScreenPixels p = Frame();
        Region ballRegion = Mean(p, Around({0, 0.6f, 0.5f}, 5));
        EXPECT_GT(ballRegion.b, ballRegion.r + 20) << "level " << level;
    }
}

TEST_F(RenderTest, ScreenshotsArePngFilesOfTheWindow) {
    Frame();
    std::string path = (std::filesystem::temp_directory_path() / "vornhelm-render-test.png").string();
    // A file left by an earlier run would make the checks below pass without anything being
    // written.
    std::filesystem::remove(path);
    ASSERT_TRUE(SaveScreenshot(path));
    EXPECT_GT(std::filesystem::file_size(path), 1000u);
    std::string error;
    // The folder doesn't exist, so the call must return false and give a reason instead of failing
    // silently.
    EXPECT_FALSE(SaveScreenshot("/nonexistent-folder/x.png", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);

    // Asked for during a frame (as a script does), it is taken once that frame is drawn.
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path);
    // The request alone writes nothing yet; the file may only appear with the next frame.
    EXPECT_FALSE(std::filesystem::exists(path));
    Frame();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(app.log.Contains("screenshot " + path));
}

}  // namespace
