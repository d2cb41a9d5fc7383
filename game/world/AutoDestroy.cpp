/*
 * Schedules its object's removal on waking; later changes to `seconds` have no effect.
 */
#include "game/world/AutoDestroy.h"

#include "engine/core/Scene.h"

namespace vh {

void AutoDestroy::Awake() { scene().Destroy(gameObject(), seconds); }

}  // namespace vh
