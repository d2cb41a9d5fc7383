#pragma once
// Conversions between the engine's vectors and Bullet's (physics sources only). Coordinates
// pass through unchanged: Bullet's dynamics do not depend on the handedness of the axes.
#include <LinearMath/btTransform.h>

#include "engine/core/Math.h"

namespace vh {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace vh
