#include "game/world/ObjectRotation.h"

#include "engine/core/App.h"

namespace vh {

void ObjectRotation::Update() {
    float step = speed * app().time.deltaTime;
    Vector3 euler = transform().eulerAngles();
    if (typeRotation == TypeRotation::Right) {
        euler.y += step;
        transform().SetEulerAngles(euler);
        if (transform().eulerAngles().y >= 25) typeRotation = TypeRotation::Left;
    } else {
        euler.y -= step;
        transform().SetEulerAngles(euler);
        if (transform().eulerAngles().y >= 335) typeRotation = TypeRotation::Right;
    }
}

}  // namespace vh
