/*
 * Works out whether an object is active, attaches its components and reports activity changes to
 * the scene. Activity is computed from the parent chain on demand and cached; SetActive clears the
 * cache below the object before asking again. The detail functions find the object that owns a
 * component or transform and tell whether the target still counts as alive.
 */
#include "engine/core/GameObject.h"

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace vh {

GameObject::GameObject(Scene& scene, std::string name) : name(std::move(name)), ownerScene(&scene), xform(*this) {}

GameObject::~GameObject() = default;

App& GameObject::app() const { return ownerScene->app(); }

bool GameObject::activeInHierarchy() const {
    if (destroyed) return false;
    if (!activeKnown) {
        const Transform* parent = xform.parent();
        activeCached = active && (!parent || parent->gameObject().activeInHierarchy());
        activeKnown = true;
    }
    return activeCached;
}

void GameObject::ForgetActive() {
    activeKnown = false;
    for (auto& child : xform.children) child->ForgetActive();
}

void GameObject::SetActive(bool value) {
    if (active == value) return;
    // Read before the flag changes, so that only a real change is notified: under an inactive
    // parent both answers are false and the scene hears nothing.
    bool was = activeInHierarchy();
    active = value;
    ForgetActive();
    bool now = activeInHierarchy();
    if (live && was != now) ownerScene->NotifyActivation(*this, now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner and the list entry must be in place before Awaken, since Component reaches its
    // object, scene and siblings through them.
    raw->owner = this;
    components.push_back(std::move(c));
    if (live && activeInHierarchy()) ownerScene->Awaken(*this);
    (void)raw;
}

bool GameObject::IsGone(const Component* c) { return c->isDestroyed(); }

namespace detail {
std::shared_ptr<GameObject> HolderOf(const GameObject* object) {
    return const_cast<GameObject*>(object)->shared_from_this();
}
std::shared_ptr<GameObject> HolderOf(const Component* component) { return HolderOf(&component->gameObject()); }
std::shared_ptr<GameObject> HolderOf(const Transform* transform) { return HolderOf(&transform->gameObject()); }
bool IsAlive(const GameObject* holder, const GameObject*) { return holder && !holder->isDestroyed(); }
// A transform is a member of its object, so the holder's state decides alone.
bool IsAlive(const GameObject* holder, const Transform*) { return IsAlive(holder, holder); }
bool IsAlive(const GameObject* holder, const Component* target) {
    return holder && !holder->isDestroyed() && !target->isDestroyed();
}
}  // namespace detail

}  // namespace vh
