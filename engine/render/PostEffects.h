#pragma once
// The post-processing passes, cheap screen-space versions of the four effects of the scene's
// volume: ambient occlusion from the depth buffer, bloom from the glow attachment, depth of
// field from a blurred copy mixed in by distance from the focus, and a vignette; then the
// composite into the window at its full size. The effects are worked out at a quarter of the
// image's size in two passes; with none on, the image is only copied. Internal to the renderer.
#include <map>

#include "engine/render/Gl.h"
#include "engine/render/Matrix.h"
#include "engine/render/RenderQuality.h"

namespace vh {

// Which effects are on for this frame, with their values (all off: a plain copy).
struct EffectSettings {
    bool bloom = false, depthOfField = false, vignette = false, ambientOcclusion = false;
    float bloomIntensity = 1.0f, bloomThreshold = 1.0f;
    float focusDistance = 6.0f, aperture = 5.6f;
    float vignetteIntensity = 0.35f;
    float occlusionIntensity = 0.8f;
};

class PostEffects {
public:
    PostEffects();
    // Reads `scene` (colour, glow and depth) and writes the finished image to the framebuffer
    // `output` over a viewport of width × height.
    void Apply(const gl::Target& scene, const Mat4& projection, float nearPlane, float farPlane,
               const EffectSettings& effects, const RenderQuality& quality, GLuint output, int width, int height);

private:
    // The three passes with one set of effects compiled in.
    struct Passes {
        gl::Program gather, blur, composite;
    };
    // Made the first time a set of effects is drawn.
    Passes& PassesFor(bool occlusion, bool bloom, bool depthOfField, bool vignette);

    std::map<int, Passes> passes;
    gl::Target gathered, blurred;  // a quarter of the image's size: the image, and the glow with the occlusion
    GLuint emptyVao = 0;
};

}  // namespace vh
