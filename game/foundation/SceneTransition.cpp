/*
 * Each routine works one step a frame. The two fades derive the black image's alpha from the time
 * since their start instead of adding up steps, so a slow frame does not lengthen them, and they
 * use the image's own alpha as the loop condition.
 */
#include "game/foundation/SceneTransition.h"

#include "engine/core/App.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {
void Tint(Image& image, float alpha) { image.color = Color::Black(alpha); }
float Progress(const App& app, double start, float time) {
    double elapsed = app.time.unscaledTime - start;
    // A time of zero or less counts as finished, which also avoids the division.
    return time > 0 ? static_cast<float>(elapsed / time) : 1.0f;
}
}  // namespace

Routine FadeIn(Image* image, float time) {
    App& app = image->app();
    double start = app.time.unscaledTime;
    image->gameObject().SetActive(true);
    Tint(*image, 1);
    co_await NextFrame{};
    while (image->color.a > 0) {
        Tint(*image, Mathf::Lerp(1, 0, Progress(app, start, time)));
        co_await NextFrame{};
    }
    image->gameObject().SetActive(false);
}

Routine FadeOutAndLoad(Image* image, float time, std::string nameScene) {
    App& app = image->app();
    double start = app.time.unscaledTime;
    image->gameObject().SetActive(true);
    Tint(*image, 0);
    co_await NextFrame{};
    // Ends only at an alpha of exactly 1, so it relies on Lerp stopping at its end value when a
    // late frame takes the progress past 1.
    while (image->color.a != 1) {
        Tint(*image, Mathf::Lerp(0, 1, Progress(app, start, time)));
        co_await NextFrame{};
    }
    app.LoadScene(nameScene);
}

Routine RestoreTimeScale(App& app) {
    Time& time = app.time;
    // The scale is tested again a frame later, so a value written in between is overwritten too.
    while (time.timeScale != 1) {
        time.timeScale = 1;
        co_await NextFrame{};
    }
}

}  // namespace vh
