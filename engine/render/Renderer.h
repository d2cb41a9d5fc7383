#pragma once
// The engine system that draws the active scene at the end of each frame into the current
// OpenGL context's window: the 3D image of the main camera (sky, lit meshes, shadows) through
// the post-processing of the scene's volume, at the resolution of the quality level, then the
// canvases at the window's full size. Made and used only while a window's context is current;
// headless Apps have none.
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"

namespace vh {

class App;

class Renderer : public EngineSystem {
public:
    Renderer();
    ~Renderer() override;

    void EndFrame(Scene& scene) override;
    // Writes a PNG of the next frame drawn (3D image and canvas), before it is shown.
    void RequestScreenshot(std::string path);
    // Frees every OpenGL object while the context is still current; later frames draw nothing.
    void Shutdown();

    long framesDrawn() const { return drawn; }
    // Texts rasterised into textures since the start (unchanged texts are not rasterised again).
    long textsRasterised() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts;
    std::string pendingScreenshot;
    long drawn = 0;
};

}  // namespace vh
