#pragma once
// What an object looks like: one primitive shape with a material. The renderer draws it at the
// object's world pose, scaled by the transform's scale and the renderer's own `size`.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Quad };

struct Material {
    Vector3 color{0.8f, 0.8f, 0.8f};
    float alpha = 1.0f;
    Vector3 emission{0, 0, 0};  // added light, drives the bloom
    float metallic = 0.0f;
    float smoothness = 0.3f;
};

class MeshRenderer : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Material material;
    Vector3 size{1, 1, 1};      // the shape's extent before the transform's scale
    Vector3 offset{0, 0, 0};    // local offset of the shape from the object's origin
    Quaternion rotation;        // local rotation of the shape
    bool castShadows = true;
};

}  // namespace vh
