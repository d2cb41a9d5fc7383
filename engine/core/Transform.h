#pragma once
// An object's place in the hierarchy and in the world: local position, rotation and scale
// relative to its parent, the parent, and the ordered children. World values are derived on
// demand from the chain of parents.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace vh {

class GameObject;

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

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    // The product of the scales along the chain (no shear is modelled).
    Vector3 lossyScale() const;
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

    // Incremented on every change of this transform's local pose; the physics engine compares
    // world poses, this only makes cheap change tests possible.
    unsigned version() const { return changeVersion; }

private:
    friend class GameObject;
    friend class Scene;
    GameObject* owner;
    Transform* parentTransform = nullptr;
    std::vector<std::shared_ptr<GameObject>> children;
    Vector3 localPos;
    Quaternion localRot;
    Vector3 localScl = Vector3::One();
    unsigned changeVersion = 0;
};

}  // namespace vh
