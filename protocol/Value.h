#pragma once
// The typed values that remote calls, state streams and room properties carry: the kind travels
// with each value, so a receiver can check it against the types it expects.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vh::protocol {

// Plain vectors as they travel; the engine converts them to and from its own math types.
struct WireVector2 {
    float x = 0, y = 0;
    bool operator==(const WireVector2&) const = default;
};
struct WireVector3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const WireVector3&) const = default;
};
struct WireQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
    bool operator==(const WireQuaternion&) const = default;
};

// The order of the alternatives is the kind byte on the wire: do not reorder.
using Value = std::variant<int32_t, float, bool, std::string, WireVector2, WireVector3, WireQuaternion>;

enum class ValueKind : uint8_t { Int, Float, Bool, String, Vector2, Vector3, Quaternion };
constexpr uint8_t kValueKindCount = 7;

inline ValueKind KindOf(const Value& value) { return static_cast<ValueKind>(value.index()); }
std::string_view ToString(ValueKind kind);

// A named room property (matchmaking filters compare them by kind and value).
struct Property {
    std::string key;
    Value value;
    bool operator==(const Property&) const = default;
};
using Properties = std::vector<Property>;

// The value of `key` in `properties`, or nullptr.
const Value* FindProperty(const Properties& properties, std::string_view key);

}  // namespace vh::protocol
