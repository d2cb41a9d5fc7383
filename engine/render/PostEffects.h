#pragma once
// The post-processing passes, cheap screen-space versions of the four effects of the scene's
// volume: ambient occlusion from the depth buffer, bloom from the glow attachment, depth of
// field from a blurred copy mixed in by distance from the focus, and a vignette; then the
// composite into the window at its full size. The effects are worked out at a quarter of the
// image's size; with none on, the image is only copied. Internal to the renderer.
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
    void Blur(gl::Target& source, gl::Target& scratch, float radius);
    void Downsample(GLuint texture, int sourceWidth, int sourceHeight, gl::Target& into);
    // The offset, in texture coordinates of the source, of the four taps that average a source
    // of `sourceSize` texels into `destinationSize`.
    static float Spread(int sourceSize, int destinationSize);
    // The composite with exactly the effects that are on, made the first time it is needed.
    gl::Program& Composite(bool useOcclusion, bool bloom, int bloomLevels, bool depthOfField, bool vignette);

    gl::Program occlusion, bright, downsample, blur;
    std::map<int, gl::Program> composites;
    gl::Target occlusionTarget, occlusionScratch;
    gl::Target bloomLevels[3], bloomScratch[3];
    gl::Target blurred, blurredScratch;
    GLuint emptyVao = 0;
};

}  // namespace vh
