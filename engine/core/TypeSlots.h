#pragma once
// Pointers kept by type for lookups made every frame (an App's services, a scene's extensions):
// each type gets a number on its first use in the process, its place in every such table, so
// that a lookup indexes a vector instead of searching a map whose type keys compare by name.
#include <cstddef>
#include <vector>

namespace vh {

class TypeSlots {
public:
    template <class T>
    void* Find() const {
        size_t slot = SlotOf<T>();
        return slot < slots.size() ? slots[slot] : nullptr;
    }
    template <class T>
    void Keep(void* pointer) {
        size_t slot = SlotOf<T>();
        if (slot >= slots.size()) slots.resize(slot + 1, nullptr);
        slots[slot] = pointer;
    }
    void Clear() { slots.clear(); }

private:
    template <class T>
    static size_t SlotOf() {
        static const size_t slot = NextSlot();
        return slot;
    }
    static size_t NextSlot();

    std::vector<void*> slots;
};

}  // namespace vh
