/*
 * Encodes and decodes message fields with the same functions, the direction being fixed by which
 * constructor made the stream. Composite fields are built from the small ones, and these end in
 * Raw, which appends to the output or copies from the input and advances the position; only a
 * string's text is read without it. The first failure clears `ok`, after which Raw refuses
 * everything. Bytes written before a failure stay in the output, so a caller must check the result
 * before using the buffer.
 */
#include "protocol/WireStream.h"

#include <cmath>
#include <cstring>

#include "protocol/Protocol.h"

namespace vh::protocol {

bool WireStream::Raw(void* bytes, size_t size) {
    if (!ok) return false;
    if (!Reading()) {
        auto* p = static_cast<const uint8_t*>(bytes);
        out->insert(out->end(), p, p + size);
        return true;
    }
    // `position` never passes the end, so this subtraction cannot wrap, whereas `position + size`
    // could.
    if (in.size() - position < size) return Fail();
    std::memcpy(bytes, in.data() + position, size);
    position += size;
    return true;
}

bool WireStream::U8(uint8_t& value, uint8_t min, uint8_t max) {
    // Checked before Raw when writing, so that a value out of range adds no byte; a read can only
    // be checked afterwards.
    if (!Reading() && (value < min || value > max)) return Fail();
    if (!Raw(&value, 1)) return false;
    return (value >= min && value <= max) || Fail();
}

bool WireStream::I32(int32_t& value, int32_t min, int32_t max) {
    if (!Reading() && (value < min || value > max)) return Fail();
    uint8_t bytes[4];
    auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    if (!Raw(bytes, 4)) return false;
    bits = 0;
    for (int i = 0; i < 4; ++i) bits |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    value = static_cast<int32_t>(bits);
    return (value >= min && value <= max) || Fail();
}

bool WireStream::F32(float& value) {
    if (!Reading() && !std::isfinite(value)) return Fail();
    // The float's bit pattern travels as an integer over the full range, which gives it the same
    // byte order.
    int32_t bits;
    std::memcpy(&bits, &value, 4);
    if (!I32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return std::isfinite(value) || Fail();
}

bool WireStream::Bool(bool& value) {
    uint8_t raw = value ? 1 : 0;
    if (!U8(raw, 0, 1)) return false;
    value = raw == 1;
    return true;
}

bool WireStream::Count(size_t& count, size_t max) {
    if (!Reading() && count > max) return Fail();
    // Two bytes hold at most 65535, so `max` must not exceed that. A count of 300 travels as 44, 1
    // and is read back as 44 + 256.
    uint8_t bytes[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
    if (!Raw(bytes, 2)) return false;
    count = bytes[0] | (static_cast<size_t>(bytes[1]) << 8);
    return count <= max || Fail();
}

bool WireStream::String(std::string& value, size_t maxLength, size_t minLength) {
    size_t length = value.size();
    if (!Count(length, maxLength)) return false;
    if (length < minLength) return Fail();
    if (Reading()) {
        // Tested before assigning, so a false length cannot cause an allocation larger than the
        // input left.
        if (in.size() - position < length) return Fail();
        value.assign(reinterpret_cast<const char*>(in.data() + position), length);
        position += length;
        return true;
    }
    return Raw(value.data(), length);
}

bool WireStream::Vector(WireVector3& value) { return F32(value.x) && F32(value.y) && F32(value.z); }

bool WireStream::Rotation(WireQuaternion& value) {
    return F32(value.x) && F32(value.y) && F32(value.z) && F32(value.w);
}

bool WireStream::Any(Value& value) {
    auto kind = KindOf(value);
    if (!Enum(kind, kValueKindCount)) return false;
    // The variant must hold the alternative just read before std::get below, which throws on any
    // other.
    if (Reading()) {
        switch (kind) {
            case ValueKind::Int: value = int32_t{0}; break;
            case ValueKind::Float: value = 0.0f; break;
            case ValueKind::Bool: value = false; break;
            case ValueKind::String: value = std::string(); break;
            case ValueKind::Vector2: value = WireVector2{}; break;
            case ValueKind::Vector3: value = WireVector3{}; break;
            case ValueKind::Quaternion: value = WireQuaternion{}; break;
        }
    }
    switch (kind) {
        case ValueKind::Int: return I32(std::get<int32_t>(value));
        case ValueKind::Float: return F32(std::get<float>(value));
        case ValueKind::Bool: return Bool(std::get<bool>(value));
        case ValueKind::String: return String(std::get<std::string>(value), kMaxStringLength);
        case ValueKind::Vector2: {
            auto& v = std::get<WireVector2>(value);
            return F32(v.x) && F32(v.y);
        }
        case ValueKind::Vector3: return Vector(std::get<WireVector3>(value));
        case ValueKind::Quaternion: return Rotation(std::get<WireQuaternion>(value));
    }
    return Fail();
}

bool WireStream::Values(std::vector<Value>& values, size_t max) {
    size_t count = values.size();
    if (!Count(count, max)) return false;
    // Count has already bounded the size by `max`; a later failure leaves the list partly filled.
    if (Reading()) values.resize(count);
    for (Value& value : values)
        if (!Any(value)) return false;
    return true;
}

bool WireStream::Props(Properties& properties) {
    size_t count = properties.size();
    if (!Count(count, kMaxProperties)) return false;
    if (Reading()) properties.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Property& property = properties[i];
        if (!String(property.key, kMaxPropertyKeyLength, 1) || !Any(property.value)) return false;
        // Each key is compared with those before it, in both directions, so a list with duplicates
        // can be neither written nor read.
        for (size_t j = 0; j < i; ++j)
            if (properties[j].key == property.key) return Fail();
    }
    return true;
}

}  // namespace vh::protocol
