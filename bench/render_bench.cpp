// Frames per second of heavy scenes drawn at 1280×720 in a window (SDL's offscreen driver
// unless SDL_VIDEODRIVER names another) against the same scenes stepped headless, in one run,
// printed as ratios; then the peak memory of the process. The scenes: a stress scene of many
// meshes and lights, and a scene of the game (the road race, its heaviest, by default).
//   render_bench [frames] [quality level] [game scene]
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"

namespace {

using namespace vh;
using Clock = std::chrono::steady_clock;

// Turns its object a little every frame, so that every frame has work and a new picture.
class Spinner : public Component {
public:
    float speed = 40;
    void Update() override { transform().Rotate({0, speed * app().time.deltaTime, 0}); }
};

// 40 × 40 objects of the five shapes, twelve spot lights, the sun, every effect, and a canvas of
// 40 texts and panels.
void BuildHeavyScene(Scene& s) {
    auto& cam = s.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.AddComponent<Camera>();
    cam.AddComponent<PostProcessLayer>();
    cam.transform().SetPosition({0, 14, -30});
    cam.transform().LookAt({0, 0, 5});
    s.CreateObject("Volume").AddComponent<PostProcessVolume>();
    s.CreateObject("Sun").AddComponent<Light>().transform().SetEulerAngles({50, 30, 0});

    const PrimitiveShape shapes[] = {PrimitiveShape::Box, PrimitiveShape::Sphere, PrimitiveShape::Cylinder,
                                     PrimitiveShape::Capsule, PrimitiveShape::Quad};
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            auto& o = s.CreateObject("piece");
            o.transform().SetPosition({(i - 20) * 1.5f, 0.5f, (j - 10) * 1.5f});
            o.layer = (i + j) % 4;
            auto& r = o.AddComponent<MeshRenderer>();
            r.shape = shapes[(i * 40 + j) % 5];
            r.material.color = {0.3f + 0.7f * i / 40.0f, 0.5f, 0.3f + 0.7f * j / 40.0f};
            if ((i * 7 + j) % 23 == 0) r.material.emission = {1, 0.5f, 0.2f};
            o.AddComponent<Spinner>().speed = 20.0f + static_cast<float>((i + j) % 7) * 10.0f;
        }
    for (int k = 0; k < 12; ++k) {
        auto& o = s.CreateObject("spot");
        o.transform().SetPosition({(k - 6) * 5.0f, 6, static_cast<float>((k % 3) * 10)});
        o.transform().LookAt({(k - 6) * 5.0f, 0, static_cast<float>((k % 3) * 10) + 2});
        auto& l = o.AddComponent<Light>();
        l.type = Light::Type::Spot;
        l.range = 14;
        l.spotAngle = 60;
        l.intensity = 2;
        l.cullingMask = 1 << (k % 4);
    }

    auto& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    for (int k = 0; k < 20; ++k) {
        auto& panel = s.CreateObject("panel", &canvas);
        auto& rt = panel.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.1f + 0.2f * (k % 5), 0.15f + 0.22f * static_cast<float>(k / 5)};
        rt.sizeDelta = {220, 70};
        auto& image = panel.AddComponent<Image>();
        image.color = {0.1f, 0.1f, 0.15f, 0.6f};
        image.cornerRadius = 16;
        auto& label = s.CreateObject("label", &panel);
        auto& lrt = label.AddComponent<RectTransform>();
        lrt.anchorMin = {0, 0};
        lrt.anchorMax = {1, 1};
        lrt.sizeDelta = {0, 0};
        label.AddComponent<Text>().text = "SCORE " + std::to_string(k * 37);
    }
}

double FramesPerSecond(App& app, Window* window, int frames) {
    app.StepFrames(5);  // warm up: first frames build meshes, shaders and text textures
    if (window) window->Present();
    Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) {
        app.Step();
        if (window) window->Present();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return frames / seconds;
}

long PeakMemoryKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Prepares an App to run `scene`: the stress scene, or a scene of the game with the engine and
// every template, as the game itself runs it.
bool Prepare(App& app, const std::string& scene, int level) {
    app.quality.SetQualityLevel(level);
    if (scene == "Stress") {
        app.RegisterScene("Stress", BuildHeavyScene);
    } else {
        std::string error;
        auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
        if (!settings) {
            std::fprintf(stderr, "render_bench: %s\n", error.c_str());
            return false;
        }
        app.SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(app);
        RegisterContent(app);
        // The quality the game applies from the profile at the scene's start.
        app.store().SetString("FirstQualityGraphic", "OK");
        app.store().SetInt("QualityGraphic", level);
        if (app.SceneIndex(scene) < 0) {
            std::fprintf(stderr, "render_bench: no scene named %s\n", scene.c_str());
            return false;
        }
    }
    app.LoadScene(scene);
    return true;
}

// Runs `scene` headless and then in the window; prints both rates and their ratio.
bool Compare(Window& window, const std::string& scene, int frames, int level) {
    App headless;
    if (!Prepare(headless, scene, level)) return false;
    double headlessFps = FramesPerSecond(headless, nullptr, frames);

    App windowed;
    windowed.screenWidth = window.drawableWidth();
    windowed.screenHeight = window.drawableHeight();
    if (!Prepare(windowed, scene, level)) return false;
    auto renderer = std::make_unique<Renderer>();
    Renderer* drawing = renderer.get();
    windowed.Install(std::move(renderer));
    double windowedFps = FramesPerSecond(windowed, &window, frames);
    drawing->Shutdown();

    std::printf("%s, quality level %d (%s), %d frames\n", scene.c_str(), windowed.quality.level,
                windowed.quality.LevelName().c_str(), frames);
    std::printf("  headless:            %9.1f frames/s\n", headlessFps);
    std::printf("  windowed %dx%d:    %9.1f frames/s\n", windowed.screenWidth, windowed.screenHeight, windowedFps);
    std::printf("  windowed / headless: %9.4f\n", windowedFps / headlessFps);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 120;
    int level = argc > 2 ? std::atoi(argv[2]) : 3;
    std::string gameScene = argc > 3 ? argv[3] : "Gameplay2";
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    long before = PeakMemoryKiB();
    WindowOptions options;
    options.vsync = false;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(options, &error);
    if (!window) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("stress scene: 1600 meshes, 13 lights, 40 canvas graphics\n");
    bool ok = Compare(*window, "Stress", frames, level) && Compare(*window, gameScene, frames, level);
    std::printf("peak memory: %.1f MiB before the window, %.1f MiB after both windowed runs\n", before / 1024.0,
                PeakMemoryKiB() / 1024.0);
    return ok ? 0 : 1;
}
