#pragma once
// The base of every component. The engine calls the lifecycle methods in the frame order of the
// App (see App.h); a component is updated only while it is enabled and its object is active.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace vh {

class App;
class Scene;
class GameObject;
class Transform;
class Collider;
class Rigidbody;
struct Collision;

class Component {
public:
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    Scene& scene() const;
    App& app() const;

    bool enabled() const { return isEnabled; }
    // Enabling or disabling runs OnEnable / OnDisable when the object is active.
    void SetEnabled(bool value);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool isDestroyed() const { return destroyed; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // While off, the scene leaves this component out of its update passes (one with nothing to
    // do until something tells it); on again, it is updated from the next pass, in its place
    // among the others. On at first.
    void SetUpdating(bool on);

    // Starts a routine: its first step runs now; later steps after the frame's updates.
    void StartRoutine(Routine routine);
    // Ends every routine this component started.
    void StopAllRoutines();

    // Lifecycle, in the order the engine calls them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the three per-frame methods do nothing and tell the scene so: a
    // component without its own is not called for that phase again.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}
    // A child joined or left this object's transform (at run time; also while disabled).
    virtual void OnTransformChildrenChanged() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationPause(bool paused) {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Scene;
    // Marks a per-frame phase as one this component has no method of its own for.
    void LeavePhase(unsigned char phase);
    // Records that OnEnable ran (true) or OnDisable did (false); that Start ran.
    void SetEnableNotified(bool value) {
        enableNotified = value;
        inPasses = value && started;
    }
    void MarkStarted() {
        started = true;
        inPasses = enableNotified;
    }
    GameObject* owner = nullptr;
    bool isEnabled = true;
    bool awoken = false;
    bool started = false;
    bool enableNotified = false;  // OnEnable ran and OnDisable has not
    // Started, and OnEnable ran and OnDisable has not (enabled, on an active object, not
    // destroyed): the update passes call it. One flag, so that a pass tests one byte per call.
    bool inPasses = false;
    bool destroyed = false;
    bool pendingStart = false;
    int registryIndex = -1;
    uint64_t searchedAs = 0;  // bit i: in the scene's i-th list of a type searched for
    // Bits of the per-frame phases whose base method ran (see Scene::Phase), and the places in
    // the scene's phase lists.
    unsigned char idlePhases = 0;
    int phaseSlots[3] = {-1, -1, -1};
};

}  // namespace vh

#include "engine/core/GameObject.h"

namespace vh {
inline Transform& Component::transform() const { return owner->transform(); }
inline Scene& Component::scene() const { return owner->scene(); }
template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}
}  // namespace vh
