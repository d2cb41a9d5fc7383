#include "engine/render/PostEffects.h"

#include <algorithm>
#include <string>

namespace vh {

namespace {

// Every pass is compiled with exactly the effects that are on (USE_OCCLUSION, USE_BLOOM,
// USE_DEPTH_OF_FIELD, USE_VIGNETTE): the software rasteriser runs both sides of a branch, so an
// effect that is off must cost nothing. The effects are soft, so all but the vignette are worked
// out at a quarter of the image's size on each side, in two passes that write two targets at once:
// the gather (a reduced copy of the image for the depth of field; the glow and the pixels above
// the bloom threshold, with the ambient occlusion in its alpha) and a blur of both. On a software
// rasteriser each pass that reads what the one before wrote waits for it, so few passes matter
// more than few samples.
const char* const kGatherFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;  // the image, reduced
layout(location = 1) out vec4 outGlow;   // rgb: what blooms; a: ambient occlusion
uniform sampler2D colorTexture;
uniform sampler2D glowTexture;
uniform sampler2D depthTexture;
uniform vec2 spread;         // from the reduced texel's centre to each of four bilinear taps
uniform float threshold;
uniform vec2 tanHalfFov;     // tangents of half the horizontal and vertical field of view
uniform float nearPlane;
uniform float farPlane;
uniform vec2 texel;          // of the depth texture
uniform float radius;        // of the occlusion, world units
uniform float projectionScale;  // pixels per world unit at distance 1
uniform int samples;

#ifdef USE_OCCLUSION
vec3 viewPosition(vec2 at) {
    // Depth is read at texel centres; the position must be that of the same texel.
    at = (floor(at / texel) + 0.5) * texel;
    float z = texture(depthTexture, at).r * 2.0 - 1.0;
    float distance = 2.0 * nearPlane * farPlane / (farPlane + nearPlane - z * (farPlane - nearPlane));
    return vec3((at * 2.0 - 1.0) * tanHalfFov * distance, -distance);
}

// Scalable ambient occlusion over the depth buffer: samples on a rotated spiral around the pixel
// count as occluders when they lie above its surface, weighted by closeness.
float occlusion() {
    float depth = texture(depthTexture, uv).r;
    if (depth >= 1.0) return 1.0;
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
        vec3 v = viewPosition(uv + offset) - p;
        float vv = dot(v, v);
        sum += max(dot(v, n) - (0.003 * -p.z + 0.01), 0.0) / (vv + 0.01) * step(vv, radius * radius * 4.0);
    }
    return max(0.0, 1.0 - 2.0 * sum / float(samples));
}
#endif

void main() {
    vec2 taps[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0), vec2(1.0, 1.0));
    vec3 c = vec3(0.0), glow = vec3(0.0);
    for (int i = 0; i < 4; ++i) {
        vec3 s = texture(colorTexture, uv + spread * taps[i]).rgb;
        c += s;
#ifdef USE_BLOOM
        float luma = dot(s, vec3(0.2126, 0.7152, 0.0722));
        float over = max(luma - threshold * 0.85, 0.0) / max(1.0 - threshold * 0.85, 0.05);
        glow += texture(glowTexture, uv + spread * taps[i]).rgb + s * over;
#endif
    }
    outColor = vec4(c * 0.25, 1.0);
#ifdef USE_OCCLUSION
    outGlow = vec4(glow * 0.25, occlusion());
#else
    outGlow = vec4(glow * 0.25, 1.0);
#endif
}
)";

// Both gathered targets blurred at once: nine bilinear taps on a square, weighted 1-2-1 on each
// axis, a wide square for the glow and the blurred image, a narrow one for the occlusion.
const char* const kBlurFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outGlow;
uniform sampler2D colorSource;
uniform sampler2D glowSource;
uniform vec2 wide;    // texture offset between neighbouring taps
uniform vec2 narrow;
void main() {
    vec3 c = vec3(0.0), glow = vec3(0.0);
    float ao = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float w = float((2 - abs(x)) * (2 - abs(y)));
            vec2 at = vec2(float(x), float(y));
#ifdef USE_DEPTH_OF_FIELD
            c += texture(colorSource, uv + wide * at).rgb * w;
#endif
#ifdef USE_BLOOM
            glow += texture(glowSource, uv + wide * at).rgb * w;
#endif
#ifdef USE_OCCLUSION
            ao += texture(glowSource, uv + narrow * at).a * w;
#else
            ao += w;
#endif
        }
    outColor = vec4(c / 16.0, 1.0);
    outGlow = vec4(glow / 16.0, ao / 16.0);
}
)";

const char* const kCompositeFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
uniform sampler2D colorTexture;
uniform sampler2D depthTexture;
uniform sampler2D blurredTexture;  // the blurred image
uniform sampler2D glowTexture;     // rgb: the glow; a: ambient occlusion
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
#if defined(USE_OCCLUSION) || defined(USE_BLOOM)
    vec4 glow = texture(glowTexture, uv);
#endif
#ifdef USE_OCCLUSION
    c *= mix(1.0, glow.a, occlusionIntensity);
#endif
#ifdef USE_DEPTH_OF_FIELD
    float d = linearDepth(texture(depthTexture, uv).r);
    float blurAmount = clamp(abs(1.0 / focusDistance - 1.0 / d) * focusDistance * 5.0 / aperture, 0.0, 1.0);
    c = mix(c, texture(blurredTexture, uv).rgb, blurAmount);
#endif
#ifdef USE_BLOOM
    c += glow.rgb * bloomIntensity * 1.2;
#endif
#ifdef USE_VIGNETTE
    vec2 p = (uv - 0.5) * vec2(aspect, 1.0) / (0.5 * sqrt(aspect * aspect + 1.0));
    c *= 1.0 - vignetteIntensity * smoothstep(0.35, 1.05, length(p));
#endif
    outColor = vec4(c, 1.0);
}
)";

}  // namespace

PostEffects::PostEffects() { glGenVertexArrays(1, &emptyVao); }

PostEffects::Passes& PostEffects::PassesFor(bool occlusion, bool bloom, bool depthOfField, bool vignette) {
    int key = (occlusion ? 1 : 0) | (bloom ? 2 : 0) | (depthOfField ? 4 : 0) | (vignette ? 8 : 0);
    auto it = passes.find(key);
    if (it != passes.end()) return it->second;
    std::string defines;
    if (occlusion) defines += "#define USE_OCCLUSION 1\n";
    if (bloom) defines += "#define USE_BLOOM 1\n";
    if (depthOfField) defines += "#define USE_DEPTH_OF_FIELD 1\n";
    if (vignette) defines += "#define USE_VIGNETTE 1\n";
    Passes made{gl::Program("gather", gl::kFullScreenVertex, kGatherFragment, defines),
                gl::Program("blur", gl::kFullScreenVertex, kBlurFragment, defines),
                gl::Program("composite", gl::kFullScreenVertex, kCompositeFragment, defines)};
    return passes.emplace(key, std::move(made)).first->second;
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
    Passes& p = PassesFor(useOcclusion, fx.bloom, fx.depthOfField, fx.vignette);

    if (useOcclusion || fx.bloom || fx.depthOfField) {
        int qw = std::max(1, w / 4), qh = std::max(1, h / 4);
        gathered.Ensure(qw, qh, 2, false);
        gathered.Bind();
        p.gather.Use();
        gl::BindTexture(p.gather, "colorTexture", 0, scene.color[0]);
        gl::BindTexture(p.gather, "glowTexture", 1, fx.bloom ? scene.color[1] : scene.color[0]);
        gl::BindTexture(p.gather, "depthTexture", 2, scene.depth);
        // Four bilinear taps one source texel from the centre average the 4 × 4 texels under it.
        glUniform2f(p.gather.Uniform("spread"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
        glUniform1f(p.gather.Uniform("threshold"), fx.bloomThreshold);
        glUniform2f(p.gather.Uniform("tanHalfFov"), 1.0f / projection.At(0, 0), 1.0f / projection.At(1, 1));
        glUniform1f(p.gather.Uniform("nearPlane"), nearPlane);
        glUniform1f(p.gather.Uniform("farPlane"), farPlane);
        glUniform2f(p.gather.Uniform("texel"), 1.0f / static_cast<float>(w), 1.0f / static_cast<float>(h));
        glUniform1f(p.gather.Uniform("radius"), 0.6f);
        glUniform1f(p.gather.Uniform("projectionScale"), projection.At(1, 1) * 0.5f * static_cast<float>(h));
        glUniform1i(p.gather.Uniform("samples"), quality.occlusionSamples);
        gl::DrawFullScreen();

        // The per-pixel rotation of the occlusion's samples leaves noise that the blur turns into
        // shade; the glow and the image for the depth of field spread wider.
        blurred.Ensure(qw, qh, 2, false);
        blurred.Bind();
        p.blur.Use();
        gl::BindTexture(p.blur, "colorSource", 0, gathered.color[0]);
        gl::BindTexture(p.blur, "glowSource", 1, gathered.color[1]);
        float spread = static_cast<float>(std::clamp(quality.bloomPasses, 1, 3)) + 0.5f;
        glUniform2f(p.blur.Uniform("wide"), spread / static_cast<float>(qw), spread / static_cast<float>(qh));
        glUniform2f(p.blur.Uniform("narrow"), 1.0f / static_cast<float>(qw), 1.0f / static_cast<float>(qh));
        gl::DrawFullScreen();
    }

    glBindFramebuffer(GL_FRAMEBUFFER, output);
    glViewport(0, 0, width, height);
    gl::Program& composite = p.composite;
    composite.Use();
    gl::BindTexture(composite, "colorTexture", 0, scene.color[0]);
    gl::BindTexture(composite, "depthTexture", 1, scene.depth);
    gl::BindTexture(composite, "blurredTexture", 2, blurred.color[0] ? blurred.color[0] : scene.color[0]);
    gl::BindTexture(composite, "glowTexture", 3, blurred.color[1] ? blurred.color[1] : scene.color[0]);
    glUniform1f(composite.Uniform("occlusionIntensity"), fx.occlusionIntensity);
    glUniform1f(composite.Uniform("bloomIntensity"), fx.bloomIntensity);
    glUniform1f(composite.Uniform("focusDistance"), std::max(fx.focusDistance, 0.1f));
    glUniform1f(composite.Uniform("aperture"), std::max(fx.aperture, 0.5f));
    glUniform1f(composite.Uniform("nearPlane"), nearPlane);
    glUniform1f(composite.Uniform("farPlane"), farPlane);
    glUniform1f(composite.Uniform("vignetteIntensity"), fx.vignetteIntensity);
    glUniform1f(composite.Uniform("aspect"), static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    gl::DrawFullScreen();
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace vh
