/*
 * Keeps poses as local values and derives world values from the chain of parents on demand. A
 * setter stores a local value and calls Changed, which raises the version counters and marks the
 * world values here and below as unknown; the next read of a world value runs FindWorld, which
 * fills the chain from the top down. World setters convert into the parent's space and then take
 * the same path.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace vh {

void Transform::Changed() {
    ++changeVersion;
    TellAbove();
    ForgetWorld();
}

void Transform::TellAbove() {
    for (Transform* t = parentTransform; t; t = t->parentTransform) ++t->belowChanges;
}

// Stops at a transform that has already forgotten: nothing below it can be known, since FindWorld
// makes the parent known first. So ten moves without a read in between raise worldChanges once and
// call the watcher once.
void Transform::ForgetWorld() {
    if (!worldKnown) return;
    worldKnown = false;
    ++worldChanges;
    if (watcher) watcher->WorldChanged(*this);
    for (auto& child : children) child->xform.ForgetWorld();
}

void Transform::FindWorld() const {
    if (const Transform* p = parentTransform) {
        p->KnowWorld();
        // With a parent at (10, 0, 0), unrotated and scaled by 2, a local (1, 0, 0) lands at (12,
        // 0, 0): scale first, then rotation, then offset.
        worldPos = p->worldPos + p->worldRot * Vector3::Scale(p->worldScl, localPos);
        worldRot = (p->worldRot * localRot).Normalized();
        worldScl = Vector3::Scale(p->worldScl, localScl);
    } else {
        worldPos = localPos;
        worldRot = localRot;
        worldScl = localScl;
    }
    worldKnown = true;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPos = p;
    Changed();
}

void Transform::SetLocalRotation(Quaternion q) {
    localRot = q.Normalized();
    Changed();
}

void Transform::SetLocalScale(Vector3 s) {
    localScl = s;
    Changed();
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(parentTransform ? parentTransform->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parentTransform ? parentTransform->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    // One change for both: the parent's values that each is measured against stay as they are.
    localPos = parentTransform ? parentTransform->InverseTransformPoint(p) : p;
    localRot = (parentTransform ? parentTransform->rotation().Inverse() * q : q).Normalized();
    Changed();
}

void Transform::Rotate(Vector3 eulerDegrees) {
    SetLocalRotation(localRot * Quaternion::Euler(eulerDegrees));
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    SetRotation(Quaternion::LookRotation(target - position(), up));
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    return position() + rotation() * Vector3::Scale(lossyScale(), local);
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 d = rotation().Inverse() * (world - position());
    Vector3 s = lossyScale();
    // A scale of 0 has no inverse; dividing by 1 on that axis avoids an infinity or NaN.
    auto safe = [](float v) { return v == 0.0f ? 1.0f : v; };
    return {d.x / safe(s.x), d.y / safe(s.y), d.z / safe(s.z)};
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parentTransform) t = t->parentTransform;
    return *t;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parentTransform) return;
    assert(!newParent || !newParent->IsChildOf(*this));
    // Read before the parent changes. The first two locals hide the kept members of the same
    // names, which FindWorld overwrites later.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool wasActive = owner->activeInHierarchy();

    // Leaving the old parent's list or the scene's roots may drop the last other reference; self
    // holds the object until its new place has it.
    std::shared_ptr<GameObject> self = owner->shared_from_this();
    Transform* oldParent = parentTransform;
    TellAbove();  // the subtree it leaves
    if (parentTransform) {
        auto& siblings = parentTransform->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), self), siblings.end());
    } else {
        owner->scene().DetachRoot(*owner);
    }
    parentTransform = newParent;
    ForgetWorld();
    owner->ForgetActive();
    if (newParent) {
        newParent->children.push_back(self);
    } else {
        owner->scene().Adopt(self);
    }
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::One();
        auto safe = [](float v) { return v == 0.0f ? 1.0f : v; };
        // A world scale of 6 under a parent scale of 2 gives a local scale of 3.
        SetLocalScale({worldScale.x / safe(ps.x), worldScale.y / safe(ps.y), worldScale.z / safe(ps.z)});
    }
    // Needed even when the local pose was kept as it is: the belowVersion of the new ancestors has
    // to move too.
    Changed();
    bool nowActive = owner->activeInHierarchy();
    if (owner->isLive() && wasActive != nowActive) owner->scene().NotifyActivation(*owner, nowActive);
    if (oldParent) owner->scene().ChildrenChanged(*oldParent);
    if (newParent) owner->scene().ChildrenChanged(*newParent);
}

Transform& Transform::GetChild(int index) const {
    return children.at(index)->transform();
}

// Each part is matched against direct children, and the first match is followed without
// backtracking: of two children named "Canvas", only the first is searched. An empty path gives
// this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& child : at->children)
            if (child->name == part && !child->isDestroyed()) {
                next = &child->transform();
                break;
            }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
    if (!parentTransform) return 0;
    auto& siblings = parentTransform->children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == owner) return static_cast<int>(i);
    return 0;
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parentTransform)
        if (t == &other) return true;
    return false;
}

}  // namespace vh
