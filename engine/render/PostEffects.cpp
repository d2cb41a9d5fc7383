#include "engine/render/PostEffects.h"

#include <algorithm>
#include <string>

namespace vh {

namespace {

// Scalable ambient occlusion over the depth buffer: samples on a rotated spiral around each
// pixel count as occluders when they lie above its surface, weighted by closeness.
const char* const kOcclusionFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D depthTexture;
uniform vec2 tanHalfFov;     // tangents of half the horizontal and vertical field of view
uniform float nearPlane;
uniform float farPlane;
uniform vec2 texel;          // of the depth texture
uniform float radius;        // world units
uniform float projectionScale;  // pixels per world unit at distance 1
uniform int samples;

vec3 viewPosition(vec2 at) {
    // Depth is read at texel centres; the position must be that of the same texel.
    at = (floor(at / texel) + 0.5) * texel;
    float z = texture(depthTexture, at).r * 2.0 - 1.0;
    float distance = 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
    return vec3((at * 2.0 - 1.0) * tanHalfFov * distance, -distance);
}

void main() {
    float depth = texture(depthTexture, uv).r;
    if (depth >= 1.0) { outColor = vec4(1.0); return; }
    vec3 p = viewPosition(uv);
    vec3 px = viewPosition(uv + vec2(texel.x, 0.0)) - p;
    vec3 py = viewPosition(uv + vec2(0.0, texel.y)) - p;
    vec3 n = normalize(cross(px, py));
    float screenRadius = radius * projectionScale / max(-p.z, 0.1);
    float angle = fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    float sum = 0.0;
    for (int i = 0; i < samples; ++i) {
        float t = (float(i) + 0.5) / float(samples);
        float a = angle + t * 6.2831853 * 2.618;
        vec2 offset = vec2(cos(a), sin(a)) * screenRadius * t * texel;
        vec3 q = viewPosition(uv + offset);
        vec3 v = q - p;
        float vv = dot(v, v);
        sum += max(dot(v, n) - (0.003 * -p.z + 0.01), 0.0) / (vv + 0.01) * step(vv, radius * radius * 4.0);
    }
    float ao = max(0.0, 1.0 - 2.0 * sum / float(samples));
    outColor = vec4(vec3(ao), 1.0);
}
)";

// The glow and the pixels brighter than the threshold, averaged over the source texels that one
// destination texel covers (four bilinear taps `spread` apart).
const char* const kBrightFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D colorTexture;
uniform sampler2D glowTexture;
uniform float threshold;
uniform vec2 spread;
vec3 bright(vec2 at) {
    vec3 c = texture(colorTexture, at).rgb;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float over = max(luma - threshold * 0.85, 0.0) / max(1.0 - threshold * 0.85, 0.05);
    return texture(glowTexture, at).rgb + c * over;
}
void main() {
    vec3 c = bright(uv + spread * vec2(-1.0, -1.0)) + bright(uv + spread * vec2(1.0, -1.0)) +
             bright(uv + spread * vec2(-1.0, 1.0)) + bright(uv + spread * vec2(1.0, 1.0));
    outColor = vec4(c * 0.25, 1.0);
}
)";

const char* const kDownsampleFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D source;
uniform vec2 spread;  // from the destination texel's centre to each of the four bilinear taps
void main() {
    vec3 c = texture(source, uv + spread * vec2(-1.0, -1.0)).rgb + texture(source, uv + spread * vec2(1.0, -1.0)).rgb +
             texture(source, uv + spread * vec2(-1.0, 1.0)).rgb + texture(source, uv + spread * vec2(1.0, 1.0)).rgb;
    outColor = vec4(c * 0.25, 1.0);
}
)";

const char* const kBlurFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D source;
uniform vec2 step;  // texel offset between taps, along the blur's direction
void main() {
    // Nine taps of a Gaussian, folded into five bilinear reads.
    vec3 c = texture(source, uv).rgb * 0.2270270;
    c += (texture(source, uv + step * 1.3846154).rgb + texture(source, uv - step * 1.3846154).rgb) * 0.3162162;
    c += (texture(source, uv + step * 3.2307692).rgb + texture(source, uv - step * 3.2307692).rgb) * 0.0702703;
    outColor = vec4(c, 1.0);
}
)";

// The effects that are on are compiled in (USE_OCCLUSION, USE_BLOOM with BLOOM_LEVELS,
// USE_DEPTH_OF_FIELD, USE_VIGNETTE): an effect that is off costs nothing.
const char* const kCompositeFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D colorTexture;
uniform sampler2D depthTexture;
uniform sampler2D occlusionTexture;
uniform sampler2D bloom;
uniform sampler2D blurredTexture;
uniform float occlusionIntensity;
uniform float bloomIntensity;
uniform float focusDistance;
uniform float aperture;
uniform float vignetteIntensity;
uniform float nearPlane;
uniform float farPlane;
uniform float aspect;

float linearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
}

void main() {
    vec3 c = texture(colorTexture, uv).rgb;
#ifdef USE_OCCLUSION
    c *= mix(1.0, texture(occlusionTexture, uv).r, occlusionIntensity);
#endif
#ifdef USE_DEPTH_OF_FIELD
    float d = linearDepth(texture(depthTexture, uv).r);
    float blurAmount = clamp(abs(1.0 / focusDistance - 1.0 / d) * focusDistance * 5.0 / aperture, 0.0, 1.0);
    c = mix(c, texture(blurredTexture, uv).rgb, blurAmount);
#endif
#ifdef USE_BLOOM
    // The levels of the glow, already added together.
    c += texture(bloom, uv).rgb * bloomIntensity * (1.6 / float(BLOOM_LEVELS));
#endif
#ifdef USE_VIGNETTE
    vec2 p = (uv - 0.5) * vec2(aspect, 1.0) / (0.5 * sqrt(aspect * aspect + 1.0));
    c *= 1.0 - vignetteIntensity * smoothstep(0.35, 1.05, length(p));
#endif
    outColor = vec4(c, 1.0);
}
)";

}  // namespace

PostEffects::PostEffects()
    : occlusion("occlusion", gl::kFullScreenVertex, kOcclusionFragment),
      bright("bright", gl::kFullScreenVertex, kBrightFragment),
      downsample("downsample", gl::kFullScreenVertex, kDownsampleFragment),
      blur("blur", gl::kFullScreenVertex, kBlurFragment) {
    glGenVertexArrays(1, &emptyVao);
}

gl::Program& PostEffects::Composite(bool useOcclusion, bool bloom, int bloomLevels, bool depthOfField, bool vignette) {
    int key = (useOcclusion ? 1 : 0) | (bloom ? 2 : 0) | (depthOfField ? 4 : 0) | (vignette ? 8 : 0) | bloomLevels << 4;
    auto it = composites.find(key);
    if (it != composites.end()) return it->second;
    std::string defines;
    if (useOcclusion) defines += "#define USE_OCCLUSION 1\n";
    if (bloom) defines += "#define USE_BLOOM 1\n#define BLOOM_LEVELS " + std::to_string(bloomLevels) + "\n";
    if (depthOfField) defines += "#define USE_DEPTH_OF_FIELD 1\n";
    if (vignette) defines += "#define USE_VIGNETTE 1\n";
    return composites.emplace(key, gl::Program("composite", gl::kFullScreenVertex, kCompositeFragment, defines))
        .first->second;
}

void PostEffects::Downsample(GLuint texture, int sourceWidth, int sourceHeight, gl::Target& into) {
    into.Bind();
    downsample.Use();
    gl::BindTexture(downsample, "source", 0, texture);
    // Each tap's bilinear read averages two by two source texels, so four taps a quarter of a
    // destination texel from its centre cover exactly the source texels under it.
    glUniform2f(downsample.Uniform("spread"), Spread(sourceWidth, into.width), Spread(sourceHeight, into.height));
    gl::DrawFullScreen();
}

float PostEffects::Spread(int sourceSize, int destinationSize) {
    float ratio = static_cast<float>(sourceSize) / static_cast<float>(std::max(destinationSize, 1));
    return std::max(ratio * 0.25f, 0.5f) / static_cast<float>(sourceSize);
}

void PostEffects::Blur(gl::Target& source, gl::Target& scratch, float radius) {
    scratch.Ensure(source.width, source.height, 1, false);
    blur.Use();
    scratch.Bind();
    gl::BindTexture(blur, "source", 0, source.color[0]);
    glUniform2f(blur.Uniform("step"), radius / static_cast<float>(source.width), 0);
    gl::DrawFullScreen();
    source.Bind();
    gl::BindTexture(blur, "source", 0, scratch.color[0]);
    glUniform2f(blur.Uniform("step"), 0, radius / static_cast<float>(source.height));
    gl::DrawFullScreen();
}

void PostEffects::Apply(const gl::Target& scene, const Mat4& projection, float nearPlane, float farPlane,
                        const EffectSettings& fx, const RenderQuality& quality, GLuint output, int width,
                        int height) {
    int w = scene.width, h = scene.height;
    bool useOcclusion = fx.ambientOcclusion && quality.occlusionSamples > 0;
    if (!useOcclusion && !fx.bloom && !fx.depthOfField && !fx.vignette) {
        // Nothing to add: the image is copied (and scaled) into the output as it is.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, output);
        glBlitFramebuffer(0, 0, w, h, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          w == width && h == height ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, output);
        return;
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    // The effects are soft: they are worked out at a quarter of the image's size on each side.
    int qw = std::max(1, w / 4), qh = std::max(1, h / 4);

    if (useOcclusion) {
        occlusionTarget.Ensure(qw, qh, 1, false);
        occlusionTarget.Bind();
        occlusion.Use();
        gl::BindTexture(occlusion, "depthTexture", 0, scene.depth);
        glUniform2f(occlusion.Uniform("tanHalfFov"), 1.0f / projection.At(0, 0), 1.0f / projection.At(1, 1));
        glUniform1f(occlusion.Uniform("nearPlane"), nearPlane);
        glUniform1f(occlusion.Uniform("farPlane"), farPlane);
        glUniform2f(occlusion.Uniform("texel"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
        glUniform1f(occlusion.Uniform("radius"), 0.6f);
        glUniform1f(occlusion.Uniform("projectionScale"), projection.At(1, 1) * 0.5f * static_cast<float>(h));
        glUniform1i(occlusion.Uniform("samples"), quality.occlusionSamples);
        gl::DrawFullScreen();
        // The per-pixel rotation of the samples leaves noise that a blur turns into shade.
        Blur(occlusionTarget, occlusionScratch, 1.0f);
    }

    int levels = std::clamp(quality.bloomPasses, 1, 3);
    if (fx.bloom) {
        bloomLevels[0].Ensure(qw, qh, 1, false);
        bloomLevels[0].Bind();
        bright.Use();
        gl::BindTexture(bright, "colorTexture", 0, scene.color[0]);
        gl::BindTexture(bright, "glowTexture", 1, scene.color[1]);
        glUniform1f(bright.Uniform("threshold"), fx.bloomThreshold);
        glUniform2f(bright.Uniform("spread"), Spread(w, qw), Spread(h, qh));
        gl::DrawFullScreen();
        for (int i = 1; i < levels; ++i) {
            bloomLevels[i].Ensure(std::max(1, bloomLevels[i - 1].width / 2), std::max(1, bloomLevels[i - 1].height / 2),
                                  1, false);
            Downsample(bloomLevels[i - 1].color[0], bloomLevels[i - 1].width, bloomLevels[i - 1].height,
                       bloomLevels[i]);
        }
        for (int i = 0; i < levels; ++i) Blur(bloomLevels[i], bloomScratch[i], 1.5f);
        // The smaller levels are added into the largest, so that the composite reads one.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        for (int i = levels - 1; i > 0; --i) {
            bloomLevels[i - 1].Bind();
            downsample.Use();
            gl::BindTexture(downsample, "source", 0, bloomLevels[i].color[0]);
            glUniform2f(downsample.Uniform("spread"), 0, 0);
            gl::DrawFullScreen();
        }
        glDisable(GL_BLEND);
    }

    if (fx.depthOfField) {
        blurred.Ensure(qw, qh, 1, false);
        Downsample(scene.color[0], w, h, blurred);
        Blur(blurred, blurredScratch, 1.0f);
        Blur(blurred, blurredScratch, 2.0f);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, width, height);
    gl::Program& composite = Composite(useOcclusion, fx.bloom, levels, fx.depthOfField, fx.vignette);
    composite.Use();
    gl::BindTexture(composite, "colorTexture", 0, scene.color[0]);
    if (useOcclusion) {
        gl::BindTexture(composite, "occlusionTexture", 2, occlusionTarget.color[0]);
        glUniform1f(composite.Uniform("occlusionIntensity"), fx.occlusionIntensity);
    }
    if (fx.bloom) {
        gl::BindTexture(composite, "bloom", 3, bloomLevels[0].color[0]);
        glUniform1f(composite.Uniform("bloomIntensity"), fx.bloomIntensity);
    }
    if (fx.depthOfField) {
        gl::BindTexture(composite, "depthTexture", 1, scene.depth);
        gl::BindTexture(composite, "blurredTexture", 6, blurred.color[0]);
        glUniform1f(composite.Uniform("focusDistance"), std::max(fx.focusDistance, 0.1f));
        glUniform1f(composite.Uniform("aperture"), std::max(fx.aperture, 0.5f));
        glUniform1f(composite.Uniform("nearPlane"), nearPlane);
        glUniform1f(composite.Uniform("farPlane"), farPlane);
    }
    if (fx.vignette) {
        glUniform1f(composite.Uniform("vignetteIntensity"), fx.vignetteIntensity);
        glUniform1f(composite.Uniform("aspect"), static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    }
    gl::DrawFullScreen();
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace vh
