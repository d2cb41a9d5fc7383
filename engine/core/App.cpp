#include "engine/core/App.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/GameObject.h"
#include "engine/store/ProfileStore.h"

namespace vh {

// Makes an App current for a scope and restores the previous one after.
class CurrentScope {
public:
    explicit CurrentScope(App* app) : previous(App::current) { App::current = app; }
    ~CurrentScope() { App::current = previous; }

private:
    App* previous;
};

App::App(AppOptions opts)
    : random(opts.seed), options(opts), screenWidth(opts.screenWidth), screenHeight(opts.screenHeight) {
    current = this;
    log.sink = options.log;
    if (options.profilePath.empty()) {
        SetStore(ProfileStore::InMemory());
    } else {
        std::string message;
        SetStore(ProfileStore::Open(options.profilePath, &message));
        if (!message.empty()) log.Warn(message);
    }
}

App::~App() {
    {
        // The teardown's OnDestroy handlers run with this App current.
        CurrentScope scope(this);
        scene.reset();
        limbo.reset();
        known.Clear();
        services.clear();
        systems.clear();
    }
    // Whoever was current before stays so, unless it was this App.
    if (current == this) current = nullptr;
}

void App::NoneCurrent() {
    std::fputs("vornhelm: App::Current() called with no App current on this thread\n", stderr);
    std::abort();
}
void App::MakeCurrent() { current = this; }

void App::SetStore(std::unique_ptr<ProfileStore> store) {
    profile = std::move(store);
    profile->SetLog([this](LogLevel level, std::string_view line) { log.Write(level, line); });
}

void App::RegisterScene(std::string name, SceneBuilder builder) {
    sceneDefs.push_back({std::move(name), std::move(builder)});
}

int App::SceneIndex(std::string_view name) const {
    for (size_t i = 0; i < sceneDefs.size(); ++i)
        if (sceneDefs[i].name == name) return static_cast<int>(i);
    return -1;
}

void App::LoadScene(std::string_view name) {
    int index = SceneIndex(name);
    if (index < 0) {
        log.Error("no scene named '" + std::string(name) + "'");
        return;
    }
    if (inFrame) {
        pendingLoad = index;
    } else {
        CurrentScope scope(this);
        DoLoadScene(index);
    }
}

void App::DoLoadScene(int buildIndex) {
    auto next = std::make_unique<Scene>(*this, sceneDefs[buildIndex].name, buildIndex);
    std::vector<std::shared_ptr<GameObject>> survivors;
    if (scene) {
        survivors = scene->TakeSurvivors();
        scene->MoveRoutinesTo(*next, survivors);
        scene.reset();
    }
    scene = std::move(next);
    time.sceneLoadScaled = time.time;
    time.sceneLoadUnscaled = time.unscaledTime;
    for (auto& s : survivors) scene->Adopt(s);
    scene->BuildAsleep([&] { sceneDefs[buildIndex].builder(*scene); });
    // Every object's Awake runs before any Start (Start runs in the next frame).
    auto roots = scene->Roots();
    for (auto& root : roots)
        if (!root->isLive()) scene->Awaken(*root);
    for (auto& s : systems) s->SceneLoaded(*scene);
}

void App::RegisterTemplate(std::string name, TemplateBuilder builder) { templates[std::move(name)] = std::move(builder); }

bool App::HasTemplate(std::string_view name) const { return templates.find(name) != templates.end(); }

const TemplateBuilder* App::FindTemplate(std::string_view name) const {
    auto it = templates.find(name);
    return it == templates.end() ? nullptr : &it->second;
}

Ref<GameObject> App::PeekTemplate(std::string_view name) {
    const TemplateBuilder* builder = FindTemplate(name);
    if (!builder) return nullptr;
    CurrentScope scope(this);
    if (!limbo) limbo = std::make_unique<Scene>(*this, "(templates)", -1);
    GameObject* root = nullptr;
    limbo->BuildAsleep([&] { root = &(*builder)(*limbo); });
    Ref<GameObject> ref(*root);
    limbo->DetachRoot(*root);
    return ref;
}

void App::Step(float unscaledSeconds) {
    CurrentScope scope(this);
    inFrame = true;
    float dt = unscaledSeconds < 0 ? options.frameTime : unscaledSeconds;

    // 1. Time and the local clock. A paused App's clocks stand still; the frame's real seconds
    // still reach the systems (the ad on screen runs on them), and the time of day goes on.
    time.unscaledDeltaTime = dt;
    time.deltaTime = isPaused ? 0 : dt * time.timeScale;
    if (!isPaused) time.unscaledTime += dt;
    time.time += time.deltaTime;
    ++time.frameCount;
    clock.Advance(dt);

    // 2. Input injected since the last frame.
    input.BeginFrame();

    if (scene && isPaused) {
        for (auto& s : systems) s->BeforeUpdate(*scene);
        for (auto& s : systems) s->EndFrame(*scene);
        scene->RunEndOfFrame();
    } else if (scene) {
        // 3. Components that are ready get Start before anything else of theirs runs.
        scene->RunPendingStarts();

        // 4. Fixed steps from the scaled frame time; none while the time scale is 0.
        time.fixedAccumulator += time.deltaTime;
        int steps = 0;
        float frameDelta = time.deltaTime;
        while (time.fixedAccumulator + 1e-6f >= time.fixedDeltaTime && steps < time.maxFixedStepsPerFrame) {
            time.fixedAccumulator -= time.fixedDeltaTime;
            time.inFixedStep = true;
            time.deltaTime = time.fixedDeltaTime;
            scene->RunFixedUpdate();
            for (auto& s : systems) s->FixedStep(*scene, time.fixedDeltaTime);
            time.inFixedStep = false;
            time.deltaTime = frameDelta;
            ++steps;
        }
        if (steps == time.maxFixedStepsPerFrame && time.fixedAccumulator > time.fixedDeltaTime)
            time.fixedAccumulator = 0;
        if (time.fixedAccumulator < 0) time.fixedAccumulator = 0;

        // 5. The canvas takes its pointer presses.
        for (auto& s : systems) s->BeforeUpdate(*scene);

        // 6. Updates, routines, late updates.
        scene->RunPendingStarts();
        scene->RunUpdate();
        scene->RunRoutines();
        scene->RunLateUpdate();

        // 7. Drawing and sound.
        for (auto& s : systems) s->EndFrame(*scene);

        // 8. Destruction, then a requested scene load.
        scene->RunEndOfFrame();
    }
    inFrame = false;
    if (pendingLoad >= 0) {
        int index = pendingLoad;
        pendingLoad = -1;
        DoLoadScene(index);
    }
}

void App::StepFrames(int frames) {
    for (int i = 0; i < frames && !quitRequested; ++i) Step();
}

void App::StepSeconds(float seconds) {
    int frames = static_cast<int>(seconds / options.frameTime + 0.5f);
    StepFrames(frames);
}

void App::Quit() {
    CurrentScope scope(this);
    if (scene) scene->BroadcastQuit();
    quitRequested = true;
}

void App::Pause(bool paused) {
    if (paused == isPaused) return;
    CurrentScope scope(this);
    isPaused = paused;
    if (scene) scene->BroadcastPause(paused);
}

void App::OpenURL(std::string_view url) {
    openedUrls.emplace_back(url);
    log.Info("open link " + std::string(url));
    if (urlOpener) urlOpener(std::string(url));
}

}  // namespace vh
