// How each game type shows its gun to a player who taps at a steady rhythm: the gun stays in the
// view and above the bottom banner for the whole run, and where it is drawn it is large enough to
// see. The drawn size is measured from the image: the same frame is drawn twice in a real window
// (SDL's offscreen driver, Mesa's software OpenGL), with and without the gun, and the pixels that
// differ are the gun's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "tests/engine/render/OffscreenWindow.h"

namespace vh {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
// The bottom banner's height at this size: the play area lies above it.
constexpr float kBanner = 108;
constexpr float kSmallestGun = 60;  // pixels, the larger side of the drawn gun

struct Rhythm {
    GameType typeGame;
    float period;  // seconds between two taps
};

void PrintTo(const Rhythm& r, std::ostream* out) { *out << DisplayName(r.typeGame) << ", a tap every " << r.period << " s"; }

std::string Name(const testing::TestParamInfo<Rhythm>& info) {
    std::string name(DisplayName(info.param.typeGame));
    std::erase(name, ' ');
    return name + "Every" + std::to_string(static_cast<int>(info.param.period * 1000)) + "ms";
}

// An App of the game at 1280×720 in level 1 of a game type, as a player who has been through the
// menu starts it.
void StartLevelOne(App& app, GameType typeGame) {
    std::string error;
    auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
    ASSERT_TRUE(settings) << error;
    app.screenWidth = kWidth;
    app.screenHeight = kHeight;
    app.SetService(std::make_shared<BuildSettings>(*settings));
    InstallEngine(app);
    RegisterContent(app);
    app.store().SetInt(Keys::TypeGame, ToInt(typeGame));
    app.store().SetString(Keys::OfflineMode, Keys::Level);
    app.LoadScene(OfflineScene(typeGame));
}

Player* Gun(App& app) {
    app.MakeCurrent();
    Ref<GameManager>& gm = GameManager::Instance();
    return gm && gm->mainPlayer.IsSet() ? &*gm->mainPlayer : nullptr;
}

// A player's steady taps: one at the middle of the screen every `period` seconds of play.
class SteadyTapper {
public:
    explicit SteadyTapper(float period) : period(period) {}
    void Frame(App& app) {
        if (app.time.time - last < period) return;
        app.input.PressPointer({kWidth / 2.0f, kHeight / 2.0f});
        app.input.ReleasePointer();
        last = app.time.time;
    }

private:
    float period;
    double last = -1e9;
};

class SteadyTapping : public testing::TestWithParam<Rhythm> {};

TEST_P(SteadyTapping, KeepsTheGunInViewAboveTheBannerForTheWholeRun) {
    const auto [typeGame, period] = GetParam();
    App app;
    StartLevelOne(app, typeGame);
    SteadyTapper tapper(period);
    // Its centre stays this far inside the edges, so that the gun is seen whole or nearly.
    const float margin = 30;
    float seconds = 0;
    bool ended = false;
    while (!ended && seconds < 40) {
        tapper.Frame(app);
        app.Step();
        seconds = static_cast<float>(app.time.time);
        Player* gun = Gun(app);
        ASSERT_TRUE(gun);
        ended = gun->statusPlayer == Player::StatusPlayer::End;
        Camera* camera = Camera::main();
        ASSERT_TRUE(camera);
        Vector3 at = camera->WorldToScreenPoint(gun->transform().position());
        ASSERT_GT(at.z, 0) << "behind the camera at " << seconds << " s";
        ASSERT_GE(at.x, margin) << "off the left at " << seconds << " s";
        ASSERT_LE(at.x, kWidth - margin) << "off the right at " << seconds << " s";
        ASSERT_GE(at.y, kBanner + margin) << "under the banner at " << seconds << " s";
        ASSERT_LE(at.y, kHeight - margin) << "off the top at " << seconds << " s";
    }
    // The racing types and the survival arena end in a fair time for such a player.
    if (typeGame != GameType::Shoot) {
        EXPECT_TRUE(ended) << "no end after " << seconds << " s";
        app.MakeCurrent();
        Ref<GameManager>& gm = GameManager::Instance();
        EXPECT_TRUE(gm && gm->isWin) << "lost after " << seconds << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(EachType, SteadyTapping,
                         testing::Values(Rhythm{GameType::Shoot, 0.5f}, Rhythm{GameType::Racing1, 0.45f},
                                         Rhythm{GameType::Racing1, 0.6f}, Rhythm{GameType::Survival, 0.35f},
                                         Rhythm{GameType::Survival, 0.6f}, Rhythm{GameType::Racing2, 0.45f},
                                         Rhythm{GameType::Racing2, 0.6f}),
                         Name);

// The box of the pixels that differ between two pictures of one size, top row first.
struct Box {
    int left = kWidth, top = kHeight, right = -1, bottom = -1;
    bool empty() const { return right < left; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Box Differing(const ScreenPixels& a, const ScreenPixels& b) {
    Box box;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            size_t i = (static_cast<size_t>(y) * a.width + x) * 4;
            int d = std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) +
                    std::abs(a.rgba[i + 2] - b.rgba[i + 2]);
            if (d < 24) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

// Steps a frame and draws its outcome twice, with and without the gun's meshes; the gun casts no
// shadow in either picture, so that only the gun itself differs.
Box DrawnGun(App& app, Renderer& renderer, Player& gun) {
    std::vector<MeshRenderer*> meshes;
    for (MeshRenderer* r : app.activeScene()->FindObjectsOfType<MeshRenderer>())
        for (Transform* t = &r->transform(); t; t = t->parent())
            if (t == &gun.transform()) meshes.push_back(r);
    for (MeshRenderer* r : meshes) r->castShadows = false;
    app.Step();
    // Drawn again after the whole frame, as the next frame starts from it.
    renderer.EndFrame(*app.activeScene());
    ScreenPixels with = ReadScreen();
    for (MeshRenderer* r : meshes) r->SetEnabled(false);
    renderer.EndFrame(*app.activeScene());
    ScreenPixels without = ReadScreen();
    for (MeshRenderer* r : meshes) {
        r->SetEnabled(true);
        r->castShadows = true;
    }
    if (with.width != kWidth || with.height != kHeight || without.width != kWidth) return {};
    return Differing(with, without);
}

class GunOnScreen : public testing::TestWithParam<GameType> {};

TEST_P(GunOnScreen, IsDrawnLargeEnoughInViewAndAboveTheBanner) {
    GameType typeGame = GetParam();
    App app;
    std::string error;
    std::unique_ptr<Window> window = test::OpenOffscreenWindow(app, kWidth, kHeight, &error);
    ASSERT_TRUE(window) << error;
    auto renderer = std::make_unique<Renderer>();
    Renderer& drawing = *renderer;
    app.Install(std::move(renderer));
    // The renderer lets its OpenGL objects go while the window's context still exists.
    struct Release {
        Renderer& renderer;
        ~Release() { renderer.Shutdown(); }
    } release{drawing};
    StartLevelOne(app, typeGame);
    app.Step();
    ASSERT_TRUE(Gun(app));

    // At the start, and after a second of steady tapping.
    SteadyTapper tapper(0.45f);
    for (int moment = 0; moment < 2; ++moment) {
        int frames = moment == 0 ? 10 : static_cast<int>(1.0f / app.options.frameTime);
        for (int i = 0; i < frames; ++i) {
            if (moment > 0) tapper.Frame(app);
            app.Step();
        }
        Box gun = DrawnGun(app, drawing, *Gun(app));
        SCOPED_TRACE(moment == 0 ? "at the start" : "after a second of tapping");
        ASSERT_FALSE(gun.empty()) << "the gun is not drawn";
        EXPECT_GE(std::max(gun.width(), gun.height()), kSmallestGun) << gun.width() << " x " << gun.height();
        EXPECT_GE(gun.left, 0);
        EXPECT_LT(gun.right, kWidth);
        EXPECT_GT(gun.top, 0) << "cut by the top of the view";
        EXPECT_LT(gun.bottom, kHeight - kBanner) << "under the banner";
    }
}

INSTANTIATE_TEST_SUITE_P(EachType, GunOnScreen, testing::ValuesIn(kGameTypes),
                         [](const testing::TestParamInfo<GameType>& info) {
                             std::string name(DisplayName(info.param));
                             std::erase(name, ' ');
                             return name;
                         });

}  // namespace
}  // namespace vh
