#pragma once
// The 3D pass: the directional light's shadow map, every active mesh renderer the camera sees,
// lit by the scene's lights (each light only lights the layers in its culling mask), then the sky
// gradient where no opaque mesh lies. Writes the lit colour to the bound target's first attachment and the glow that
// feeds the bloom to its second. Internal to the renderer.
#include <vector>

#include "engine/render/Gl.h"
#include "engine/render/Matrix.h"
#include "engine/render/Meshes.h"
#include "engine/render/RenderQuality.h"

namespace vh {

class Scene;
class Camera;
class MeshRenderer;

// The camera's matrices for one frame.
struct FrameView {
    Mat4 view, projection, viewProjection;
    Vector3 cameraPosition, cameraForward;
    float nearPlane = 0.3f, farPlane = 1000.0f;
    Vector3 background{0.2f, 0.3f, 0.45f};
    int cullingMask = ~0;
    float pixelsPerUnit = 1;  // screen pixels covered by one world unit at distance 1

    static FrameView Of(const Camera& camera, int width, int height);
};

class SceneDraw {
public:
    SceneDraw();
    // Draws into `target` (two colour attachments and depth), which is bound on return.
    void Draw(Scene& scene, const FrameView& view, const RenderQuality& quality, gl::Target& target);

private:
    struct Item {
        const MeshRenderer* renderer;
        Mat4 model;
        float ratio;         // a capsule's height over its diameter
        bool detailed;       // large enough on the screen for the fine mesh
        float distance;      // from the camera, for sorting
        int lightMask;
    };
    struct LightSet;
    // The directional light's shadow map for this frame.
    struct ShadowView {
        bool on = false;
        Mat4 viewProjection;
        Vector3 centre;     // of the shadowed area
        float texel = 0;    // world units per shadow-map texel
    };
    static LightSet GatherLights(Scene& scene, const FrameView& view);
    static ShadowView FitShadow(const LightSet& lights, const FrameView& view, const RenderQuality& quality);
    // Sorts the visible renderers into opaque and transparent, and the shadow casters apart.
    void Collect(Scene& scene, const FrameView& view, const LightSet& lights, const ShadowView& shadowView);
    void SetFrameUniforms(gl::Program& program, const FrameView& view, const ShadowView& shadowView);
    // Uploads the lights of `mask` (bits of the light set) as the program's light list.
    static void UseLights(gl::Program& program, int mask, const LightSet& lights, bool shadowOn);
    void DrawSky(const FrameView& view);
    void DrawShadows(const Mat4& lightViewProjection, int size);
    void DrawItems(const std::vector<Item>& items, gl::Program& program, const LightSet& lights, bool shadowOn);

    Meshes meshes;
    gl::Program sky, lit, litShadowed, depthOnly;  // the lit meshes without and with the shadow map
    gl::ShadowTarget shadow;
    GLuint emptyVao = 0;
    std::vector<Item> opaque, transparent, casters;
};

}  // namespace vh
