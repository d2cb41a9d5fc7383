/*
 * Draws a frame in a fixed order: the scene into an offscreen image, that image through the
 * effects into the window, then the canvas on top. The quality level shrinks only the offscreen
 * image. The drawing state lives in Parts, and its absence after Shutdown is what turns later
 * frames into no-ops.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/render/CanvasDraw.h"
#include "engine/render/PostEffects.h"
#include "engine/render/PostProcess.h"
#include "engine/render/SceneDraw.h"
#include "engine/render/Screenshot.h"

namespace vh {

// Creating this already calls OpenGL, as PostEffects makes a vertex array in its constructor.
struct Renderer::Parts {
    SceneDraw scene;
    PostEffects effects;
    CanvasDraw canvas;
    gl::Target image;  // the 3D image: colour, glow, depth
};

namespace {

// The camera that draws: the main camera, else the first active camera of the scene.
Camera* DrawingCamera(Scene& scene) {
    if (Camera* c = Camera::main()) return c;
    return scene.FindObjectOfType<Camera>();
}

// The effects switched on for a camera: its layer and the scene's volume must both be enabled.
EffectSettings EffectsFor(Scene& scene, const Camera& camera) {
    EffectSettings fx;
    auto* layer = camera.gameObject().GetComponent<PostProcessLayer>();
    auto* volume = scene.FindObjectOfType<PostProcessVolume>();
    // The defaults have every effect off, which makes Apply just copy the image.
    if (!layer || !layer->isActiveAndEnabled() || !volume) return fx;
    fx.bloom = volume->bloom.active;
    fx.bloomIntensity = volume->bloom.intensity;
    fx.bloomThreshold = volume->bloom.threshold;
    fx.depthOfField = volume->depthOfField.active;
    fx.focusDistance = volume->depthOfField.focusDistance;
    fx.aperture = volume->depthOfField.aperture;
    fx.vignette = volume->vignette.active;
    fx.vignetteIntensity = volume->vignette.intensity;
    fx.ambientOcclusion = volume->ambientOcclusion.active;
    fx.occlusionIntensity = volume->ambientOcclusion.intensity;
    return fx;
}

}  // namespace

Renderer::Renderer() : parts(std::make_unique<Parts>()) {}
// Defined here because unique_ptr needs the complete Parts to delete it.
Renderer::~Renderer() = default;

void Renderer::Shutdown() { parts.reset(); }

// Only the latest path is kept until a frame is drawn; an empty one requests nothing.
void Renderer::RequestScreenshot(std::string path) { pendingScreenshot = std::move(path); }

long Renderer::textsRasterised() const { return parts ? parts->canvas.texts().rasterised : 0; }

void Renderer::EndFrame(Scene& scene) {
    if (!parts) return;
    App& app = scene.app();
    // At least 1 each way, so a window of size zero still gives valid targets and ratios.
    int width = std::max(app.screenWidth, 1), height = std::max(app.screenHeight, 1);
    RenderQuality quality = RenderQuality::ForLevel(app.quality.level);

    if (Camera* camera = DrawingCamera(scene)) {
        // At level 1 a 1280 × 720 window gives an image of 896 × 504.
        int w = std::max(1, static_cast<int>(std::lround(width * quality.resolutionScale)));
        int h = std::max(1, static_cast<int>(std::lround(height * quality.resolutionScale)));
        EffectSettings fx = EffectsFor(scene, *camera);
        // The glow attachment is written only while the bloom reads it.
        parts->image.Ensure(w, h, fx.bloom ? 2 : 1, true);
        FrameView view = FrameView::Of(*camera, width, height);
        parts->scene.Draw(scene, view, quality, parts->image);
        // Framebuffer 0 is the window, so this step also scales the image up to full size.
        parts->effects.Apply(parts->image, view.projection, view.nearPlane, view.farPlane, fx, quality, 0, width,
                             height);
    } else {
        // Without a camera the window is cleared, or the canvas would be drawn over undefined or
        // old pixels.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    parts->canvas.Draw(scene, width, height);
    // Frames without a camera count too; those after Shutdown do not.
    ++drawn;

    // Read after the canvas so that the picture includes it; clearing the path makes one request
    // save one frame.
    if (!pendingScreenshot.empty()) {
        SaveScreenshot(pendingScreenshot, app.log);
        pendingScreenshot.clear();
    }
}

}  // namespace vh
