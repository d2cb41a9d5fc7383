/*
 * Two overload sets convert in opposite directions: ToValue picks the variant alternative from the
 * argument's static type, and FromValue is selected by the type of its out parameter, which it
 * leaves untouched on failure. StateWriter and NetService::Rpc pack with the first; StateReader
 * and RpcReceiver unpack with the second. KindFor names the same kinds at compile time, so a new
 * handler type needs a ToValue, a FromValue and a branch there.
 */
#pragma once
// Engine values to and from the typed values the room service carries: int, float, bool,
// strings, Vector2, Vector3 and Quaternion. A read succeeds only when the kind is exactly the
// one asked for (an int is not read as a float).
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Math.h"
#include "protocol/Value.h"

namespace vh {

using protocol::Value;

inline Value ToValue(int v) { return Value{int32_t{v}}; }
inline Value ToValue(float v) { return Value{v}; }
inline Value ToValue(bool v) { return Value{v}; }
inline Value ToValue(std::string v) { return Value{std::move(v)}; }
// Copies the characters, so the value may outlive the viewed text.
inline Value ToValue(std::string_view v) { return Value{std::string(v)}; }
// Without this overload a literal would become a bool, since pointer-to-bool outranks the
// conversion to std::string. The pointer must not be null.
inline Value ToValue(const char* v) { return Value{std::string(v)}; }
inline Value ToValue(Vector2 v) { return Value{protocol::WireVector2{v.x, v.y}}; }
inline Value ToValue(Vector3 v) { return Value{protocol::WireVector3{v.x, v.y, v.z}}; }
inline Value ToValue(Quaternion q) { return Value{protocol::WireQuaternion{q.x, q.y, q.z, q.w}}; }

inline bool FromValue(const Value& value, int& out) {
    auto* v = std::get_if<int32_t>(&value);
    // The comma expression assigns only after the kind matched, then yields true: a Value holding
    // float 3 returns false here.
    return v && (out = *v, true);
}
inline bool FromValue(const Value& value, float& out) {
    auto* v = std::get_if<float>(&value);
    return v && (out = *v, true);
}
inline bool FromValue(const Value& value, bool& out) {
    auto* v = std::get_if<bool>(&value);
    return v && (out = *v, true);
}
inline bool FromValue(const Value& value, std::string& out) {
    auto* v = std::get_if<std::string>(&value);
    return v && (out = *v, true);
}
inline bool FromValue(const Value& value, Vector2& out) {
    auto* v = std::get_if<protocol::WireVector2>(&value);
    return v && (out = {v->x, v->y}, true);
}
inline bool FromValue(const Value& value, Vector3& out) {
    auto* v = std::get_if<protocol::WireVector3>(&value);
    return v && (out = {v->x, v->y, v->z}, true);
}
inline bool FromValue(const Value& value, Quaternion& out) {
    auto* v = std::get_if<protocol::WireQuaternion>(&value);
    if (!v) return false;
    out.x = v->x, out.y = v->y, out.z = v->z, out.w = v->w;
    return true;
}

// The kind a parameter of type T takes on the wire.
template <class T>
constexpr protocol::ValueKind KindFor() {
    using U = std::decay_t<T>;
    // Decay has stripped const and references, so a const std::string& parameter maps to String.
    if constexpr (std::is_same_v<U, int>) return protocol::ValueKind::Int;
    else if constexpr (std::is_same_v<U, float>) return protocol::ValueKind::Float;
    else if constexpr (std::is_same_v<U, bool>) return protocol::ValueKind::Bool;
    else if constexpr (std::is_same_v<U, std::string>) return protocol::ValueKind::String;
    else if constexpr (std::is_same_v<U, Vector2>) return protocol::ValueKind::Vector2;
    else if constexpr (std::is_same_v<U, Vector3>) return protocol::ValueKind::Vector3;
    else {
        // The condition depends on T, so it fires only for an unsupported type. string_view and
        // const char* can be sent, but a handler must take std::string.
        static_assert(std::is_same_v<U, Quaternion>, "remote values are int, float, bool, std::string, Vector2, "
                                                     "Vector3 or Quaternion");
        return protocol::ValueKind::Quaternion;
    }
}

}  // namespace vh
