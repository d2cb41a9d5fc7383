/*
 * Gives value kinds a printable name and finds a property by scanning the list in order.
 */
#include "protocol/Value.h"

namespace vh::protocol {

std::string_view ToString(ValueKind kind) {
    switch (kind) {
        case ValueKind::Int: return "int";
        case ValueKind::Float: return "float";
        case ValueKind::Bool: return "bool";
        case ValueKind::String: return "string";
        case ValueKind::Vector2: return "Vector2";
        case ValueKind::Vector3: return "Vector3";
        case ValueKind::Quaternion: return "Quaternion";
    }
    return "unknown";
}

// The returned pointer refers into `properties` itself, so it lasts only until that list is
// changed or destroyed.
const Value* FindProperty(const Properties& properties, std::string_view key) {
    for (const Property& property : properties)
        if (property.key == key) return &property.value;
    return nullptr;
}

}  // namespace vh::protocol
