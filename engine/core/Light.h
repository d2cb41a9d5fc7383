#pragma once
// A light. Spot lights light only the layers in their culling mask.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Light : public Component {
public:
    enum class Type { Directional, Spot, Point };
    Type type = Type::Directional;
    Vector3 color{1, 1, 1};
    float intensity = 1.0f;
    float range = 10.0f;      // spot and point lights, world units
    float spotAngle = 30.0f;  // full cone angle, degrees
    int cullingMask = ~0;     // bit n set: objects on layer n are lit
};

}  // namespace vh
