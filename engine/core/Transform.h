#pragma once
// An object's place in the hierarchy and in the world: local position, rotation and scale
// relative to its parent, the parent, and the ordered children. World values are derived from
// the chain of parents once per change and kept until this transform or one above it changes.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace vh {

class GameObject;
class Transform;

// Told when a watched transform's world pose or scale may have changed (by a change to it or to
// one above it), once per change after its world values were last read.
class TransformWatcher {
public:
    virtual void WorldChanged(Transform& transform) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(GameObject& owner) : owner(&owner) {}

    GameObject& gameObject() const { return *owner; }

    Vector3 localPosition() const { return localPos; }
    Quaternion localRotation() const { return localRot; }
    Vector3 localScale() const { return localScl; }
    Vector3 localEulerAngles() const { return localRot.EulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const {
        KnowWorld();
        return worldPos;
    }
    Quaternion rotation() const {
        KnowWorld();
        return worldRot;
    }
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    // The product of the scales along the chain (no shear is modelled).
    Vector3 lossyScale() const {
        KnowWorld();
        return worldScl;
    }
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    void Translate(Vector3 worldDelta) { SetPosition(position() + worldDelta); }
    void Rotate(Vector3 eulerDegrees);  // about the local axes
    // Turns so that forward points at `target`.
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }

    Transform* parent() const { return parentTransform; }
    Transform& root();
    // Re-parents; by default the world pose is kept and the local one recomputed.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children.size()); }
    Transform& GetChild(int index) const;
    // The descendant at a path of child names such as "Canvas/Heart/HPText", or null.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    bool IsChildOf(const Transform& other) const;

    // Incremented on every change of this transform's local pose or parent.
    unsigned version() const { return changeVersion; }
    // Incremented whenever the world pose or scale may have changed (a change here or above);
    // equal values mean the world values read the same as when it was last looked at.
    unsigned worldVersion() const { return worldChanges; }
    // Incremented on every change of the local pose or parent of a transform below this one (one
    // that joins or leaves the subtree included): equal values mean every transform below reads
    // the same local values, in the same places, as when it was last looked at.
    unsigned belowVersion() const { return belowChanges; }
    // Sets (or with null clears) the one watcher of this transform.
    void Watch(TransformWatcher* w) { watcher = w; }
    TransformWatcher* watcherOf() const { return watcher; }

private:
    friend class GameObject;
    friend class Scene;
    // After a change of the local pose or the parent: drops the world values kept here and below,
    // and tells the transforms above.
    void Changed();
    void TellAbove();
    void ForgetWorld();
    // Brings the kept world values up to date from the parent's.
    void KnowWorld() const {
        if (!worldKnown) FindWorld();
    }
    void FindWorld() const;

    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<std::shared_ptr<GameObject>> children;
    Vector3 localPos;
    Quaternion localRot;
    Vector3 localScl = Vector3::One();
    unsigned changeVersion = 0;
    unsigned worldChanges = 0;
    unsigned belowChanges = 0;
    TransformWatcher* watcher = nullptr;
    // World values kept since the last change. A transform whose values are known has a parent
    // whose values are known, so forgetting stops at a transform that already forgot.
    mutable bool worldKnown = false;
    mutable Vector3 worldPos;
    mutable Quaternion worldRot;
    mutable Vector3 worldScl;
};

}  // namespace vh
