#include "game/foundation/MainCameraCache.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"

namespace vh {

Camera* MainCameraCache::Get() {
    if (kept && kept->isActiveAndEnabled() && kept->gameObject().CompareTag("MainCamera")) return kept.Get();
    kept = Camera::main();
    return kept.Get();
}

}  // namespace vh
