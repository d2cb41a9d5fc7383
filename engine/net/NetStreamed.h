#pragma once
// State streams. A component that inherits NetStreamed has its state written on the client that
// writes its networked object and read on every other client, at the stream rate. The streamed
// components of one object are called in their order on the object, on every client, and their
// values follow each other in one packet, so writer and reader must write and read the same
// kinds in the same order.
#include <vector>

#include "engine/net/NetValue.h"

namespace vh {

class StateWriter {
public:
    template <class T>
    void Write(const T& value) {
        values.push_back(ToValue(value));
    }
    const std::vector<Value>& Values() const { return values; }
    std::vector<Value> Take() { return std::move(values); }

private:
    std::vector<Value> values;
};

class StateReader {
public:
    explicit StateReader(const std::vector<Value>& values) : values(&values) {}

    // Reads the next value into `out`; false (and every later read false too) when the stream
    // has ended or holds another kind there.
    template <class T>
    bool Read(T& out) {
        if (failed || next >= values->size() || !FromValue((*values)[next], out)) return failed = true, false;
        ++next;
        return true;
    }
    bool Failed() const { return failed; }
    // True when every value has been read.
    bool AtEnd() const { return next >= values->size(); }

private:
    const std::vector<Value>* values;
    size_t next = 0;
    bool failed = false;
};

class NetStreamed {
public:
    virtual ~NetStreamed() = default;
    // On the writing client, at the stream rate.
    virtual void WriteState(StateWriter& stream) = 0;
    // On every other client, when the writer's values arrive.
    virtual void ReadState(StateReader& stream) = 0;
};

}  // namespace vh
