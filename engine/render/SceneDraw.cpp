/*
 * Draws one lit 3D frame in stages, each feeding on the one before. Draw gathers the lights, fits
 * a shadow area to the brightest directional one, then culls and sorts the renderers into the
 * opaque, transparent and casters lists, which the passes only read. A light's slot in the
 * LightSet is its bit in an item's lightMask, so lists and lights must come from the same frame.
 * The passes run shadow map, opaque, sky, transparent, and each relies on depth, blend and culling
 * state left by the previous one.
 */
#include "engine/render/SceneDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/core/Scene.h"

namespace vh {

namespace {

// Must equal the array sizes written out in the lit fragment shader. It also has to stay below 32,
// since a mesh's lights are kept as bits of an int and -1 stands for "nothing uploaded yet" in
// DrawItems.
constexpr int kMaxLights = 16;
// The shadowed area: a sphere of this radius around a point this far ahead of the camera.
constexpr float kShadowRadius = 28.0f;
// With the radius of 28, the shadowed stretch along the view direction runs from 12 units behind
// the camera to 44 ahead.
constexpr float kShadowAhead = 16.0f;
// Round shapes whose radius covers fewer pixels than this get the coarse mesh.
constexpr float kDetailedRadius = 24.0f;

// The view ray is the difference between the pixel's unprojected far and near points, so no camera
// position is needed. The horizon colour repeats the fog formula in SetFrameUniforms; change both
// together, or distant meshes fade towards another tint. The colours are display values already
// and skip the filmic curve. The glow output is black, which also overwrites whatever the second
// attachment held.
const char* const kSkyFragment = R"(
in vec2 uv;
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outGlow;
uniform mat4 inverseViewProjection;
uniform vec3 background;
void main() {
    vec4 nearPoint = inverseViewProjection * vec4(uv * 2.0 - 1.0, -1.0, 1.0);
    vec4 farPoint = inverseViewProjection * vec4(uv * 2.0 - 1.0, 1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 zenith = background * 0.72;
    vec3 horizon = min(background * 1.35 + vec3(0.07), vec3(1.0));
    vec3 ground = background * 0.5;
    vec3 color = dir.y > 0.0 ? mix(horizon, zenith, pow(clamp(dir.y, 0.0, 1.0), 0.6))
                             : mix(horizon, ground, smoothstep(0.0, 0.6, -dir.y));
    outColor = vec4(color, 1.0);
    outGlow = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// The normal leaves here without unit length, because scale and interpolation change it; the
// fragment shader normalizes it.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
uniform mat4 model;
uniform mat3 normalMatrix;
uniform mat4 viewProjection;
out vec3 worldPosition;
out vec3 worldNormal;
void main() {
    vec4 wp = model * vec4(position, 1.0);
    worldPosition = wp.xyz;
    worldNormal = normalMatrix * normal;
    gl_Position = viewProjection * wp;
}
)";

// Compiled twice, with and without SHADOWS. Local lights fade as (1 - d²/range²)², so half the
// range leaves 0.75² = 0.56 and the edge exactly 0, which is why Collect may skip lights out of
// range. Shininess runs from 2 at smoothness 0 to 2048 at 1. Shadow lookups are shifted along the
// normal by 1.5 texels and average four samples; points outside the map count as lit. Lighting is
// summed in linear light, and only the end applies the curve and the 1/2.2 power. Glow is the
// emission alone, dimmed by fog.
const char* const kLitFragment = R"(
in vec3 worldPosition;
in vec3 worldNormal;
layout(location = 0) out vec4 outColor;
layout(location = 1) out vec4 outGlow;
uniform vec4 albedo;              // linear colour and alpha
uniform vec3 emission;            // linear
uniform float smoothness;
uniform float metallic;
// The lights that reach this mesh, and only those: a pixel pays for the lights of its own mesh.
uniform int lightCount;
uniform vec4 lightColor[16];      // rgb: colour × intensity; w: 0 directional, 1 spot, 2 point
uniform vec4 lightPosition[16];   // xyz; w: range
uniform vec4 lightDirection[16];  // xyz: where the light points; w: cosine of the half cone
uniform vec3 cameraPosition;
uniform vec3 skyAmbient;          // linear, like every colour below
uniform vec3 groundAmbient;
uniform vec3 fogColor;
uniform float fogDensity;
#ifdef SHADOWS
uniform int shadowLight;          // index in this mesh's lights of the one that casts the shadow map, or -1
uniform mat4 lightViewProjection;
uniform float shadowTexel;        // world units per shadow texel
uniform highp sampler2DShadow shadowMap;

float shadowFactor(vec3 n) {
    vec4 p = lightViewProjection * vec4(worldPosition + n * shadowTexel * 1.5, 1.0);
    vec3 s = p.xyz / p.w * 0.5 + 0.5;
    if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
    vec2 texel = vec2(1.0) / vec2(textureSize(shadowMap, 0));
    float sum = 0.0;
    sum += texture(shadowMap, vec3(s.xy + vec2(-0.75, -0.75) * texel, s.z - 0.0008));
    sum += texture(shadowMap, vec3(s.xy + vec2(0.75, -0.75) * texel, s.z - 0.0008));
    sum += texture(shadowMap, vec3(s.xy + vec2(-0.75, 0.75) * texel, s.z - 0.0008));
    sum += texture(shadowMap, vec3(s.xy + vec2(0.75, 0.75) * texel, s.z - 0.0008));
    return sum * 0.25;
}
#endif

void main() {
    vec3 n = normalize(worldNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(cameraPosition - worldPosition);
    vec3 base = albedo.rgb;
    vec3 diffuseColor = base * (1.0 - metallic * 0.8);
    vec3 specularColor = mix(vec3(0.04), base, metallic);
    float shininess = exp2(smoothness * 10.0 + 1.0);

    vec3 color = diffuseColor * mix(groundAmbient, skyAmbient, n.y * 0.5 + 0.5);
#ifdef SHADOWS
    float sunShadow = shadowFactor(n);
#endif
    for (int i = 0; i < lightCount; ++i) {
        vec3 l;
        float attenuation = 1.0;
        if (lightColor[i].w < 0.5) {
            l = -lightDirection[i].xyz;
#ifdef SHADOWS
            if (i == shadowLight) attenuation = sunShadow;
#endif
        } else {
            vec3 toLight = lightPosition[i].xyz - worldPosition;
            float d = length(toLight);
            l = toLight / max(d, 1e-4);
            float range = lightPosition[i].w;
            float k = clamp(1.0 - (d * d) / (range * range), 0.0, 1.0);
            attenuation = k * k;
            if (lightColor[i].w < 1.5) {
                float cosAngle = dot(-l, lightDirection[i].xyz);
                float outer = lightDirection[i].w;
                float inner = mix(outer, 1.0, 0.3);
                attenuation *= smoothstep(outer, inner, cosAngle);
            }
        }
        float ndl = max(dot(n, l), 0.0);
        if (ndl <= 0.0 || attenuation <= 0.0) continue;
        vec3 h = normalize(l + v);
        float highlight = pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.0 * smoothness;
        color += lightColor[i].rgb * attenuation * ndl * (diffuseColor + specularColor * highlight);
    }
    color += emission;

    float distance = length(cameraPosition - worldPosition);
    float fog = 1.0 - exp(-pow(distance * fogDensity, 2.0));
    color = mix(color, fogColor, clamp(fog, 0.0, 1.0));

    // A filmic curve keeps bright light from clipping flat.
    vec3 x = color * 1.15;
    vec3 mapped = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
    vec3 display = pow(mapped, vec3(1.0 / 2.2));
    outColor = vec4(display, albedo.a);
    outGlow = vec4(pow(emission, vec3(1.0 / 2.2)) * (1.0 - clamp(fog, 0.0, 1.0)), albedo.a);
}
)";

const char* const kDepthVertex = R"(
layout(location = 0) in vec3 position;
uniform mat4 model;
uniform mat4 viewProjection;
void main() { gl_Position = viewProjection * (model * vec4(position, 1.0)); }
)";

// Depth is written without any shader output, so the body stays empty.
const char* const kDepthFragment = R"(
void main() {}
)";

// t is not clamped: 0 gives a, 1 gives b, and values outside extrapolate.
Vector3 Mix(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

// Colours are authored as displayed; lighting adds up linear light.
Vector3 ToLinear(Vector3 c) {
    // Negative input is cut to 0 because a negative base with a fractional exponent gives NaN.
    // Values above 1 pass through, so emission can be brighter than white. 0.5 becomes about 0.22.
    auto f = [](float v) { return std::pow(std::max(v, 0.0f), 2.2f); };
    return {f(c.x), f(c.y), f(c.z)};
}

// The signed volume of the upper left 3×3 part; translation plays no role. It is negative when an
// odd number of axes is flipped: a scale of (-1, 1, 1) mirrors, (-1, -1, 1) only rotates.
float Determinant3(const Mat4& m) {
    return m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
           m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
           m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
}

}  // namespace

// Parallel arrays: slot i of each describes the same light, with four floats per light laid out as
// the shader's vec4 arrays. The Light pointers are borrowed from the scene, so a set is good only
// for the frame that gathered it. shadowIndex stays -1 when no directional light shines.
struct SceneDraw::LightSet {
    int count = 0;
    int shadowIndex = -1;
    const Light* lights[kMaxLights] = {};
    float color[kMaxLights * 4] = {};
    float position[kMaxLights * 4] = {};
    float direction[kMaxLights * 4] = {};
    Vector3 positions[kMaxLights];
};

FrameView FrameView::Of(const Camera& camera, int width, int height) {
    FrameView f;
    // A height of 0 counts as 1 here, which keeps the aspect finite.
    float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    Vector3 position = camera.transform().position();
    Quaternion rotation = camera.transform().rotation();
    f.nearPlane = camera.nearClipPlane;
    f.farPlane = camera.farClipPlane;
    f.view = Mat4::View(position, rotation);
    f.projection = Mat4::Perspective(camera.fieldOfView, aspect, f.nearPlane, f.farPlane);
    f.viewProjection = f.projection * f.view;
    // Element (1, 1) scales view height to the -1..1 clip range, and half the height turns that
    // into pixels. With an element of 1 and a height of 1080, one unit at distance 1 covers 540
    // pixels. Collect divides by the distance to choose the mesh detail.
    f.pixelsPerUnit = f.projection.At(1, 1) * 0.5f * static_cast<float>(height);
    f.cameraPosition = position;
    f.cameraForward = rotation * Vector3::Forward();
    f.background = camera.backgroundColor;
    f.cullingMask = camera.cullingMask;
    return f;
}

// Both lit programs share their sources and differ only in the SHADOWS define, so the shadow
// uniforms exist in litShadowed alone. Compiling and creating the vertex array need a current
// OpenGL context.
SceneDraw::SceneDraw()
    : sky("sky", gl::kFullScreenVertex, kSkyFragment),
      lit("lit", kLitVertex, kLitFragment),
      litShadowed("lit with shadows", kLitVertex, kLitFragment, "#define SHADOWS 1\n"),
      depthOnly("shadow", kDepthVertex, kDepthFragment) {
    // A core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVao);
}

void SceneDraw::Collect(Scene& scene, const FrameView& view, const LightSet& lights, const ShadowView& shadowView) {
    opaque.clear();
    transparent.clear();
    casters.clear();
    // The camera's six frustum planes, from the rows of its view-projection (a point p is inside
    // when dot(plane.xyz, p) + plane.w ≥ 0 for all of them).
    const Mat4& vp = view.viewProjection;
    float planes[6][4];
    for (int k = 0; k < 6; ++k) {
        // Rows go 0, 0, 1, 1, 2, 2 with alternating sign, giving left, right, bottom, top, near
        // and far as row 3 plus or minus that row.
        int row = k / 2;
        float sign = k % 2 ? -1.0f : 1.0f;
        float length = 0;
        for (int c = 0; c < 4; ++c) {
            planes[k][c] = vp.At(3, c) + sign * vp.At(row, c);
            if (c < 3) length += planes[k][c] * planes[k][c];
        }
        // Dividing by the length of the normal turns plane results into world units, which the
        // sphere test below compares with a radius. The lower bound avoids a division by zero for
        // a degenerate matrix.
        length = std::sqrt(std::max(length, 1e-12f));
        for (float& v : planes[k]) v /= length;
    }

    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
        const GameObject& object = r->gameObject();
        // Keeps the shift within an int's 32 bits; layer 33 would count as layer 1.
        int layer = object.layer & 31;
        // This comes before the caster test, so a layer hidden from the camera throws no shadows
        // either.
        if (!(view.cullingMask & (1 << layer))) continue;
        const Transform& t = object.transform();
        Vector3 lossy = t.lossyScale();
        float ratio = 1.0f;
        Vector3 size = r->size;
        // The capsule mesh is already as tall as its ratio says, so that factor is taken out of
        // the scale to keep the caps round. For a size of (1, 3, 1) at scale 1 and a returned
        // ratio of 3, size.y becomes 1 and the model matrix scales evenly.
        if (r->shape == PrimitiveShape::Capsule) {
            float diameter = std::max(std::fabs(size.x * lossy.x), std::fabs(size.z * lossy.z));
            ratio = Meshes::CapsuleRatio(diameter > 0 ? std::fabs(size.y * lossy.y) / diameter : 1.0f);
            size.y /= ratio;
        }
        Mat4 model = Mat4::Pose(t.position(), t.rotation(), lossy) * Mat4::Pose(r->offset, r->rotation, size);
        Vector3 centre = model.TransformPoint({0, 0, 0});
        // Half the diagonal of the scaled box, taken from r->size because the local size may have
        // lost its capsule ratio. A unit cube gives 0.87.
        float radius = 0.5f * Vector3::Scale(r->size, lossy).Magnitude();

        bool visible = true;
        // A mesh is dropped only when its whole sphere lies outside one plane: with a radius of
        // 0.87, a centre 0.5 outside stays visible. Some spheres near the frustum's corners pass
        // without being seen, which costs a draw but loses nothing.
        for (auto& plane : planes)
            if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius) visible = false;
        // Tested apart from visibility, since a mesh off the screen can still throw a shadow into
        // view. The reach is 50.4 units plus the radius, wider than the area itself, to catch
        // casters standing between it and the light. The alpha limit matches the opaque split
        // below, so what is blended casts nothing.
        bool casts = shadowView.on && r->castShadows && r->material.alpha >= 0.999f &&
                     Vector3::Distance(centre, shadowView.centre) < kShadowRadius * 1.8f + radius;
        if (!visible && !casts) continue;

        int mask = 0;
        for (int i = 0; i < lights.count; ++i) {
            const Light& light = *lights.lights[i];
            if (!(light.cullingMask & (1 << layer))) continue;
            // Directional lights have no place or range, so distance cannot rule them out.
            if (light.type != Light::Type::Directional &&
                Vector3::Distance(centre, lights.positions[i]) > light.range + radius)
                continue;
            // Bit i is slot i of the light set; UseLights reads it back the same way.
            mask |= 1 << i;
        }
        float distance = Vector3::Distance(centre, view.cameraPosition);
        // The test radius × pixelsPerUnit / distance > 24, multiplied out to avoid dividing by a
        // tiny distance. At 540 pixels per unit a unit cube's radius of 0.87 keeps the fine mesh
        // up to about 19.5 units away.
        bool detailed = radius * view.pixelsPerUnit > kDetailedRadius * std::max(distance, 0.01f);
        Item item{r, model, ratio, detailed, distance, mask};
        // One item may land in both casters and a visible list; each holds its own copy.
        if (casts) casters.push_back(item);
        if (visible) (r->material.alpha < 0.999f ? transparent : opaque).push_back(item);
    }
    // Opaque front to back (cheaper depth testing), transparent back to front (correct blending).
    std::sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    std::sort(transparent.begin(), transparent.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
}

void SceneDraw::DrawSky(const FrameView& view) {
    // Depth-tested at the far plane without writing depth.
    glDepthMask(GL_FALSE);
    // The last mesh may have left culling on with clockwise fronts, which could discard the
    // full-screen shape.
    glDisable(GL_CULL_FACE);
    sky.Use();
    glUniformMatrix4fv(sky.Uniform("inverseViewProjection"), 1, GL_FALSE, view.viewProjection.Inverse().Data());
    glUniform3f(sky.Uniform("background"), view.background.x, view.background.y, view.background.z);
    glBindVertexArray(emptyVao);
    gl::DrawFullScreen();
    glDepthMask(GL_TRUE);
}

void SceneDraw::DrawShadows(const Mat4& lightViewProjection, int size) {
    // Has to come before the framebuffer is bound, as the next line reads the target's fbo.
    shadow.Ensure(size);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow.fbo);
    glViewport(0, 0, size, size);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides are drawn, so a flat quad casts a shadow whichever way it faces the light.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on steep slopes, so that lit surfaces do
    // not shadow themselves. The shader adds its own small bias; tune them together, as too much
    // detaches shadows from their objects.
    glPolygonOffset(1.5f, 3.0f);
    depthOnly.Use();
    glUniformMatrix4fv(depthOnly.Uniform("viewProjection"), 1, GL_FALSE, lightViewProjection.Data());
    GLint modelAt = depthOnly.Uniform("model");
    for (const Item& item : casters) {
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, item.model.Data());
        // The coarse mesh is used whatever the item's detail flag says, since the map records only
        // depth.
        meshes.Get(item.renderer->shape, item.ratio, false).Draw();
    }
    // Left on, the offset would also shift the depths of the main pass. The framebuffer and
    // viewport do stay changed; Draw binds its target next.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Packs the chosen lights to the front of the shader's arrays: mask 1011 in binary sends slots 0,
// 1 and 3 to 0, 1 and 2. The program must be in use, because glUniform calls act on the current
// one.
void SceneDraw::UseLights(gl::Program& program, int mask, const LightSet& lights, bool shadowOn) {
    float color[kMaxLights * 4], position[kMaxLights * 4], direction[kMaxLights * 4];
    int count = 0, shadowLight = -1;
    for (int i = 0; i < lights.count; ++i) {
        if (!(mask & (1 << i))) continue;
        // The shader compares against its packed list, so the shadow light's index is translated
        // too. It stays -1 when the mask leaves that light out, and the mesh then receives no
        // shadow.
        if (shadowOn && i == lights.shadowIndex) shadowLight = count;
        std::copy(lights.color + 4 * i, lights.color + 4 * i + 4, color + 4 * count);
        std::copy(lights.position + 4 * i, lights.position + 4 * i + 4, position + 4 * count);
        std::copy(lights.direction + 4 * i, lights.direction + 4 * i + 4, direction + 4 * count);
        ++count;
    }
    glUniform1i(program.Uniform("lightCount"), count);
    if (shadowOn) glUniform1i(program.Uniform("shadowLight"), shadowLight);
    // The count has been uploaded by now, so the shader's loop runs zero times and ignores the
    // previous mesh's lights still in the arrays.
    if (count == 0) return;
    glUniform4fv(program.Uniform("lightColor"), count, color);
    glUniform4fv(program.Uniform("lightPosition"), count, position);
    glUniform4fv(program.Uniform("lightDirection"), count, direction);
}

// Expects the program in use with its frame uniforms set; only per-mesh values are uploaded here.
// Blending and depth writing are the caller's choice, which lets one loop serve both visible
// lists.
void SceneDraw::DrawItems(const std::vector<Item>& items, gl::Program& program, const LightSet& lights, bool shadowOn) {
    GLint modelAt = program.Uniform("model"), normalAt = program.Uniform("normalMatrix");
    GLint albedoAt = program.Uniform("albedo"), emissionAt = program.Uniform("emission");
    GLint smoothAt = program.Uniform("smoothness"), metalAt = program.Uniform("metallic");
    // No mask equals -1, as Collect sets bits 0 to 15 at most, so the first item uploads its
    // lights even when its mask is 0.
    int uploadedMask = -1;
    for (const Item& item : items) {
        const Material& m = item.renderer->material;
        bool mirrored = Determinant3(item.model) < 0;
        bool flat = item.renderer->shape == PrimitiveShape::Quad;
        // Quads show both sides. The front face is still set for them, because the shader flips
        // the normal by gl_FrontFacing.
        if (flat) glDisable(GL_CULL_FACE);
        else glEnable(GL_CULL_FACE);
        // The world is left-handed: with the z flip of the view, outward faces wind clockwise.
        glFrontFace(mirrored ? GL_CCW : GL_CW);
        // Neighbours in the list often share lights, and uniforms persist between draws, so the
        // arrays are sent only when the mask changes.
        if (item.lightMask != uploadedMask) {
            UseLights(program, item.lightMask, lights, shadowOn);
            uploadedMask = item.lightMask;
        }
        glUniformMatrix4fv(modelAt, 1, GL_FALSE, item.model.Data());
        // The temporary matrix lives until the end of this statement, long enough for OpenGL to
        // copy it.
        glUniformMatrix3fv(normalAt, 1, GL_FALSE, NormalMatrix(item.model).data());
        Vector3 albedo = ToLinear(m.color), emission = ToLinear(m.emission);
        glUniform4f(albedoAt, albedo.x, albedo.y, albedo.z, m.alpha);
        glUniform3f(emissionAt, emission.x, emission.y, emission.z);
        glUniform1f(smoothAt, m.smoothness);
        glUniform1f(metalAt, m.metallic);
        meshes.Get(item.renderer->shape, item.ratio, item.detailed).Draw();
    }
}

SceneDraw::LightSet SceneDraw::GatherLights(Scene& scene, const FrameView& view) {
    // Directional lights first (the brightest casts the shadow), then the local lights nearest
    // the camera, up to the shader's limit.
    std::vector<Light*> all = scene.FindObjectsOfType<Light>();
    // The stable sort keeps equal lights in the scene's order, so two equally bright suns do not
    // trade the shadow through sorting alone.
    std::stable_sort(all.begin(), all.end(), [&](Light* a, Light* b) {
        bool ad = a->type == Light::Type::Directional, bd = b->type == Light::Type::Directional;
        if (ad != bd) return ad;
        if (ad) return a->intensity > b->intensity;
        return Vector3::Distance(a->transform().position(), view.cameraPosition) <
               Vector3::Distance(b->transform().position(), view.cameraPosition);
    });
    LightSet lights;
    for (Light* light : all) {
        // Thanks to the order, the lights cut off here are the local ones farthest from the
        // camera, unless directional lights alone fill the set.
        if (lights.count == kMaxLights) break;
        // Skipped before a slot is taken, so dark lights neither use up the limit nor become the
        // shadow light.
        if (light->intensity <= 0) continue;
        int i = lights.count++;
        Vector3 p = light->transform().position();
        Vector3 d = light->transform().forward();
        float type = light->type == Light::Type::Directional ? 0.0f : (light->type == Light::Type::Spot ? 1.0f : 2.0f);
        // The shader compares cosines of the half angle: a spotAngle of 60 gives cos 30° = 0.87.
        // It is computed for the other types too, but only the spot branch reads it.
        float halfCone = Mathf::Clamp(light->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad;
        lights.lights[i] = light;
        lights.positions[i] = p;
        float c[4] = {light->color.x * light->intensity, light->color.y * light->intensity,
                      light->color.z * light->intensity, type};
        // The shader divides by the squared range, so it must not reach 0.
        float pos[4] = {p.x, p.y, p.z, std::max(light->range, 0.01f)};
        float dir[4] = {d.x, d.y, d.z, std::cos(halfCone)};
        std::copy(c, c + 4, lights.color + 4 * i);
        std::copy(pos, pos + 4, lights.position + 4 * i);
        std::copy(dir, dir + 4, lights.direction + 4 * i);
        // The first directional light to get a slot is the brightest, by the sort above.
        if (type == 0.0f && lights.shadowIndex < 0) lights.shadowIndex = i;
    }
    return lights;
}

SceneDraw::ShadowView SceneDraw::FitShadow(const LightSet& lights, const FrameView& view, const RenderQuality& quality) {
    ShadowView s;
    s.on = quality.shadowMapSize > 0 && lights.shadowIndex >= 0;
    if (!s.on) return s;
    // The shadow map of the main directional light covers the area ahead of the camera.
    Quaternion lightRotation = lights.lights[lights.shadowIndex]->transform().rotation();
    Vector3 centre = view.cameraPosition + view.cameraForward * kShadowAhead;
    // The map spans 56 units, so at 2048 texels each one covers about 0.027.
    s.texel = 2 * kShadowRadius / static_cast<float>(quality.shadowMapSize);
    // Move the centre in whole texels so that the shadows' edges do not crawl as the camera moves.
    Vector3 local = lightRotation.Inverse() * centre;
    local.x = std::floor(local.x / s.texel) * s.texel;
    local.y = std::floor(local.y / s.texel) * s.texel;
    s.centre = lightRotation * local;
    // The eye sits 56 units back and the depth range ends at 112, which puts the centre in the
    // middle, with room for casters on the light's side.
    Vector3 eye = s.centre - (lightRotation * Vector3::Forward()) * (kShadowRadius * 2);
    s.viewProjection =
        Mat4::Orthographic(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 0.1f, kShadowRadius * 4) *
        Mat4::View(eye, lightRotation);
    return s;
}

// Call it after DrawShadows, which prepares the depth texture bound at the end. The values stay in
// the program, so one call serves both the opaque and the transparent pass.
void SceneDraw::SetFrameUniforms(gl::Program& program, const FrameView& view, const ShadowView& shadowView) {
    program.Use();
    glUniformMatrix4fv(program.Uniform("viewProjection"), 1, GL_FALSE, view.viewProjection.Data());
    glUniform3f(program.Uniform("cameraPosition"), view.cameraPosition.x, view.cameraPosition.y, view.cameraPosition.z);
    // The ambient light and the fog follow the camera's background: a dark sky lights little.
    Vector3 bg = view.background;
    // Weighted brightness of the background, tripled and kept within 0.15 to 1, so that even a
    // black sky leaves some ambient light. The default background (0.2, 0.3, 0.45) gives 0.29 × 3
    // = 0.87.
    float brightness = Mathf::Clamp((0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z) * 3.0f, 0.15f, 1.0f);
    Vector3 skyAmbient = ToLinear(Mix(bg, {1, 1, 1}, 0.35f) * brightness);
    Vector3 groundAmbient = ToLinear(Mix(bg, {0.25f, 0.22f, 0.2f}, 0.6f) * (0.6f * brightness));
    Vector3 fog = ToLinear({std::min(bg.x * 1.35f + 0.07f, 1.0f), std::min(bg.y * 1.35f + 0.07f, 1.0f),
                            std::min(bg.z * 1.35f + 0.07f, 1.0f)});
    glUniform3f(program.Uniform("skyAmbient"), skyAmbient.x, skyAmbient.y, skyAmbient.z);
    glUniform3f(program.Uniform("groundAmbient"), groundAmbient.x, groundAmbient.y, groundAmbient.z);
    glUniform3f(program.Uniform("fogColor"), fog.x, fog.y, fog.z);
    // Fog nears full strength at half the far plane: for 1000 the density is 0.0044, and at 500
    // units 1 - exp(-2.2²) is 0.99. The floor of 40 keeps a short far plane from drowning close
    // objects.
    glUniform1f(program.Uniform("fogDensity"), 2.2f / std::max(view.farPlane * 0.5f, 40.0f));
    // The plain lit program declares none of the uniforms below.
    if (!shadowView.on) return;
    glUniformMatrix4fv(program.Uniform("lightViewProjection"), 1, GL_FALSE, shadowView.viewProjection.Data());
    glUniform1f(program.Uniform("shadowTexel"), shadowView.texel);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow.depth);
    glUniform1i(program.Uniform("shadowMap"), 0);
}

void SceneDraw::Draw(Scene& scene, const FrameView& view, const RenderQuality& quality, gl::Target& target) {
    LightSet lights = GatherLights(scene, view);
    ShadowView shadowView = FitShadow(lights, view, quality);
    Collect(scene, view, lights, shadowView);
    // The shadow pass switches framebuffer and viewport, so it has to finish before the target is
    // bound.
    if (shadowView.on) DrawShadows(shadowView.viewProjection, quality.shadowMapSize);
    gl::Program& program = shadowView.on ? litShadowed : lit;

    target.Bind();
    glClearColor(0, 0, 0, 1);
    // glClear obeys the depth mask, so writing must be on first.
    glDepthMask(GL_TRUE);
    // Colour needs no clearing, as the opaque meshes and the sky together write every pixel of
    // both attachments.
    glClear(GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    // Equality must pass: the sky lies at depth 1, the very value the buffer was cleared to.
    glDepthFunc(GL_LEQUAL);
    SetFrameUniforms(program, view, shadowView);
    glDisable(GL_BLEND);
    DrawItems(opaque, program, lights, shadowView.on);
    // The sky fills only what the opaque meshes left uncovered, at the far plane, so that no
    // pixel is shaded twice; what is transparent blends over it.
    DrawSky(view);
    if (!transparent.empty()) {
        // DrawSky switched to its own program.
        program.Use();
        glEnable(GL_BLEND);
        // Colours mix by alpha, so 0.25 takes a quarter of the mesh and three quarters of what
        // lies behind, while the target's own alpha stays as it was. The glow attachment blends
        // the same way.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        // Transparent meshes are tested against the opaque depth but leave none, so one cannot
        // hide another that is drawn later.
        glDepthMask(GL_FALSE);
        DrawItems(transparent, program, lights, shadowView.on);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Puts culling, winding and the vertex array back to OpenGL's defaults for whatever draws
    // next; depth testing stays on.
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace vh
