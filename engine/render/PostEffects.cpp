#include "engine/render/PostEffects.h"

#include <algorithm>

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

const char* const kBrightFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D colorTexture;
uniform sampler2D glowTexture;
uniform float threshold;
void main() {
    vec3 c = texture(colorTexture, uv).rgb;
    float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
    float over = max(luma - threshold * 0.85, 0.0) / max(1.0 - threshold * 0.85, 0.05);
    outColor = vec4(texture(glowTexture, uv).rgb + c * over, 1.0);
}
)";

const char* const kDownsampleFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D source;
uniform vec2 texel;  // of the source
void main() {
    vec3 c = texture(source, uv + texel * vec2(-1.0, -1.0)).rgb + texture(source, uv + texel * vec2(1.0, -1.0)).rgb +
             texture(source, uv + texel * vec2(-1.0, 1.0)).rgb + texture(source, uv + texel * vec2(1.0, 1.0)).rgb;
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

const char* const kCompositeFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D colorTexture;
uniform sampler2D depthTexture;
uniform sampler2D occlusionTexture;
uniform sampler2D bloom0;
uniform sampler2D bloom1;
uniform sampler2D bloom2;
uniform sampler2D blurredTexture;
uniform int useOcclusion;
uniform int useBloom;
uniform int useDepthOfField;
uniform int useVignette;
uniform int bloomLevels;
uniform float occlusionIntensity;
uniform float bloomIntensity;
uniform float focusDistance;
uniform float aperture;
uniform float vignetteIntensity;
uniform float nearPlane;
uniform float farPlane;
uniform vec2 occlusionTexel;
uniform float aspect;

float linearDepth(float d) {
    float z = d * 2.0 - 1.0;
    return 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
}

void main() {
    vec3 c = texture(colorTexture, uv).rgb;
    if (useOcclusion != 0) {
        float ao = 0.0;
        ao += texture(occlusionTexture, uv + occlusionTexel * vec2(-0.75, -0.75)).r;
        ao += texture(occlusionTexture, uv + occlusionTexel * vec2(0.75, -0.75)).r;
        ao += texture(occlusionTexture, uv + occlusionTexel * vec2(-0.75, 0.75)).r;
        ao += texture(occlusionTexture, uv + occlusionTexel * vec2(0.75, 0.75)).r;
        c *= mix(1.0, ao * 0.25, occlusionIntensity);
    }
    if (useDepthOfField != 0) {
        float d = linearDepth(texture(depthTexture, uv).r);
        float blurAmount = clamp(abs(1.0 / focusDistance - 1.0 / d) * focusDistance * 5.0 / aperture, 0.0, 1.0);
        c = mix(c, texture(blurredTexture, uv).rgb, blurAmount);
    }
    if (useBloom != 0) {
        vec3 glow = texture(bloom0, uv).rgb;
        if (bloomLevels > 1) glow += texture(bloom1, uv).rgb;
        if (bloomLevels > 2) glow += texture(bloom2, uv).rgb;
        c += glow * bloomIntensity * (1.6 / float(bloomLevels));
    }
    if (useVignette != 0) {
        vec2 p = (uv - 0.5) * vec2(aspect, 1.0) / (0.5 * sqrt(aspect * aspect + 1.0));
        c *= 1.0 - vignetteIntensity * smoothstep(0.35, 1.05, length(p));
    }
    outColor = vec4(c, 1.0);
}
)";

}  // namespace

PostEffects::PostEffects()
    : occlusion("occlusion", gl::kFullScreenVertex, kOcclusionFragment),
      bright("bright", gl::kFullScreenVertex, kBrightFragment),
      downsample("downsample", gl::kFullScreenVertex, kDownsampleFragment),
      blur("blur", gl::kFullScreenVertex, kBlurFragment),
      composite("composite", gl::kFullScreenVertex, kCompositeFragment) {
    glGenVertexArrays(1, &emptyVao);
}

void PostEffects::Downsample(GLuint texture, gl::Target& into) {
    into.Bind();
    downsample.Use();
    gl::BindTexture(downsample, "source", 0, texture);
    // The taps sit half a destination texel apart, which is one source texel for a 2× step.
    glUniform2f(downsample.Uniform("texel"), 0.5f / static_cast<float>(into.width),
                0.5f / static_cast<float>(into.height));
    gl::DrawFullScreen();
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
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    int w = scene.width, h = scene.height;
    bool useOcclusion = fx.ambientOcclusion && quality.occlusionSamples > 0;

    if (useOcclusion) {
        occlusionTarget.Ensure(std::max(1, w / 2), std::max(1, h / 2), 1, false);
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
        bloomLevels[0].Ensure(std::max(1, w / 2), std::max(1, h / 2), 1, false);
        bloomLevels[0].Bind();
        bright.Use();
        gl::BindTexture(bright, "colorTexture", 0, scene.color[0]);
        gl::BindTexture(bright, "glowTexture", 1, scene.color[1]);
        glUniform1f(bright.Uniform("threshold"), fx.bloomThreshold);
        gl::DrawFullScreen();
        for (int i = 1; i < levels; ++i) {
            bloomLevels[i].Ensure(std::max(1, bloomLevels[i - 1].width / 2), std::max(1, bloomLevels[i - 1].height / 2),
                                  1, false);
            Downsample(bloomLevels[i - 1].color[0], bloomLevels[i]);
        }
        for (int i = 0; i < levels; ++i) Blur(bloomLevels[i], bloomScratch[i], 1.5f);
    }

    if (fx.depthOfField) {
        blurred.Ensure(std::max(1, w / 4), std::max(1, h / 4), 1, false);
        halfColor.Ensure(std::max(1, w / 2), std::max(1, h / 2), 1, false);
        Downsample(scene.color[0], halfColor);
        Downsample(halfColor.color[0], blurred);
        Blur(blurred, blurredScratch, 1.0f);
        Blur(blurred, blurredScratch, 2.0f);
    }

    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, width, height);
    composite.Use();
    gl::BindTexture(composite, "colorTexture", 0, scene.color[0]);
    gl::BindTexture(composite, "depthTexture", 1, scene.depth);
    gl::BindTexture(composite, "occlusionTexture", 2, useOcclusion ? occlusionTarget.color[0] : scene.color[0]);
    gl::BindTexture(composite, "bloom0", 3, fx.bloom ? bloomLevels[0].color[0] : scene.color[0]);
    gl::BindTexture(composite, "bloom1", 4, fx.bloom && levels > 1 ? bloomLevels[1].color[0] : scene.color[0]);
    gl::BindTexture(composite, "bloom2", 5, fx.bloom && levels > 2 ? bloomLevels[2].color[0] : scene.color[0]);
    gl::BindTexture(composite, "blurredTexture", 6, fx.depthOfField ? blurred.color[0] : scene.color[0]);
    glUniform1i(composite.Uniform("useOcclusion"), useOcclusion);
    glUniform1i(composite.Uniform("useBloom"), fx.bloom);
    glUniform1i(composite.Uniform("useDepthOfField"), fx.depthOfField);
    glUniform1i(composite.Uniform("useVignette"), fx.vignette);
    glUniform1i(composite.Uniform("bloomLevels"), levels);
    glUniform1f(composite.Uniform("occlusionIntensity"), fx.occlusionIntensity);
    glUniform1f(composite.Uniform("bloomIntensity"), fx.bloomIntensity);
    glUniform1f(composite.Uniform("focusDistance"), std::max(fx.focusDistance, 0.1f));
    glUniform1f(composite.Uniform("aperture"), std::max(fx.aperture, 0.5f));
    glUniform1f(composite.Uniform("vignetteIntensity"), fx.vignetteIntensity);
    glUniform1f(composite.Uniform("nearPlane"), nearPlane);
    glUniform1f(composite.Uniform("farPlane"), farPlane);
    glUniform2f(composite.Uniform("occlusionTexel"), 2.0f / static_cast<float>(w), 2.0f / static_cast<float>(h));
    glUniform1f(composite.Uniform("aspect"), static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    gl::DrawFullScreen();
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace vh
