#pragma once
// One running game: its scenes, time, input, profile store, random generator, local clock,
// quality settings, log and engine systems. Several Apps can live in one process; each class's
// static Instance is kept per App.
//
// One frame (Step):
//   1. time advances; the local clock runs with unscaled time
//   2. input takes the events injected since the last frame
//   3. pending Start calls
//   4. fixed steps of 0.02 s from the scaled frame time: FixedUpdate, then the systems'
//      FixedStep (the physics step and its contact and trigger events)
//   5. systems' BeforeUpdate (the canvas routes pointer presses to buttons)
//   6. Update, then routines, then LateUpdate (the camera follows after everything moved)
//   7. systems' EndFrame (drawing, sound)
//   8. end of frame: destruction, then a requested scene load
// While the App is paused (it has lost the screen, as a phone's app does to a full-screen ad or
// the home screen) a frame runs only steps 2, 5 and 7 and the end of frame: the game's clocks,
// physics, components and routines stand still, so the game resumes where it was.
//
// Reaching a collaborator: everything one App owns besides its scenes (the build settings, the
// network client, the ad system and the other engine systems, each singleton's Instance slot)
// is a service of that App, one object per type, reached with Service<T>() or FindService<T>().
// Components reach their App through their own `app()`; App::Current() is for the engine's own
// plumbing (a static Instance, a routine's wait) that runs inside an App's frame or call.
// What belongs to one scene rather than the App (the physics world, the canvas list) is a
// Scene::Extension<T> instead, made and found the same way.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/core/Input.h"
#include "engine/core/LocalClock.h"
#include "engine/core/Log.h"
#include "engine/core/Quality.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeSlots.h"

namespace vh {

class ProfileStore;
class GameObject;

using SceneBuilder = std::function<void(Scene&)>;
// Builds a template's objects in a scene and returns the root.
using TemplateBuilder = std::function<GameObject&(Scene&)>;

struct AppOptions {
    uint64_t seed = 1;
    float frameTime = 1.0f / 60.0f;  // the headless frame time
    int screenWidth = 1280;
    int screenHeight = 720;
    std::string profilePath;         // empty: an in-memory profile
    LogSink log;                     // where the App's log lines go besides its memory; none: memory only
};

class App {
public:
    explicit App(AppOptions options = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The App whose frame, scene build or call is running on this thread; stops the program with
    // a message when there is none (a programmer error).
    static App& Current() {
        if (!current) NoneCurrent();
        return *current;
    }
    // The same, or null when no App is current (none made yet, or the current one destroyed).
    static App* CurrentOrNull() { return current; }
    // Makes this App current for code run from outside its frame (tests, tools).
    void MakeCurrent();

    // Scenes, in build order.
    void RegisterScene(std::string name, SceneBuilder builder);
    int SceneCount() const { return static_cast<int>(sceneDefs.size()); }
    const std::string& SceneName(int buildIndex) const { return sceneDefs.at(buildIndex).name; }
    int SceneIndex(std::string_view name) const;  // -1 when unknown
    // Loads after the current frame (or at once when no frame is running).
    void LoadScene(std::string_view name);
    Scene* activeScene() const { return scene.get(); }

    // Templates by name.
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    const TemplateBuilder* FindTemplate(std::string_view name) const;
    // Builds a template outside the scene, unawakened, to read its authored values.
    Ref<GameObject> PeekTemplate(std::string_view name);

    // Runs one frame of `unscaledSeconds` (the headless frame time when negative).
    void Step(float unscaledSeconds = -1);
    void StepFrames(int frames);
    void StepSeconds(float seconds);

    // Quit as a player would: every component's OnApplicationQuit runs; quitRequested is set.
    void Quit();
    // Pauses or resumes the App as the platform does when it loses or regains the screen; every
    // component's OnApplicationPause hears each change.
    void Pause(bool paused);
    bool paused() const { return isPaused; }
    // Opens a link with the system's handler (recorded; the window layer really opens it).
    void OpenURL(std::string_view url);
    std::function<void(const std::string&)> urlOpener;
    std::vector<std::string> openedUrls;
    bool quitRequested = false;

    // The App's service of type T, made on first use: with T(App&) where T takes its App, else
    // with T(). For what the App must have been given (an engine system), use FindService.
    template <class T>
    T& Service() {
        if (void* found = known.Find<T>()) return *static_cast<T*>(found);
        auto& slot = services[std::type_index(typeid(T))];
        if (!slot) {
            if constexpr (std::is_constructible_v<T, App&>)
                slot = std::make_shared<T>(*this);
            else
                slot = std::make_shared<T>();
        }
        known.Keep<T>(slot.get());
        return *std::static_pointer_cast<T>(slot);
    }
    // The App's service of type T, or null when none was made or installed.
    template <class T>
    T* FindService() const {
        if (void* found = known.Find<T>()) return static_cast<T*>(found);
        auto it = services.find(std::type_index(typeid(T)));
        if (it == services.end()) return nullptr;
        known.Keep<T>(it->second.get());
        return static_cast<T*>(it->second.get());
    }
    // Makes `service` the App's T, in place of any before it.
    template <class T>
    void SetService(std::shared_ptr<T> service) {
        services[std::type_index(typeid(T))] = std::move(service);
        known.Clear();
    }
    // Installs an engine system: it takes its place in the frame after those installed before it,
    // and becomes the App's service of type T.
    template <class T>
    T& Install(std::unique_ptr<T> system) {
        static_assert(std::is_base_of_v<EngineSystem, T>, "only engine systems take a place in the frame");
        std::shared_ptr<T> shared = std::move(system);
        systems.push_back(shared);
        SetService(shared);
        return *shared;
    }

    ProfileStore& store() { return *profile; }
    // Replaces the profile; its failed writes are reported to this App's log.
    void SetStore(std::unique_ptr<ProfileStore> store);

    Time time;
    Input input;
    Random random;
    LocalClock clock;
    QualitySettings quality;
    Log log;
    AppOptions options;
    int screenWidth, screenHeight;
    bool inFrame = false;

private:
    friend class CurrentScope;
    // The App current on this thread, or null.
    static inline thread_local App* current = nullptr;
    [[noreturn]] static void NoneCurrent();

    struct SceneDef {
        std::string name;
        SceneBuilder builder;
    };
    void DoLoadScene(int buildIndex);

    std::vector<SceneDef> sceneDefs;
    std::map<std::string, TemplateBuilder, std::less<>> templates;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<Scene> limbo;  // holds peeked templates
    int pendingLoad = -1;
    bool isPaused = false;
    std::map<std::type_index, std::shared_ptr<void>> services;
    mutable TypeSlots known;  // the services found so far
    std::vector<std::shared_ptr<EngineSystem>> systems;  // in frame order; each also a service
    std::unique_ptr<ProfileStore> profile;
};

// The per-App static Instance of a singleton class, the current App's service of type Ref<T>:
// `static Ref<T>& Instance() { return InstanceOf<T>(); }`.
template <class T>
Ref<T>& InstanceOf() {
    return App::Current().Service<Ref<T>>();
}

}  // namespace vh
