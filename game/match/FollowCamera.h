#pragma once
// The scene's camera: it takes the gun this device controls, keeps a fixed offset to it, eases
// toward it after every frame's updates and then keeps inside the bounds of its game type.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace vh {

class FollowCamera : public Component {
public:
    // The camera's mode, one per game type.
    enum class Gameplay : int { Gameplay1 = 0, Gameplay2 = 1, Gameplay3 = 2, Gameplay4 = 3 };

    // The camera's transform (own, at start).
    Transform* myTransform = nullptr;
    // The followed gun.
    Ref<Transform> target;
    // Fraction of the remaining way covered per frame, clamped to 0..1.
    float smoothTime = 0.3f;
    // Target position minus camera position, fixed when the target is taken.
    Vector3 offset;
    Gameplay gameplay = Gameplay::Gameplay1;
    // Request to re-take the offset from the current positions (set when the target switches).
    bool onceTime1 = false;
    // Highest camera height reached in Gameplay4.
    float beforePositionY = 0;
    // The camera has not yet registered itself with the match controller.
    bool onceTimeSetupCamera = true;

    void Start() override;
    void LateUpdate() override;

private:
    void TakeMainPlayer();
    void FollowShooter();
    void Bound(Vector3& position);
};

}  // namespace vh
