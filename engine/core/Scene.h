#pragma once
// A loaded scene: its objects, the registry of their components in creation order, their
// routines, the destruction queue, and per-scene extensions such as the physics world.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/TypeSlots.h"
#include "engine/core/Component.h"

namespace vh {

class App;
class GameObject;
class Component;

// Something a scene owns besides its objects (the physics world, the canvas state). It is
// destroyed after every object of the scene.
class SceneExtension {
public:
    virtual ~SceneExtension() = default;
};

class Scene {
public:
    Scene(App& app, std::string name, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    App& app() const { return *ownerApp; }
    const std::string& name() const { return sceneName; }
    int buildIndex() const { return index; }

    // A new object at the root, or under `parent`. While a scene or template is being built the
    // object stays unawakened until the build completes; at run time it is live at once.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    // Spawns the template registered as `templateName` at a world pose, under `parent` if given.
    // Its components' Awake has run when this returns. Unknown names log a line and give null.
    Ref<GameObject> Instantiate(std::string_view templateName, Vector3 position, Quaternion rotation,
                                GameObject* parent = nullptr);
    // Spawns at the template's own pose.
    Ref<GameObject> Instantiate(std::string_view templateName, GameObject* parent = nullptr);

    // Destroys at the end of this frame, or after `delay` scaled seconds.
    void Destroy(GameObject& object, float delay = 0);
    void Destroy(Component& component);
    // Destroys now: OnDisable and OnDestroy run before this returns.
    void DestroyImmediate(GameObject& object);
    // Keeps the object (a root) through scene loads.
    void DontDestroyOnLoad(GameObject& object);

    // Active objects only, as a player's scene holds them.
    GameObject* Find(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // The searches by type walk only the components of that type: the first search for a type
    // lists them, and the list then follows components as they join and leave the registry.
    template <class T>
    T* FindObjectOfType() const {
        for (const auto& [c, t] : MembersOf(typeid(T), &AsType<T>))
            if (c->isActiveAndEnabled()) return static_cast<T*>(t);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (const auto& [c, t] : MembersOf(typeid(T), &AsType<T>))
            if (c->isActiveAndEnabled()) out.push_back(static_cast<T*>(t));
        return out;
    }
    // Every registered component of type T, active or not, in creation order.
    template <class T>
    std::vector<T*> AllObjectsOfType() const {
        std::vector<T*> out;
        for (const auto& [c, t] : MembersOf(typeid(T), &AsType<T>)) out.push_back(static_cast<T*>(t));
        return out;
    }
    // Changes whenever a component joins or leaves the registry.
    unsigned registryVersion() const { return registryChanges; }
    // Every object at the root, active or not.
    const std::vector<std::shared_ptr<GameObject>>& Roots() const { return roots; }
    // Calls `visit` for every live object, depth first, parents before children.
    void ForEachObject(const std::function<void(GameObject&)>& visit, bool includeInactive = false) const;

    // A per-scene extension of type T, made on first use with T(Scene&).
    template <class T>
    T& Extension() {
        if (void* found = knownExtensions.Find<T>()) return *static_cast<T*>(found);
        auto& slot = extensions[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<T>(*this);
        knownExtensions.Keep<T>(slot.get());
        return static_cast<T&>(*slot);
    }
    template <class T>
    T* FindExtension() const {
        return static_cast<T*>(knownExtensions.Find<T>());
    }

    // Frame phases, called by the App in its frame order (a benchmark may time one alone).
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunRoutines();
    void RunEndOfFrame();
    void BroadcastQuit();
    void BroadcastPause(bool paused);

private:
    // The engine's own hooks: the App loads scenes and builds templates, objects and transforms
    // report activation and reparenting, components run their routines.
    friend class App;
    friend class GameObject;
    friend class Transform;
    friend class Component;

    // Runs `build` with every object it creates left unawakened (a scene or template under
    // construction); nested builds wake with the outermost one.
    template <class F>
    void BuildAsleep(F&& build) {
        ++buildDepth;
        build();
        --buildDepth;
    }
    // Makes a built object and everything below it live: Awake and OnEnable where active.
    void Awaken(GameObject& object);
    // Takes in survivors from the previous scene.
    void Adopt(std::shared_ptr<GameObject> survivor);
    std::vector<std::shared_ptr<GameObject>> TakeSurvivors();
    // Hands the routines of surviving objects to the scene that follows.
    void MoveRoutinesTo(Scene& next, const std::vector<std::shared_ptr<GameObject>>& survivors);
    void AddRoutine(Component& owner, Routine::Handle handle);
    void StopRoutines(const Component& owner);
    // The per-frame phases, as bits of a component's idle phases; bit n is the phase list n.
    enum Phase : unsigned char { FixedPhase = 1, UpdatePhase = 2, LatePhase = 4 };
    // A component found to have no method of its own for a phase leaves it after this pass.
    void LeavePhase(Phase phase);
    // A component that left a phase takes its place in it again before the phase's next pass.
    void Rejoin(Component& c, Phase phase);
    // Tells the components of `parent`'s object that its children changed.
    void ChildrenChanged(Transform& parent);
    void NotifyActivation(GameObject& object, bool nowActive, bool changeRoot = true);
    void DetachRoot(GameObject& object);

    struct RoutineEntry {
        Component* owner;
        Routine::Handle handle;
        bool running = false;
        bool stopped = false;
    };
    struct DelayedDestroy {
        std::shared_ptr<GameObject> object;
        double at;
    };
    void Register(Component& c);
    void DestroyTree(GameObject& object);
    void DestroyComponentNow(Component& c);
    void AwakenComponents(GameObject& object);
    // The registered components of one type searched for, in creation order, each with its
    // pointer as that type.
    using Members = std::vector<std::pair<Component*, void*>>;
    struct TypeList {
        std::type_index type;
        void* (*as)(Component&);  // the component as the type, or null when it is not one
        Members members;
    };
    static constexpr size_t kMaxTypeLists = 64;  // one bit of Component::searchedAs each
    template <class T>
    static void* AsType(Component& c) {
        return dynamic_cast<T*>(&c);
    }
    // The list for `type`, made from the registry on first use (beyond kMaxTypeLists types, made
    // afresh at every search).
    const Members& MembersOf(std::type_index type, void* (*as)(Component&)) const;
    // The bits of the lists a component of this one's dynamic type belongs in, kept per type: a
    // cast that fails walks the whole class hierarchy, too dear for every component that joins.
    uint64_t ListsOf(Component& c) const;

    // Adds an awakened component to the registry and to every phase; Unlist takes it out of all.
    void Enlist(Component& c);
    void Unlist(Component& c);
    // Calls `call` for each registered component that is active and enabled, in creation order;
    // components added meanwhile wait for the next pass.
    template <class F>
    void ForEachEnabled(F&& call);
    // Calls `call` on the started, active and enabled components of one phase, in creation
    // order; components added meanwhile wait for the next pass, and those that turned out to
    // have no method of their own for the phase leave it.
    template <class F>
    void RunPhase(Phase phase, F&& call);
    // Drops the stand-ins and the idle components from a phase list; then puts back, in
    // creation order, the components that rejoined it.
    void SettlePhase(int k);
    Ref<GameObject> Spawn(std::string_view templateName, GameObject* parent, const std::pair<Vector3, Quaternion>* pose);
    void ResumeRoutine(size_t index);
    void Compact();
    // The walk of ForEachObject for the searches, which change nothing: no copy of the roots,
    // no std::function, and it stops once `visit` returns true.
    template <class F>
    bool Search(F&& visit) const;
    template <class F>
    static bool SearchBelow(GameObject& object, F& visit);

    App* ownerApp;
    std::string sceneName;
    int index;
    std::vector<std::shared_ptr<GameObject>> roots;
    std::vector<Component*> registry;         // creation order; null where destroyed
    mutable std::vector<TypeList> typeLists;  // the types searched for so far
    mutable std::unordered_map<const std::type_info*, uint64_t> listsOfKind;  // see ListsOf
    mutable Members unindexed;                 // a search beyond kMaxTypeLists types
    // Per phase, in creation order, the components it still calls (a stand-in where one left),
    // so that a frame costs nothing for components without per-frame work.
    std::vector<Component*> phases[3];
    bool phaseLeft[3] = {};  // a component of the list left it (destroyed, or idle) since its last pass
    std::vector<Component*> rejoining[3];  // to be put back in the list before its next pass
    int passing = -1;                      // the phase list a pass is walking, if any
    std::vector<Component*> arriving;      // enlisted during that pass, in creation order
    std::vector<Component*> pendingStarts;    // awakened, Start not yet run
    std::vector<Component*> startsKept;       // scratch for the pass over them
    // A component joined the list, or one was enabled or an object activated, since the last
    // pass: only then can a waiting component have become ready to start.
    bool startsDue = false;
    std::vector<RoutineEntry> routines;
    std::vector<std::shared_ptr<GameObject>> destroyQueue;
    std::vector<Component*> componentDestroyQueue;
    std::vector<DelayedDestroy> delayed;
    std::map<std::type_index, std::unique_ptr<SceneExtension>> extensions;
    TypeSlots knownExtensions;  // each of `extensions`, by type
    int buildDepth = 0;  // objects under construction stay unawakened until this drops back to 0
    size_t registryHoles = 0;  // null entries in the registry
    unsigned registryChanges = 0;
    bool tearingDown = false;
};

}  // namespace vh
