#pragma once
// What each quality level costs the renderer: the resolution the scene is drawn at, the shadow
// map and the sample counts of the screen-space effects. Internal to the renderer; the effects
// themselves are switched by the scene's post-processing model.

namespace vh {

struct RenderQuality {
    float resolutionScale = 1.0f;  // of the window's size, for the 3D image (the canvas is always full size)
    int shadowMapSize = 0;         // 0: no shadows
    int occlusionSamples = 0;      // 0: ambient occlusion skipped even when switched on
    int bloomPasses = 1;           // 1..3: how far the glow spreads

    static RenderQuality ForLevel(int level) {
        switch (level) {
        case 0: return {0.5f, 0, 0, 1};
        case 1: return {0.7f, 0, 6, 1};
        case 2: return {0.85f, 1024, 8, 2};
        case 3: return {1.0f, 2048, 10, 2};
        case 4: return {1.0f, 2048, 12, 3};
        default: return {1.0f, 2048, 12, 3};
        }
    }
};

}  // namespace vh
