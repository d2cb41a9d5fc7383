#pragma once
// Ref<T>: a handle to an object or component that outlives it. It keeps the memory alive, tests
// false once the object is destroyed, and still reads the last field values after that.
#include <cstddef>
#include <memory>

namespace vh {

class GameObject;
class Component;
class Transform;

namespace detail {
std::shared_ptr<GameObject> HolderOf(const GameObject* object);
std::shared_ptr<GameObject> HolderOf(const Component* component);
std::shared_ptr<GameObject> HolderOf(const Transform* transform);
// Whether the target still exists: the object itself, or its transform, which lives as long as
// the object does.
bool IsAlive(const GameObject* holder, const GameObject* target);
bool IsAlive(const GameObject* holder, const Transform* target);
// The same for one of the holder's components, which may be destroyed before its object.
bool IsAlive(const GameObject* holder, const Component* target);
}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr(target) {
        if (target) holder = detail::HolderOf(target);
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : holder(other.Holder()), ptr(other.Get()) {}

    // True while the target exists (not destroyed).
    explicit operator bool() const { return ptr && detail::IsAlive(holder.get(), ptr); }
    // The target, also after it was destroyed (its last values stay readable).
    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    T* Get() const { return ptr; }
    // True when a target was ever set, even if it is destroyed now.
    bool IsSet() const { return ptr != nullptr; }
    void Reset() { holder.reset(), ptr = nullptr; }

    const std::shared_ptr<GameObject>& Holder() const { return holder; }

    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(ptr) == static_cast<const void*>(o.Get()); }
    bool operator==(const T* o) const { return ptr == o; }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }

private:
    std::shared_ptr<GameObject> holder;
    T* ptr = nullptr;
};

}  // namespace vh
