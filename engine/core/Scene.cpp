#include "engine/core/Scene.h"

#include <algorithm>
#include <bit>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace vh {

namespace {
// Stands in a phase list where a component left it, so that a pass needs no test for gaps: it
// never starts.
class Vacant : public Component {};
Vacant vacant;
}  // namespace

Scene::Scene(App& app, std::string name, int buildIndex) : ownerApp(&app), sceneName(std::move(name)), index(buildIndex) {}

Scene::~Scene() {
    // Keeps ChildrenChanged silent while the trees come down.
    tearingDown = true;
    // A copy, because DestroyTree takes each root out of the member list.
    auto all = roots;
    for (auto& root : all) DestroyTree(*root);
    for (auto& r : routines)
        if (r.handle) r.handle.destroy();
    routines.clear();
    delayed.clear();
    destroyQueue.clear();
    // The lookup goes before the extensions it points to, and both go after the objects, so
    // OnDestroy handlers can still reach an extension.
    knownExtensions.Clear();
    extensions.clear();
    roots.clear();
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    // Inside BuildAsleep the depth is above 0, so the object starts out not live and the searches
    // pass over it until Awaken reaches it.
    object->live = buildDepth == 0;
    if (parent) {
        object->xform.parentTransform = &parent->transform();
        parent->transform().children.push_back(object);
        ChildrenChanged(parent->transform());
    } else {
        roots.push_back(object);
    }
    return *object;
}

Ref<GameObject> Scene::Instantiate(std::string_view templateName, GameObject* parent) {
    return Spawn(templateName, parent, nullptr);
}

Ref<GameObject> Scene::Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                                   GameObject* parent) {
    std::pair<Vector3, Quaternion> pose{position, rotation};
    return Spawn(templateName, parent, &pose);
}

// Builds the object asleep, then parents it, then poses it, and only then wakes it, so Awake sees
// the final parent and pose. Setting the pose after the parent keeps a requested world pose from
// being shifted by the parent. An unknown template name gives a null Ref.
Ref<GameObject> Scene::Spawn(std::string_view templateName, GameObject* parent, const std::pair<Vector3, Quaternion>* pose) {
    const TemplateBuilder* builder = ownerApp->FindTemplate(templateName);
    if (!builder) {
        ownerApp->log.Error("no template named '" + std::string(templateName) + "'");
        return nullptr;
    }
    GameObject* root = nullptr;
    BuildAsleep([&] {
        root = &(*builder)(*this);
        if (parent) root->transform().SetParent(&parent->transform(), false);
        if (pose) root->transform().SetPositionAndRotation(pose->first, pose->second);
    });
    // A spawn inside another template's build wakes with it.
    if (buildDepth == 0) Awaken(*root);
    return Ref<GameObject>(*root);
}

void Scene::Awaken(GameObject& object) {
    object.live = true;
    // Everything below an inactive object is inactive in the hierarchy too, so this branch runs no
    // Awake and can walk the child list without a copy.
    if (!object.activeInHierarchy()) {
        // Inactive parts are made live; their components wake when activated.
        for (auto& child : object.xform.children) {
            child->live = true;
            Awaken(*child);
        }
        return;
    }
    AwakenComponents(object);
    // A copy, since an Awake or OnEnable below may add, move or destroy children.
    auto children = object.xform.children;
    for (auto& child : children) Awaken(*child);
}

void Scene::AwakenComponents(GameObject& object) {
    // Index loop: Awake may add further components to the same object.
    for (size_t i = 0; i < object.components.size(); ++i) {
        Component* c = object.components[i].get();
        if (c->destroyed) continue;
        if (!c->awoken) {
            // Set before the calls below, so that a nested pass over this object does not run
            // Awake twice. Registering first lets the component's own Awake find it in the
            // registry.
            c->awoken = true;
            Register(*c);
            c->Awake();
        }
        // Tested after Awake, which may have disabled or destroyed the component or deactivated
        // its object.
        if (c->isEnabled && !c->enableNotified && !c->destroyed && object.activeInHierarchy()) {
            c->SetEnableNotified(true);
            c->OnEnable();
        }
    }
}

// Bit i of the result says that components of this dynamic type belong in typeLists[i]; membership
// in lists 0 and 2 gives binary 101, or 5. The casts run once per dynamic type, until MembersOf
// adds a list and clears the cache.
uint64_t Scene::ListsOf(Component& c) const {
    auto [it, added] = listsOfKind.try_emplace(&typeid(c), 0);
    if (added)
        for (size_t i = 0; i < typeLists.size(); ++i)
            if (typeLists[i].as(c)) it->second |= uint64_t{1} << i;
    return it->second;
}

// Use the returned reference before the next search: a new list may move the existing ones in
// memory, and a search beyond the limit overwrites the shared result.
const Scene::Members& Scene::MembersOf(std::type_index type, void* (*as)(Component&)) const {
    for (const TypeList& list : typeLists)
        if (list.type == type) return list.members;
    Members found;
    for (Component* c : registry)
        if (void* t = c ? as(*c) : nullptr) found.emplace_back(c, t);
    if (typeLists.size() == kMaxTypeLists) return unindexed = std::move(found);
    uint64_t bit = uint64_t{1} << typeLists.size();
    // Unlist finds the lists to clean by these bits, so members found by this first scan need them
    // as much as those added later by Enlist.
    for (auto& [c, t] : found) c->searchedAs |= bit;
    listsOfKind.clear();  // each kind is told anew whether it belongs in the new list
    return typeLists.emplace_back(TypeList{type, as, std::move(found)}).members;
}

void Scene::Enlist(Component& c) {
    ++registryChanges;
    c.registryIndex = static_cast<int>(registry.size());
    registry.push_back(&c);
    c.searchedAs = typeLists.empty() ? 0 : ListsOf(c);
    // Each round handles the lowest set bit and then clears it: binary 101 visits list 0, then
    // list 2.
    for (uint64_t bits = c.searchedAs; bits; bits &= bits - 1) {
        TypeList& list = typeLists[std::countr_zero(bits)];
        list.members.emplace_back(&c, list.as(c));
    }
    for (int k = 0; k < 3; ++k) {
        // The list a pass is walking takes it when the pass is over.
        if (k == passing) {
            c.phaseSlots[k] = -1;
            arriving.push_back(&c);
            continue;
        }
        c.phaseSlots[k] = static_cast<int>(phases[k].size());
        phases[k].push_back(&c);
    }
}

// Only raises a flag; SettlePhase does the removal by testing the component's idlePhases. The
// phase bit becomes a list index by its position, so LatePhase, 4, gives 2.
void Scene::LeavePhase(Phase phase) { phaseLeft[std::countr_zero(static_cast<unsigned>(phase))] = true; }

void Scene::Rejoin(Component& c, Phase phase) { rejoining[std::countr_zero(static_cast<unsigned>(phase))].push_back(&c); }

void Scene::ChildrenChanged(Transform& parent) {
    GameObject& object = parent.gameObject();
    if (tearingDown || object.destroyed || object.destroyPending) return;
    // Index loop: a handler may add components.
    for (size_t i = 0; i < object.components.size(); ++i)
        if (Component* c = object.components[i].get(); c->awoken && !c->destroyed) c->OnTransformChildrenChanged();
}

// Blanks the component's places instead of erasing them, so that the indices of others and a walk
// in progress stay valid. For a component that is in no list, the slot checks leave the lists
// alone, though the version still goes up.
void Scene::Unlist(Component& c) {
    ++registryChanges;
    if (c.registryIndex >= 0 && c.registryIndex < static_cast<int>(registry.size()) && registry[c.registryIndex] == &c) {
        registry[c.registryIndex] = nullptr;
        ++registryHoles;
    }
    // Taking the bits and zeroing them in one step makes a repeated call find no lists to clean.
    for (uint64_t bits = std::exchange(c.searchedAs, 0); bits; bits &= bits - 1)
        std::erase_if(typeLists[std::countr_zero(bits)].members, [&](const auto& m) { return m.first == &c; });
    for (int k = 0; k < 3; ++k) {
        int slot = c.phaseSlots[k];
        if (slot >= 0 && slot < static_cast<int>(phases[k].size()) && phases[k][slot] == &c) {
            phases[k][slot] = &vacant;
            phaseLeft[k] = true;
        }
        c.phaseSlots[k] = -1;
        std::erase(rejoining[k], &c);
    }
    std::erase(arriving, &c);
}

void Scene::Register(Component& c) {
    Enlist(c);
    c.pendingStart = true;
    pendingStarts.push_back(&c);
    startsDue = true;
}

// Carries an activation change down the tree and stops at children that are themselves inactive.
// Components that were under an inactive object since they were built get their Awake here,
// through AwakenComponents.
void Scene::NotifyActivation(GameObject& object, bool nowActive, bool changeRoot) {
    // Below the object whose state changed, inactive parts keep their own state.
    if (!changeRoot && !object.active) return;
    if (nowActive) {
        object.live = true;
        startsDue = true;
        AwakenComponents(object);
    } else {
        for (auto& c : object.components) {
            if (c->enableNotified && !c->destroyed) {
                c->SetEnableNotified(false);
                c->OnDisable();
            }
            // Routines end with the object's activity, even those of a component that was already
            // disabled.
            StopRoutines(*c);
        }
    }
    auto children = object.xform.children;
    for (auto& child : children) NotifyActivation(*child, nowActive, false);
}

void Scene::Destroy(GameObject& object, float delay) {
    if (object.destroyed || object.destroyPending) return;
    // A delayed object is not marked pending, so an immediate Destroy can still overtake it. At
    // time 10 with a delay of 2 it falls due at 12, in scaled time.
    if (delay > 0) {
        delayed.push_back({object.shared_from_this(), ownerApp->time.time + delay});
        return;
    }
    object.destroyPending = true;
    destroyQueue.push_back(object.shared_from_this());
}

void Scene::Destroy(Component& component) {
    // The same component may be queued twice; DestroyComponentNow ignores one that is already
    // destroyed.
    if (!component.destroyed) componentDestroyQueue.push_back(&component);
}

void Scene::DestroyImmediate(GameObject& object) { DestroyTree(object); }

// The handlers run while the component is still registered and not yet marked destroyed. A
// component that never woke gets no OnDestroy, and OnDisable comes only if an OnEnable is still
// unanswered.
void Scene::DestroyComponentNow(Component& c) {
    if (c.destroyed) return;
    if (c.enableNotified) {
        c.SetEnableNotified(false);
        c.OnDisable();
    }
    if (c.awoken) c.OnDestroy();
    StopRoutines(c);
    c.destroyed = true;
    // The component's memory may go with its object; nothing may point at it after this frame.
    pendingStarts.erase(std::remove(pendingStarts.begin(), pendingStarts.end(), &c), pendingStarts.end());
    Unlist(c);
}

void Scene::DestroyTree(GameObject& object) {
    if (object.destroyed) return;
    object.destroyPending = true;  // its own components hear nothing of its children leaving
    // The parent's list or the root list may hold the last reference, and both are edited below;
    // this one keeps the object in memory until the function ends.
    std::shared_ptr<GameObject> keep = object.shared_from_this();
    // Children go before the object's own components. The copy is needed because each child erases
    // itself from the original list.
    auto children = object.xform.children;
    for (auto& child : children) DestroyTree(*child);
    for (auto& c : object.components) DestroyComponentNow(*c);
    object.destroyed = true;
    if (Transform* p = object.xform.parentTransform) {
        auto& siblings = p->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), keep), siblings.end());
        ChildrenChanged(*p);
    } else {
        DetachRoot(object);
    }
}

void Scene::DetachRoot(GameObject& object) {
    roots.erase(std::remove_if(roots.begin(), roots.end(), [&](auto& r) { return r.get() == &object; }), roots.end());
}

void Scene::Adopt(std::shared_ptr<GameObject> object) {
    if (std::find(roots.begin(), roots.end(), object) == roots.end()) roots.push_back(object);
    // An object already of this scene only needed its place among the roots; enlisting its
    // components again would enter them twice.
    if (&object->scene() == this) return;
    // A survivor of a scene load: it and its parts now belong to this scene.
    std::function<void(GameObject&)> move = [&](GameObject& o) {
        o.ownerScene = this;
        for (auto& c : o.components)
            if (c->awoken && !c->destroyed) {
                // Enlist and not Register: Awake has already run in the old scene, and only
                // components that have not started go back in the start queue.
                Enlist(*c);
                if (!c->started) pendingStarts.push_back(c.get());
                startsDue = true;
            }
        for (auto& child : o.xform.children) move(*child);
    };
    move(*object);
}

// The mark goes on the root, so a call on a child keeps the whole tree it belongs to.
void Scene::DontDestroyOnLoad(GameObject& object) { object.transform().root().gameObject().survivesLoad = true; }

std::vector<std::shared_ptr<GameObject>> Scene::TakeSurvivors() {
    std::vector<std::shared_ptr<GameObject>> out;
    for (auto& r : roots)
        if (r->survivesLoad && !r->destroyed) out.push_back(r);
    // Survivors are gathered first, because DetachRoot changes the list that the loop above walks.
    // Unlisting their components leaves the old scene's lists without pointers to them.
    for (auto& s : out) {
        DetachRoot(*s);
        std::function<void(GameObject&)> unregister = [&](GameObject& o) {
            for (auto& c : o.components) {
                Unlist(*c);
                pendingStarts.erase(std::remove(pendingStarts.begin(), pendingStarts.end(), c.get()), pendingStarts.end());
            }
            for (auto& child : o.xform.children) unregister(*child);
        };
        unregister(*s);
    }
    return out;
}

// Must run before the old scene is destroyed, because its destructor destroys the coroutines it
// still holds. A routine moves when its owner's root is among the survivors.
void Scene::MoveRoutinesTo(Scene& next, const std::vector<std::shared_ptr<GameObject>>& survivors) {
    auto survives = [&](const Component* c) {
        const GameObject& root = const_cast<Component*>(c)->transform().root().gameObject();
        for (auto& s : survivors)
            if (s.get() == &root) return true;
        return false;
    };
    for (auto& r : routines) {
        if (!r.handle || r.stopped || !survives(r.owner)) continue;
        next.routines.push_back(r);
        // Ownership has passed to the copy; a handle left here would be destroyed a second time by
        // the old scene.
        r.handle = nullptr;
    }
}

void Scene::RunPendingStarts() {
    if (!startsDue) return;
    // Cleared before the walk, so that a component registered or activated by a Start raises it
    // again for the next call.
    startsDue = false;
    std::vector<Component*>& keep = startsKept;
    keep.clear();
    // The size is read anew each round, so components that a Start adds can start in this same
    // pass.
    for (size_t i = 0; i < pendingStarts.size(); ++i) {
        Component* c = pendingStarts[i];
        if (c->destroyed || c->started) continue;
        if (!c->isActiveAndEnabled()) {
            // Not ready yet; it stays queued until it is both active and enabled.
            keep.push_back(c);
            continue;
        }
        c->MarkStarted();
        c->pendingStart = false;
        c->Start();
    }
    pendingStarts.swap(keep);
}

// The count is fixed up front, and each entry is read again by index, since a call may grow the
// registry or blank a slot.
template <class F>
void Scene::ForEachEnabled(F&& call) {
    for (size_t i = 0, n = registry.size(); i < n; ++i)
        if (Component* c = registry[i]; c && c->isActiveAndEnabled()) call(*c);
}

template <class F>
void Scene::RunPhase(Phase phase, F&& call) {
    int k = std::countr_zero(static_cast<unsigned>(phase));
    if (!rejoining[k].empty()) SettlePhase(k);
    std::vector<Component*>& list = phases[k];
    // This loop is the engine's per-component cost of a frame: the list stays where it is while
    // it runs (components enlisted meanwhile arrive after it), and one byte tells whether to call.
    passing = k;
    for (Component* const* at = list.data(), * const* end = at + list.size(); at != end; ++at)
        if (Component* c = *at; c->inPasses) call(*c);
    passing = -1;
    // Arrivals are the newest in the registry, so appending them keeps creation order. With 5
    // entries in the list, the first arrival gets slot 5.
    for (Component* c : arriving) {
        c->phaseSlots[k] = static_cast<int>(list.size());
        list.push_back(c);
    }
    arriving.clear();
    if (phaseLeft[k]) SettlePhase(k);
}

void Scene::SettlePhase(int k) {
    const unsigned char phase = static_cast<unsigned char>(1u << k);
    std::vector<Component*>& list = phases[k];
    phaseLeft[k] = false;
    size_t out = 0;
    for (Component* c : list) {
        if (c == &vacant) continue;
        if (c->idlePhases & phase) {
            c->phaseSlots[k] = -1;
            continue;
        }
        c->phaseSlots[k] = static_cast<int>(out);
        list[out++] = c;
    }
    list.resize(out);
    std::vector<Component*> back;
    // Emptied whatever the outcome below, so a component that is skipped here needs a new Rejoin
    // to return.
    back.swap(rejoining[k]);
    bool inserted = false;
    for (Component* c : back) {
        // Left again since, or never gone (its place was kept until this pass).
        if ((c->idlePhases & phase) || c->phaseSlots[k] >= 0) continue;
        // The list stands in creation order, as the registry does.
        auto at = std::lower_bound(list.begin(), list.end(), c, [](const Component* a, const Component* b) {
            return a->registryIndex < b->registryIndex;
        });
        list.insert(at, c);
        // Any value from 0 up marks it as present, so a second entry for it in the same batch is
        // skipped. The true slots are written once, after the last insertion.
        c->phaseSlots[k] = 0;
        inserted = true;
    }
    if (inserted)
        for (size_t i = 0; i < list.size(); ++i) list[i]->phaseSlots[k] = static_cast<int>(i);
}

void Scene::RunFixedUpdate() {
    RunPhase(FixedPhase, [](Component& c) { c.FixedUpdate(); });
}

void Scene::RunUpdate() {
    RunPhase(UpdatePhase, [](Component& c) { c.Update(); });
}

void Scene::RunLateUpdate() {
    RunPhase(LatePhase, [](Component& c) { c.LateUpdate(); });
}

// Walks the registry and not a phase list, so components without per-frame work hear it too.
void Scene::BroadcastQuit() {
    ForEachEnabled([](Component& c) { c.OnApplicationQuit(); });
}

void Scene::BroadcastPause(bool paused) {
    ForEachEnabled([paused](Component& c) { c.OnApplicationPause(paused); });
}

// Takes over the handle. A coroutine is created suspended, so resuming it here runs its first step
// before this returns.
void Scene::AddRoutine(Component& owner, Routine::Handle handle) {
    routines.push_back({&owner, handle});
    ResumeRoutine(routines.size() - 1);
}

void Scene::ResumeRoutine(size_t i) {
    // A running coroutine must not be destroyed. While this is set, StopRoutines only marks the
    // entry, and the destruction happens below once control is back.
    routines[i].running = true;
    Routine::Handle h = routines[i].handle;
    h.resume();
    // The list may have grown while the routine ran.
    RoutineEntry& entry = routines[i];
    entry.running = false;
    // A finished coroutine stays suspended at its end and has to be destroyed by hand. The entry
    // remains with a null handle until Compact, so the indices of others hold.
    if (h.done() || entry.stopped) {
        h.destroy();
        entry.handle = nullptr;
    }
}

void Scene::StopRoutines(const Component& owner) {
    for (auto& r : routines) {
        if (r.owner != &owner || !r.handle) continue;
        if (r.running) {
            r.stopped = true;
        } else {
            r.handle.destroy();
            r.handle = nullptr;
        }
    }
}

void Scene::RunRoutines() {
    const Time& t = ownerApp->time;
    constexpr double epsilon = 1e-6;
    // Routines added during this walk have already run their first step and wait for the next
    // call.
    for (size_t i = 0, n = routines.size(); i < n; ++i) {
        RoutineEntry& r = routines[i];
        if (!r.handle || r.stopped) continue;
        const RoutineWait& w = r.handle.promise().wait;
        bool ready = false;
        switch (w.kind) {
            // The margin absorbs rounding: a wait until 2.0 is over at 1.9999995. The timed kinds
            // do not test the frame number, so WaitSeconds{0} may resume in the frame it began.
            case RoutineWait::Kind::Scaled: ready = t.time + epsilon >= w.until; break;
            case RoutineWait::Kind::Unscaled: ready = t.unscaledTime + epsilon >= w.until; break;
            // A routine that suspended in frame 7 resumes in frame 8 at the earliest.
            case RoutineWait::Kind::Frame: ready = t.frameCount > w.frame; break;
            case RoutineWait::Kind::None: ready = true; break;
        }
        if (ready) ResumeRoutine(i);
    }
}

void Scene::RunEndOfFrame() {
    double now = ownerApp->time.time;
    for (size_t i = 0; i < delayed.size();) {
        if (now + 1e-6 >= delayed[i].at) {
            // Copied before the erase destroys the entry. The index then stays put, because the
            // next entry has moved into this place.
            auto object = delayed[i].object;
            delayed.erase(delayed.begin() + static_cast<long>(i));
            if (!object->destroyed && !object->destroyPending) {
                object->destroyPending = true;
                destroyQueue.push_back(object);
            }
        } else {
            ++i;
        }
    }
    // OnDestroy handlers may destroy more; run until the queues are empty.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        // Each round works on queues moved aside, so what a handler destroys lands in the emptied
        // members and is taken in the next round.
        auto objects = std::move(destroyQueue);
        destroyQueue.clear();
        auto parts = std::move(componentDestroyQueue);
        componentDestroyQueue.clear();
        // Components go first: the queue holds bare pointers to memory that belongs to objects,
        // which the next loop may free.
        for (Component* c : parts) DestroyComponentNow(*c);
        for (auto& o : objects) DestroyTree(*o);
    }
    Compact();
}

void Scene::Compact() {
    routines.erase(std::remove_if(routines.begin(), routines.end(), [](const RoutineEntry& r) { return !r.handle; }),
                   routines.end());
    // The walks over the registry skip its holes; closing them walks all of it, so it waits until
    // they make a quarter of it.
    if (registryHoles * 4 <= registry.size()) return;
    registryHoles = 0;
    size_t out = 0;
    for (size_t i = 0; i < registry.size(); ++i) {
        if (!registry[i]) continue;
        registry[i]->registryIndex = static_cast<int>(out);
        registry[out++] = registry[i];
    }
    registry.resize(out);
}

// An inactive, destroyed or not yet live object hides everything below it. True means that the
// visitor has what it wants, and it ends the walk at every level.
template <class F>
bool Scene::SearchBelow(GameObject& o, F& visit) {
    if (o.destroyed || !o.live || !o.active) return false;
    if (visit(o)) return true;
    for (auto& child : o.xform.children)
        if (SearchBelow(*child, visit)) return true;
    return false;
}

template <class F>
bool Scene::Search(F&& visit) const {
    for (auto& r : roots)
        if (SearchBelow(*r, visit)) return true;
    return false;
}

// Gives the first match in depth-first order, parents before children, or null; later objects of
// the same name are not reached.
GameObject* Scene::Find(std::string_view name) const {
    GameObject* found = nullptr;
    Search([&](GameObject& o) {
        if (o.name != name) return false;
        found = &o;
        return true;
    });
    return found;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    Search([&](GameObject& o) {
        if (o.tag != tag) return false;
        found = &o;
        return true;
    });
    return found;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    Search([&](GameObject& o) {
        if (o.tag == tag) out.push_back(&o);
        // Never stops the walk, so every match is collected.
        return false;
    });
    return out;
}

void Scene::ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive) const {
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
        if (o.destroyed || !o.live) return;
        if (!includeInactive && !o.active) return;
        visit(o);
        for (auto& child : o.xform.children) walk(*child);
    };
    // The visitor may create or destroy roots; the copy also keeps the listed ones in memory, and
    // walk skips those destroyed meanwhile.
    auto all = roots;
    for (auto& r : all) walk(*r);
}

}  // namespace vh
