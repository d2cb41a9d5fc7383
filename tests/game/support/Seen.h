#pragma once
// A set of objects a test has already met, by identity: each entry holds a handle, which keeps
// the object's memory alive, so an object created later can never take a remembered one's
// address and pass for it (a raw pointer set would, once the allocator reuses freed memory).
#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/core/Ref.h"

namespace vh::test {

template <class T>
class Seen {
public:
    bool Contains(const T* object) const {
        return std::any_of(refs.begin(), refs.end(), [object](const Ref<T>& r) { return r.Get() == object; });
    }
    // Adds `object` unless it is already there.
    void Insert(T* object) {
        if (!Contains(object)) refs.emplace_back(object);
    }
    size_t size() const { return refs.size(); }
    bool empty() const { return refs.empty(); }

private:
    std::vector<Ref<T>> refs;
};

}  // namespace vh::test
