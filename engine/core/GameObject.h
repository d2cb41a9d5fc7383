#pragma once
// An object of a scene: name, tag, layer, active flag, transform and components. Objects are
// created through Scene (CreateObject, Instantiate) and released by Destroy.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Transform.h"

namespace vh {

class Component;
class Scene;
class App;

// Layer numbers with a meaning to the engine.
namespace Layers {
constexpr int Default = 0;
constexpr int IgnoreRaycast = 2;
constexpr int UI = 5;
}  // namespace Layers

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = Layers::Default;

    Transform& transform() { return xform; }
    const Transform& transform() const { return xform; }
    Scene& scene() const { return *ownerScene; }
    App& app() const;

    bool activeSelf() const { return active; }
    bool activeInHierarchy() const;
    // Activating runs Awake (the first time) and OnEnable; deactivating runs OnDisable and ends
    // the routines of the object's components and of those below it.
    void SetActive(bool value);
    bool isDestroyed() const { return destroyed; }
    // Marked for destruction: destroyed at the end of this frame, being destroyed, or destroyed.
    bool isDestroyPending() const { return destroyPending; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    // Adds a component. On a live, active object its Awake and OnEnable run before this returns;
    // on an object still being built they run when the build completes.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::unique_ptr<T>(new T(std::forward<Args>(args)...));
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (auto& child : xform.children)
            if (T* t = child->template GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &xform; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return components; }

    // True once the object has finished being built (a template spawn or a scene load).
    bool isLive() const { return live; }

private:
    friend class Scene;
    friend class Transform;
    void Attach(std::unique_ptr<Component> c);
    static bool IsGone(const Component* c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (auto& child : xform.children) child->CollectInChildren(out, includeInactive);
    }

    Scene* ownerScene;
    Transform xform;
    std::vector<std::unique_ptr<Component>> components;
    bool active = true;
    bool live = false;
    bool destroyed = false;
    bool destroyPending = false;
    bool survivesLoad = false;
    // "Active in the hierarchy", kept until this object or one above it is activated,
    // deactivated or re-parented.
    mutable bool activeKnown = false;
    mutable bool activeCached = false;
    void ForgetActive();
};

}  // namespace vh
