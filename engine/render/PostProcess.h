#pragma once
// The post-processing stack as a model: a layer on a camera that turns the stack on for what the
// camera draws, and a scene volume whose profile holds four effects. Each effect is a switch with
// the few values the renderer needs; headless runs keep only the model.
#include "engine/core/Component.h"

namespace vh {

// On a camera: while enabled, the camera's image goes through the scene's enabled volume.
class PostProcessLayer : public Component {};

// The scene's post-processing volume. Enabled: its effects apply to cameras with an enabled layer.
class PostProcessVolume : public Component {
public:
    struct Bloom {
        bool active = true;
        float intensity = 1.0f;  // strength of the glow added around bright and emissive pixels
        float threshold = 1.0f;  // brightness above which pixels glow
    };
    struct DepthOfField {
        bool active = true;
        float focusDistance = 6.0f;  // world units from the camera that stay sharp
        float aperture = 5.6f;       // f-number: lower blurs more outside the focus
    };
    struct Vignette {
        bool active = true;
        float intensity = 0.35f;  // 0..1 darkening toward the screen's corners
    };
    struct AmbientOcclusion {
        bool active = true;
        float intensity = 0.8f;  // 0..1 darkening of creases and contact points
    };

    Bloom bloom;
    DepthOfField depthOfField;
    Vignette vignette;
    AmbientOcclusion ambientOcclusion;
};

}  // namespace vh
