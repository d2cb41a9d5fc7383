/*
 * Keeps the last camera found and repeats the scene search only when a check on it fails.
 */
#include "game/foundation/MainCameraCache.h"

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace vh {

Camera* MainCameraCache::Get() {
    std::shared_ptr<GameObject> object = keptObject.lock();
    // The lock comes first because kept is a raw pointer, usable only while its object exists.
    if (object && detail::IsAlive(object.get(), kept) && kept->isActiveAndEnabled() &&
        kept->gameObject().CompareTag("MainCamera"))
        return kept;
    kept = Camera::main();
    keptObject = kept ? kept->gameObject().weak_from_this() : std::weak_ptr<GameObject>();
    return kept;
}

}  // namespace vh
