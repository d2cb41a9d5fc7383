#pragma once
// One class that either writes fields to a byte buffer or reads them back, so that each message
// is described by a single function used in both directions. Reads check every bound: a value
// out of range, a length past the end or a value of an unknown kind makes the read fail, and
// every later call on the stream fails too. Writes check the same bounds, so a message that
// could not be read back is never sent. Integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "protocol/Value.h"

namespace vh::protocol {

class WireStream {
public:
    // A stream that appends to `out`.
    explicit WireStream(std::vector<uint8_t>& out) : out(&out) {}
    // A stream that reads `in`, which must outlive it.
    explicit WireStream(std::span<const uint8_t> in) : in(in) {}

    bool Reading() const { return out == nullptr; }
    // False once any field failed.
    bool Ok() const { return ok; }
    // True when a read stream consumed every byte without failing (trailing bytes are an error).
    bool Finished() const { return ok && (!Reading() || position == in.size()); }

    bool U8(uint8_t& value, uint8_t min = 0, uint8_t max = UINT8_MAX);
    bool I32(int32_t& value, int32_t min = INT32_MIN, int32_t max = INT32_MAX);
    // Finite values only: NaN and infinities fail in both directions.
    bool F32(float& value);
    bool Bool(bool& value);
    // `minLength` to `maxLength` bytes.
    bool String(std::string& value, size_t maxLength, size_t minLength = 0);
    // A count of list entries (two bytes), at most `max`; writing, `count` is the list's size.
    bool Count(size_t& count, size_t max);
    // A value with its kind byte.
    bool Any(Value& value);
    bool Vector(WireVector3& value);
    bool Rotation(WireQuaternion& value);
    // A list of values of at most `max` entries.
    bool Values(std::vector<Value>& values, size_t max);
    // Properties with distinct, non-empty keys.
    bool Props(Properties& properties);

    // An enumeration stored as one byte below `count`.
    template <class E>
    bool Enum(E& value, uint8_t count) {
        uint8_t raw = static_cast<uint8_t>(value);
        if (!U8(raw, 0, static_cast<uint8_t>(count - 1))) return false;
        value = static_cast<E>(raw);
        return true;
    }

private:
    bool Fail() { return ok = false; }
    bool Raw(void* bytes, size_t size);

    std::vector<uint8_t>* out = nullptr;
    std::span<const uint8_t> in;
    size_t position = 0;
    bool ok = true;
};

}  // namespace vh::protocol
