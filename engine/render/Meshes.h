#pragma once
// The primitive meshes, built once per context: box, sphere, cylinder and quad of unit extent
// centred on the origin, and capsules per height-to-diameter ratio (their round ends must not be
// stretched). Round shapes come in two levels of detail: the coarse one for objects that are
// small on the screen and for the shadow map. Vertices are position + normal. Internal to the
// renderer.
#include <epoxy/gl.h>

#include <map>
#include <memory>

#include "engine/core/MeshRenderer.h"

namespace vh {

struct Mesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei indexCount = 0;
    ~Mesh();
    void Draw() const;
};

class Meshes {
public:
    // The mesh of a shape. For a capsule, `ratio` is its height over its diameter (≥ 1); the
    // returned mesh is `ratio` units tall and must be drawn with its height scaled by 1/ratio.
    const Mesh& Get(PrimitiveShape shape, float ratio, bool detailed);
    // The ratio a capsule mesh is actually built with for a requested one.
    static float CapsuleRatio(float requested);

private:
    std::unique_ptr<Mesh> box, quad;
    std::unique_ptr<Mesh> sphere[2], cylinder[2];     // [coarse, detailed]
    std::map<int, std::unique_ptr<Mesh>> capsules[2];  // by ratio in tenths
};

}  // namespace vh
