// The object model: lifecycle and frame order, routines, handles, destruction, scene loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "engine/core/App.h"

using namespace vh;

namespace {

// Loads an empty scene into `app` and returns it.
Scene& LoadEmptyScene(App& app) {
    // Outside a frame the load happens at once, so the active scene is already the new one on
    // return. The name "S" is taken in this App afterwards.
    app.RegisterScene("S", [](Scene&) {});
    app.LoadScene("S");
    return *app.activeScene();
}

// Global because probes are made by scene builders and templates and have no link to the fixture.
// It is null outside a JournalTest, and probes then write nothing.
std::vector<std::string>* journal = nullptr;

// Writes every lifecycle call it receives into the journal, prefixed with its label.
class Probe : public Component {
public:
    std::string label = "p";
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void OnApplicationQuit() override { Note("Quit"); }
    void Note(const std::string& what) {
        if (journal) journal->push_back(label + "." + what);
    }
};

class JournalTest : public ::testing::Test {
protected:
    void SetUp() override { journal = &lines; }
    // The fixture's members are destroyed after TearDown, so calls that probes receive while the
    // App goes are not written.
    void TearDown() override { journal = nullptr; }
    // Declared before the App, so it outlives the App and its probes.
    std::vector<std::string> lines;
    App app;
};

TEST_F(JournalTest, SceneLoadAwakesEveryObjectBeforeAnyStartAndFollowsFrameOrder) {
    app.RegisterScene("S", [](Scene& s) {
        // The label is set after AddComponent returns, yet the journal expects "a.Awake" and not
        // "p.Awake": during a scene build, waking waits until the builder is done.
        s.CreateObject("a").AddComponent<Probe>().label = "a";
        s.CreateObject("b").AddComponent<Probe>().label = "b";
    });
    app.LoadScene("S");
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    lines.clear();
    // The frame is exactly one fixed step long, so each probe gets one FixedUpdate, and it comes
    // after the pending Starts.
    app.Step(0.02f);
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update",
                                               "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(JournalTest, SpawnAwakesBeforeReturningAndStartsBeforeFirstUpdate) {
    app.RegisterTemplate("T", [](Scene& s) -> GameObject& {
        auto& o = s.CreateObject("t");
        // As in a scene build, the label has to be in place before Awake, which therefore runs
        // once the template function has returned.
        o.AddComponent<Probe>().label = "t";
        return o;
    });
    Ref<GameObject> t = LoadEmptyScene(app).Instantiate("T", {1, 2, 3}, Quaternion::Identity());
    EXPECT_EQ(lines, (std::vector<std::string>{"t.Awake", "t.OnEnable"}));
    EXPECT_EQ(t->transform().position(), Vector3(1, 2, 3));
    lines.clear();
    app.Step(0.01f);  // no fixed step in a frame shorter than 0.02 s
    EXPECT_EQ(lines, (std::vector<std::string>{"t.Start", "t.Update", "t.LateUpdate"}));
}

TEST_F(JournalTest, InactiveObjectWakesOnlyWhenActivated) {
    Probe* probe = nullptr;
    app.RegisterScene("S", [&](Scene& s) {
        auto& o = s.CreateObject("o");
        probe = &o.AddComponent<Probe>();
        // Made inactive while the scene is still being built, so the object has not been woken
        // yet; the two frames below must not wake it either.
        o.SetActive(false);
    });
    app.LoadScene("S");
    app.StepFrames(2);
    EXPECT_TRUE(lines.empty());
    probe->gameObject().SetActive(true);
    EXPECT_EQ(lines, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    lines.clear();
    probe->gameObject().SetActive(false);
    // The journal keeps the OnDisable from the deactivation, and this frame must add nothing: no
    // Start, though one was still due, and no update.
    app.Step(0.02f);
    EXPECT_EQ(lines, (std::vector<std::string>{"p.OnDisable"}));
}

// A component held back before its Start (disabled, or its object or a parent made inactive)
// waits through any number of frames and starts as soon as it is back, before its first update.
TEST_F(JournalTest, AComponentHeldBackBeforeItsStartStartsWhenItIsBack) {
    // A case is a pair of actions, one that holds the probe back and one that lets it go. Plain
    // function pointers are enough because the lambdas capture nothing.
    struct Case {
        const char* what;
        void (*hold)(Probe& p, GameObject& parent);
        void (*release)(Probe& p, GameObject& parent);
    };
    const Case cases[] = {
        {"disabled", [](Probe& p, GameObject&) { p.SetEnabled(false); }, [](Probe& p, GameObject&) { p.SetEnabled(true); }},
        {"object inactive", [](Probe& p, GameObject&) { p.gameObject().SetActive(false); },
         [](Probe& p, GameObject&) { p.gameObject().SetActive(true); }},
        {"parent inactive", [](Probe&, GameObject& parent) { parent.SetActive(false); },
         [](Probe&, GameObject& parent) { parent.SetActive(true); }},
        {"moved out from under an inactive parent", [](Probe&, GameObject& parent) { parent.SetActive(false); },
         [](Probe& p, GameObject&) { p.transform().SetParent(nullptr); }},
    };
    LoadEmptyScene(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene& scene = *app.activeScene();
        GameObject& parent = scene.CreateObject("parent");
        // No frame runs between creating the probe and holding it back, so its Start is still due.
        Probe& probe = scene.CreateObject("o", &parent).AddComponent<Probe>();
        c.hold(probe, parent);
        app.StepFrames(3);
        // Drops what creation and holding wrote, so the count below covers only the frame after
        // the release.
        lines.clear();
        c.release(probe, parent);
        app.Step(0.01f);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "p.Start"), 1);
        auto update = std::find(lines.begin(), lines.end(), "p.Update");
        // The search for the Start stops at the first update; finding it before that point proves
        // the order.
        EXPECT_TRUE(update != lines.end() && std::find(lines.begin(), update, "p.Start") != update);
        // Worked out before the parent goes, because in the other cases the probe goes with it. In
        // the moved-out case the object is a root by now and has to be destroyed separately, or it
        // would write into the next case.
        GameObject* movedOut = probe.transform().parent() ? nullptr : &probe.gameObject();
        scene.DestroyImmediate(parent);
        if (movedOut) scene.DestroyImmediate(*movedOut);
    }
}

TEST_F(JournalTest, DisabledComponentGetsNoUpdates) {
    Probe* probe = nullptr;
    app.RegisterScene("S", [&](Scene& s) { probe = &s.CreateObject("o").AddComponent<Probe>(); });
    app.LoadScene("S");
    probe->SetEnabled(false);
    // Disabling writes an OnDisable of its own, which is dropped here so that an empty journal
    // means no updates.
    lines.clear();
    app.StepFrames(3);
    EXPECT_TRUE(lines.empty());
}

TEST_F(JournalTest, QuitRunsEveryQuitHandler) {
    app.RegisterScene("S", [&](Scene& s) {
        s.CreateObject("a").AddComponent<Probe>().label = "a";
        s.CreateObject("b").AddComponent<Probe>().label = "b";
    });
    app.LoadScene("S");
    lines.clear();
    // The handlers run inside this call; no frame is needed for them.
    app.Quit();
    EXPECT_EQ(lines, (std::vector<std::string>{"a.Quit", "b.Quit"}));
    EXPECT_TRUE(app.quitRequested);
}

// Counts how far its routine got.
class Waiter : public Component {
public:
    // The count shows where the routine stands: 1 while in the wait, 2 once the wait is over, 3
    // after one more frame.
    int steps = 0;
    bool realtime = false;
    Routine Run() {
        ++steps;
        if (realtime)
            co_await WaitRealtimeSeconds{1.0f};
        else
            co_await WaitSeconds{1.0f};
        ++steps;
        co_await NextFrame{};
        ++steps;
    }
};

// The parameters are whether the wait uses unscaled time, the time scale, and the steps expected
// after one second of frames.
class RoutineTest : public ::testing::TestWithParam<std::tuple<bool, float, int>> {};

TEST_P(RoutineTest, WaitsFollowTheirClock) {
    auto [realtime, timeScale, stepsAfterOneSecond] = GetParam();
    App app;
    Waiter* w = nullptr;
    app.RegisterScene("S", [&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
    app.LoadScene("S");
    // Set before the routine starts, because Run reads it on its way to the first wait.
    w->realtime = realtime;
    app.time.timeScale = timeScale;
    w->StartRoutine(w->Run());
    EXPECT_EQ(w->steps, 1);  // the first step runs inside the start
    // One frame short of the second, so a wait that ended early would show here.
    app.StepFrames(59);
    EXPECT_EQ(w->steps, 1);
    app.StepFrames(1);  // one second of frames at 1/60 s
    EXPECT_EQ(w->steps, stepsAfterOneSecond);
    app.StepFrames(1);
    // A routine past its wait stands at NextFrame and takes its third step in this frame; with
    // scaled time stopped it is still at 1.
    EXPECT_EQ(w->steps, stepsAfterOneSecond == 2 ? 3 : 1);
}

INSTANTIATE_TEST_SUITE_P(Clocks, RoutineTest,
                         ::testing::Values(std::make_tuple(false, 1.0f, 2),  // scaled, normal time
                                           std::make_tuple(false, 0.0f, 1),  // scaled, stopped time
                                           std::make_tuple(true, 0.0f, 2),   // unscaled, stopped time
                                           std::make_tuple(true, 1.0f, 2)));

TEST(Routines, EndWithTheirObject) {
    App app;
    Waiter* w = nullptr;
    app.RegisterScene("S", [&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
    app.LoadScene("S");
    w->StartRoutine(w->Run());
    // The count is read through a handle because the component is destroyed by then, and a handle
    // still gives its last values.
    Ref<Waiter> ref(w);
    app.activeScene()->Destroy(w->gameObject());
    // Two seconds of frames, well past the one-second wait, so a routine still alive would have
    // moved on.
    app.StepFrames(120);
    EXPECT_EQ(ref->steps, 1);
}

TEST(Routines, EndWhenTheirObjectIsDeactivated) {
    App app;
    Waiter* w = nullptr;
    app.RegisterScene("S", [&](Scene& s) { w = &s.CreateObject("w").AddComponent<Waiter>(); });
    app.LoadScene("S");
    w->StartRoutine(w->Run());
    w->gameObject().SetActive(false);
    // Activating the object again must not bring the routine back: the deactivation ended it for
    // good, not just paused it.
    w->gameObject().SetActive(true);
    app.StepFrames(120);
    EXPECT_EQ(w->steps, 1);
}

class Score : public Component {
public:
    int value = 0;
};

TEST(Handles, TestFalseAfterDestructionAndKeepLastValues) {
    App app;
    app.RegisterScene("S", [](Scene& s) { s.CreateObject("gun").AddComponent<Score>().value = 7; });
    app.LoadScene("S");
    // Handles to a component, its object and its transform are taken, since destroying the object
    // has to turn each of them false.
    Ref<Score> score(app.activeScene()->Find("gun")->GetComponent<Score>());
    Ref<GameObject> object(&score->gameObject());
    Ref<Transform> place(object->transform());
    object->transform().SetPosition({1, 2, 3});
    app.activeScene()->Destroy(*object);
    EXPECT_TRUE(score);  // destruction happens at the end of the frame
    EXPECT_TRUE(place);
    app.Step();
    EXPECT_FALSE(score);
    EXPECT_FALSE(object);
    EXPECT_FALSE(place);
    // A handle that tests false can still be read and gives the values from before the
    // destruction, so a check of the handle, not of the pointer, tells whether the thing still
    // exists.
    EXPECT_EQ(score->value, 7);
    EXPECT_EQ(place->position(), Vector3(1, 2, 3));
    EXPECT_EQ(app.activeScene()->Find("gun"), nullptr);
}

TEST(Handles, ToADestroyedComponentTestFalseWhileItsObjectAndTransformStay) {
    App app;
    app.RegisterScene("S", [](Scene& s) {
        GameObject& gun = s.CreateObject("gun");
        gun.AddComponent<Score>().value = 7;
        // Two components of the same type on one object, so the test tells losing one from losing
        // both; the values 7 and 8 tell them apart.
        gun.AddComponent<Score>().value = 8;
    });
    app.LoadScene("S");
    GameObject& gun = *app.activeScene()->Find("gun");
    std::vector<Score*> scores = gun.GetComponents<Score>();
    Ref<Score> first(scores[0]), second(scores[1]);
    Ref<GameObject> object(gun);
    Ref<Transform> place(gun.transform());
    app.activeScene()->Destroy(*second);
    app.Step();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(second->value, 8);
    EXPECT_TRUE(object);
    EXPECT_TRUE(place);
}

TEST(Handles, DelayedDestructionWaitsScaledTime) {
    App app;
    app.RegisterScene("S", [](Scene& s) { s.CreateObject("fx"); });
    app.LoadScene("S");
    Ref<GameObject> fx(app.activeScene()->Find("fx"));
    // The delay is one second and a frame is 1/60 s, so the object is still there after 59 frames
    // and gone after the 60th.
    app.activeScene()->Destroy(*fx, 1.0f);
    app.StepFrames(59);
    EXPECT_TRUE(fx);
    app.StepFrames(1);
    EXPECT_FALSE(fx);
}

// Keeps the first copy through scene loads and removes later ones, as the sound manager does.
class Keeper : public Component {
public:
    // Being a handle, it tests false once the keeper it names is destroyed, and the next keeper to
    // wake can take its place.
    static Ref<Keeper>& Instance() { return InstanceOf<Keeper>(); }
    int marker = 0;
    void Awake() override {
        // A later copy must return before the assignment below; otherwise it would name itself the
        // instance and then be destroyed.
        if (Instance()) {
            scene().Destroy(gameObject());
            return;
        }
        Instance() = this;
        scene().DontDestroyOnLoad(gameObject());
    }
};

TEST(SceneLoads, TakeEffectAfterTheFrameAndKeepTheFirstSurvivor) {
    App app;
    app.RegisterScene("A", [](Scene& s) {
        s.CreateObject("keeper").AddComponent<Keeper>();
        s.CreateObject("onlyA");
    });
    app.RegisterScene("B", [](Scene& s) {
        s.CreateObject("keeper").AddComponent<Keeper>();
        s.CreateObject("onlyB");
    });
    app.LoadScene("A");
    // Marks the first keeper: the copy that scene B creates has marker 0, so 42 after the load
    // proves which of the two stayed.
    Keeper::Instance()->marker = 42;
    app.LoadScene("B");  // outside a frame: at once
    // The second keeper asks for its destruction in Awake, which happens at the end of a frame;
    // before this step there would still be two.
    app.Step();
    EXPECT_EQ(app.activeScene()->name(), "B");
    // Scenes are numbered from 0 in the order they were registered, so A is 0 and B is 1.
    EXPECT_EQ(app.activeScene()->buildIndex(), 1);
    EXPECT_EQ(Keeper::Instance()->marker, 42);
    EXPECT_EQ(app.activeScene()->FindObjectsOfType<Keeper>().size(), 1u);
    EXPECT_EQ(app.activeScene()->Find("onlyA"), nullptr);
    ASSERT_NE(app.activeScene()->Find("onlyB"), nullptr);
}

// Asks for a scene load from its update and notes what happens in the same frame.
class Loader : public Component {
public:
    bool ranAfterRequest = false;
    bool requested = false;
    void Update() override {
        // The load is asked for once; later updates do nothing.
        if (requested) return;
        requested = true;
        app().LoadScene("B");
    }
    // Runs after Update in the same frame, so it turns true only if the object outlived the
    // request that far.
    void LateUpdate() override { ranAfterRequest = requested; }
};

TEST(SceneLoads, RequestedInAFrameHappenAfterIt) {
    App app;
    app.RegisterScene("A", [](Scene& s) { s.CreateObject("l").AddComponent<Loader>(); });
    app.RegisterScene("B", [](Scene&) {});
    app.LoadScene("A");
    // The loader goes with scene A, and its flag is read after that, so a handle is needed.
    Ref<Loader> loader(app.activeScene()->FindObjectOfType<Loader>());
    app.Step();
    EXPECT_TRUE(loader->ranAfterRequest);
    EXPECT_EQ(app.activeScene()->name(), "B");
    EXPECT_FALSE(loader);
    // The load came after the frame's time had been added, and no frame has run since.
    EXPECT_FLOAT_EQ(app.time.TimeSinceLevelLoad(), 0.0f);
}

TEST(Hierarchy, ReparentingKeepsTheWorldPoseAndPathsFindChildren) {
    App app;
    app.RegisterScene("S", [](Scene& s) {
        auto& canvas = s.CreateObject("Canvas");
        auto& heart = s.CreateObject("Heart", &canvas);
        s.CreateObject("HPText", &heart);
        auto& a = s.CreateObject("a");
        // The future parent is moved, turned and scaled, so reparenting has to undo all three to
        // keep the child in place.
        a.transform().SetPosition({1, 0, 0});
        a.transform().SetRotation(Quaternion::Euler(0, 90, 0));
        a.transform().SetLocalScale({2, 2, 2});
        s.CreateObject("b").transform().SetPosition({3, 4, 5});
    });
    app.LoadScene("S");
    Scene& s = *app.activeScene();
    ASSERT_NE(s.Find("Canvas")->transform().Find("Heart/HPText"), nullptr);
    // A path whose last part is missing gives null, not the deepest match.
    EXPECT_EQ(s.Find("Canvas")->transform().Find("Heart/Nope"), nullptr);

    Transform& b = s.Find("b")->transform();
    b.SetParent(&s.Find("a")->transform());
    Vector3 p = b.position();
    EXPECT_NEAR(p.x, 3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, 5, 1e-4);
    Vector3 local = b.localPosition();  // (2, 4, 5) from a, turned 90° and scaled 2
    // The offset from a is (3, 4, 5) - (1, 0, 0) = (2, 4, 5); undoing the turn gives (-5, 4, 2),
    // and halving it for the scale gives (-2.5, 2, 1).
    EXPECT_NEAR(local.x, -2.5f, 1e-4);
    EXPECT_NEAR(local.y, 2.0f, 1e-4);
    EXPECT_NEAR(local.z, 1.0f, 1e-4);
    // Canvas and a are the roots while b is under a; unparented, b becomes the third.
    EXPECT_EQ(s.Roots().size(), 2u);
    b.SetParent(nullptr);
    EXPECT_NEAR(b.position().z, 5, 1e-4);
    EXPECT_EQ(s.Roots().size(), 3u);
}

TEST(Time, TimeScaleOutlivesSceneLoadsAndStopsFixedSteps) {
    App app;
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    app.RegisterScene("S", [](Scene& s) { s.CreateObject("c").AddComponent<Counter>(); });
    app.LoadScene("S");
    app.time.timeScale = 0;
    // The scale is set before this second load, so a load that reset it would let the fixed steps
    // below run. The counter looked at afterwards is the new scene's own.
    app.LoadScene("S");
    app.StepFrames(30);
    EXPECT_EQ(app.activeScene()->FindObjectOfType<Counter>()->fixed, 0);
    EXPECT_FLOAT_EQ(app.time.timeScale, 0.0f);
    app.time.timeScale = 1;
    app.StepFrames(60);  // one second: 50 steps of 0.02 s
    EXPECT_EQ(app.activeScene()->FindObjectOfType<Counter>()->fixed, 50);
}

TEST(InputEvents, TapIsDownOneFrameAndUpTheNext) {
    App app;
    app.input.PressPointer({10, 20});
    // Press and release both arrive before one frame. The release is held back to the next frame,
    // so a quick tap still has a frame in which the pointer is down.
    app.input.ReleasePointer();
    app.Step();
    EXPECT_TRUE(app.input.PointerDown());
    EXPECT_TRUE(app.input.PointerHeld());
    EXPECT_FALSE(app.input.PointerUp());
    app.Step();
    EXPECT_FALSE(app.input.PointerDown());
    EXPECT_TRUE(app.input.PointerUp());
    app.Step();
    EXPECT_FALSE(app.input.PointerUp());
    // The position stays where the pointer was last pressed, even after the release.
    EXPECT_EQ(app.input.PointerPosition(), Vector2(10, 20));
}

TEST(RandomDraws, IntegerRangesExcludeTheUpperBoundAndFollowTheSeed) {
    // Two generators with the same seed have to give the same draws, which holds only as long as
    // both are asked in step.
    Random a(5), b(5);
    bool sawLow = false;
    for (int i = 0; i < 1000; ++i) {
        int v = a.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        ASSERT_EQ(v, b.Range(0, 3));
    }
    EXPECT_TRUE(sawLow);
    // With both bounds equal there is no value below the upper one, and the lower bound is
    // returned.
    EXPECT_EQ(a.Range(4, 4), 4);
    for (int i = 0; i < 1000; ++i) {
        float f = a.Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        // Unlike the integer range, this check lets the upper bound itself through.
        ASSERT_LE(f, 1.0f);
    }
}

TEST(Clock, RunsWithFrameTimeAndWrapsAtMidnight) {
    App app;
    app.clock.Set(23, 59, 59);
    // One frame more than the 60 of a second, so that rounding in the summed frame times cannot
    // leave the clock at 23:59:59.
    app.StepFrames(61);
    EXPECT_EQ(app.clock.Hour(), 0);
    EXPECT_EQ(app.clock.Minute(), 0);
    EXPECT_EQ(app.clock.Second(), 0);
}

}  // namespace

namespace {

TEST(SceneLoads, SurvivorsKeepTheirRoutines) {
    App app;
    Waiter* w = nullptr;
    app.RegisterScene("A", [&](Scene& s) {
        auto& o = s.CreateObject("w");
        w = &o.AddComponent<Waiter>();
        s.DontDestroyOnLoad(o);
    });
    app.RegisterScene("B", [](Scene&) {});
    app.LoadScene("A");
    w->StartRoutine(w->Run());
    app.StepFrames(10);
    app.LoadScene("B");
    // Together with the 10 frames before the load this makes 70, and the wait ends at 60. A wait
    // that began again at the load would end only in the last of these frames, leaving the count
    // at 2.
    app.StepFrames(60);
    EXPECT_EQ(w->steps, 3);
}

TEST(Destruction, AComponentDestroyedBeforeItsStartIsForgotten) {
    App app;
    struct Starter : Component {
        void Start() override { ADD_FAILURE() << "a destroyed component was started"; }
    };
    // Disabled during the build, so the component is still waiting for its Start when its object
    // is destroyed.
    app.RegisterScene("S", [](Scene& s) { s.CreateObject("o").AddComponent<Starter>().SetEnabled(false); });
    app.LoadScene("S");
    app.activeScene()->Destroy(*app.activeScene()->Roots()[0]);
    app.StepFrames(3);  // the object's memory is gone after the first; the later frames must not touch it
}

}  // namespace

namespace {

// Counts its updates and late updates; has no fixed update of its own.
class Counter : public Component {
public:
    // Counted apart, so a test can see that a change made during the update pass also reaches the
    // late updates of that frame.
    int updates = 0, lateUpdates = 0;
    void Update() override { ++updates; }
    void LateUpdate() override { ++lateUpdates; }
};

// In its update, does something to another object (it was created first, so it runs first).
class Meddler : public Component {
public:
    std::function<void(GameObject&)> act;
    GameObject* other = nullptr;
    void Update() override {
        // The action is moved out before it is called, so it runs in one update only. The other
        // object must be set whenever an action is, since it is dereferenced here.
        if (act) std::exchange(act, nullptr)(*other);
    }
};

}  // namespace

// The numbers in a case are updates added to the two that each run starts with: 0, 0, 0 means that
// the later component stays at 2.
TEST(UpdatePasses, WhatAnEarlierComponentDoesToALaterOneTakesEffectInTheSamePass) {
    struct Case {
        const char* what;
        std::function<void(GameObject&)> act;
        int updatesInThatFrame, lateUpdatesInThatFrame;  // of the later component
        int updatesInTheNext;
    };
    const Case cases[] = {
        {"nothing", [](GameObject&) {}, 1, 1, 1},
        {"deactivates its object", [](GameObject& o) { o.SetActive(false); }, 0, 0, 0},
        {"disables it", [](GameObject& o) { o.GetComponent<Counter>()->SetEnabled(false); }, 0, 0, 0},
        {"destroys its object now", [](GameObject& o) { o.scene().DestroyImmediate(o); }, 0, 0, 0},
        {"deactivates and activates it again",
         [](GameObject& o) {
             o.SetActive(false);
             o.SetActive(true);
         },
         1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App app;
        Scene& scene = LoadEmptyScene(app);
        auto& meddler = scene.CreateObject("first").AddComponent<Meddler>();
        GameObject& later = scene.CreateObject("later");
        // A handle, because one case destroys the component and its counts are still read
        // afterwards.
        Ref<Counter> counter(later.AddComponent<Counter>());
        // Two plain frames first, so the component is started and in the passes before anything is
        // done to it.
        app.StepFrames(2);
        ASSERT_EQ(counter->updates, 2);
        // Armed only after those frames, so the action falls in the next one, which is the frame
        // being measured.
        meddler.other = &later;
        meddler.act = c.act;
        app.Step();
        EXPECT_EQ(counter->updates, 2 + c.updatesInThatFrame);
        EXPECT_EQ(counter->lateUpdates, 2 + c.lateUpdatesInThatFrame);
        app.Step();
        // For the component switched off and on again this gives 2 + 1 + 1 = 4: it neither misses
        // an update nor gets a second one.
        EXPECT_EQ(counter->updates, 2 + c.updatesInThatFrame + c.updatesInTheNext);
    }
}

TEST(UpdatePasses, AComponentAddedInAPassStartsAndUpdatesFromTheNextFrame) {
    App app;
    Scene& scene = LoadEmptyScene(app);
    auto& meddler = scene.CreateObject("first").AddComponent<Meddler>();
    GameObject& later = scene.CreateObject("later");
    meddler.other = &later;
    Counter* added = nullptr;
    // The action runs inside the step below, which is when the captured pointer is filled.
    meddler.act = [&](GameObject& o) { added = &o.AddComponent<Counter>(); };
    app.Step();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->updates, 0);
    EXPECT_EQ(added->lateUpdates, 0);
    // Three frames give three updates and three late updates, so the frame in which it starts
    // already counts in full.
    app.StepFrames(3);
    EXPECT_EQ(added->updates, 3);
    EXPECT_EQ(added->lateUpdates, 3);
}

TEST(UpdatePasses, ComponentsAddedInAPassJoinInCreationOrderAndOneDestroyedThereNeverRuns) {
    App app;
    Scene& scene = LoadEmptyScene(app);
    auto& meddler = scene.CreateObject("first").AddComponent<Meddler>();
    meddler.other = &scene.CreateObject("holder");
    // It was there before the pass began, so it must still be reached exactly once although the
    // lists grow and shrink in front of it.
    auto& after = meddler.other->AddComponent<Counter>();  // later in the same pass
    std::vector<std::string> order;
    std::vector<Counter*> added;  // the destroyed one's memory goes with its object
    // Enough to outgrow every list the pass walks.
    meddler.act = [&](GameObject& holder) {
        for (int i = 0; i < 40; ++i) {
            GameObject& o = scene.CreateObject("added" + std::to_string(i), &holder);
            added.push_back(&o.AddComponent<Counter>());
            // Each added object writes its number a single time, in its first update, so the list
            // shows the order in which they joined.
            o.AddComponent<Meddler>().act = [&order, i](GameObject&) { order.push_back(std::to_string(i)); };
            // Set because a Meddler with an action dereferences its other object, even though this
            // action ignores it.
            o.GetComponent<Meddler>()->other = &o;
        }
        // Destroyed in the same pass that created it. Its entry in the vector is left dangling,
        // which is why the loops below skip 7.
        scene.DestroyImmediate(*scene.Find("added7"));
    };
    app.Step();
    EXPECT_EQ(after.updates, 1);
    for (int i = 0; i < 40; ++i)
        if (i != 7) EXPECT_EQ(added[i]->updates, 0);
    // Two frames: each counter reaches 2, while the order gets one entry per object because the
    // actions are used up in the first.
    app.StepFrames(2);
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i)
        if (i != 7) expected.push_back(std::to_string(i));
    EXPECT_EQ(order, expected);
    for (int i = 0; i < 40; ++i)
        if (i != 7) EXPECT_EQ(added[i]->updates, 2) << i;
}

namespace {

// Notes its updates and its children's changes in a shared list; out of the updates while it
// has children, back once the last one is gone.
class ChildWatcher : public Component {
public:
    // Must be set before the object gets a child, because the notice of a new child writes through
    // it as well.
    std::vector<std::string>* notes = nullptr;
    void Update() override {
        notes->push_back(gameObject().name);
        // Takes itself out from inside its own update, so the update that finds a child is still
        // noted and the next one is not.
        if (transform().childCount() > 0) SetUpdating(false);
    }
    void OnTransformChildrenChanged() override {
        notes->push_back(gameObject().name + " children " + std::to_string(transform().childCount()));
        // Only the last child leaving brings it back; going from two children to one changes
        // nothing.
        if (transform().childCount() == 0) SetUpdating(true);
    }
};

}  // namespace

TEST(UpdatePasses, AComponentOutOfThemIsUpdatedAgainInItsPlaceOnceItsChildrenTellIt) {
    App app;
    Scene& scene = LoadEmptyScene(app);
    std::vector<std::string> notes;
    GameObject* objects[3];
    for (int i = 0; i < 3; ++i) {
        // The names are "a", "b" and "c", made from the index.
        objects[i] = &scene.CreateObject(std::string(1, static_cast<char>('a' + i)));
        objects[i]->AddComponent<ChildWatcher>().notes = &notes;
    }
    // Creating the child already notifies b, so its note stands first in the list, ahead of any
    // update.
    GameObject& child = scene.CreateObject("child", objects[1]);
    GameObject& stray = scene.CreateObject("stray");
    app.StepFrames(2);  // b leaves the updates in the first
    EXPECT_EQ(notes, (std::vector<std::string>{"b children 1", "a", "b", "c", "a", "c"}));

    notes.clear();
    // b goes from one child to two and back to one. Neither notice finds it without children, so
    // it stays out of the updates.
    stray.transform().SetParent(&objects[1]->transform());
    stray.transform().SetParent(nullptr);
    scene.Destroy(child);
    app.StepFrames(2);  // the child goes at the end of the first; b is back in the second
    EXPECT_EQ(notes, (std::vector<std::string>{"b children 2", "b children 1", "a", "c", "b children 0", "a", "b",
                                               "c"}));
}

namespace {
// Not a component itself, so it serves to search by a type that a component merely also derives
// from. Its virtual destructor makes it polymorphic, which dynamic_cast needs.
class Marked {
public:
    virtual ~Marked() = default;
    int mark = 0;
};
class Base : public Component {};
class Derived : public Base {};
// The Marked part need not lie at the same address as the Component part, so a search has to
// convert the pointer properly.
class Other : public Component, public Marked {};
class SurvivingBase : public Base {
public:
    void Awake() override { scene().DontDestroyOnLoad(gameObject()); }
};

// The names of the objects of what a search found, in its order.
template <class T>
std::string Names(const std::vector<T*>& found) {
    std::string out;
    // The cast also works from a type unrelated to Component, as long as the object found is a
    // component; if it were not, the reference cast would throw.
    for (T* t : found) out += dynamic_cast<Component&>(*t).gameObject().name;
    return out;
}
}  // namespace

TEST(Searches, ByTypeFollowComponentsAsTheyJoinAndLeaveInCreationOrder) {
    App app;
    app.RegisterScene("A", [](Scene& s) {
        s.CreateObject("a").AddComponent<Base>();
        s.CreateObject("b").AddComponent<Derived>();
        s.CreateObject("o").AddComponent<Other>().mark = 7;
        s.CreateObject("k").AddComponent<SurvivingBase>();
    });
    app.RegisterScene("B", [](Scene& s) { s.CreateObject("n").AddComponent<Derived>(); });
    app.LoadScene("A");
    Scene& s = *app.activeScene();
    // A search finds derived types too: b is a Derived and k a SurvivingBase, and both count as
    // Base.
    EXPECT_EQ(Names(s.FindObjectsOfType<Base>()), "abk");
    EXPECT_EQ(Names(s.FindObjectsOfType<Derived>()), "b");
    ASSERT_EQ(s.FindObjectsOfType<Marked>().size(), 1u);
    EXPECT_EQ(s.FindObjectsOfType<Marked>()[0]->mark, 7);  // the pointer as that type, not the component's

    // Searched once, the lists follow what joins and leaves.
    GameObject& late = s.CreateObject("l");
    late.AddComponent<Derived>();
    // One object with two components, so it has to turn up in the lists of two different types.
    late.AddComponent<Other>();
    EXPECT_EQ(Names(s.FindObjectsOfType<Base>()), "abkl");
    EXPECT_EQ(Names(s.FindObjectsOfType<Other>()), "ol");
    s.Find("a")->GetComponent<Base>()->SetEnabled(false);
    late.SetActive(false);
    // A disabled component (a) and one on an inactive object (l) are left out here, while the
    // search below for all objects still gives both.
    EXPECT_EQ(Names(s.FindObjectsOfType<Base>()), "bk");
    EXPECT_EQ(Names(s.AllObjectsOfType<Base>()), "abkl");
    EXPECT_EQ(s.FindObjectOfType<Base>(), s.Find("b")->GetComponent<Base>());
    s.Destroy(*s.Find("b"));
    // Only the component goes, not its object. Both destructions wait for the end of the frame,
    // hence the step before the lists are looked at.
    s.Destroy(*s.Find("o")->GetComponent<Other>());
    app.Step();
    EXPECT_EQ(Names(s.AllObjectsOfType<Base>()), "akl");
    EXPECT_EQ(Names(s.AllObjectsOfType<Other>()), "l");
    late.SetActive(true);
    EXPECT_EQ(Names(s.FindObjectsOfType<Other>()), "l");

    // A survivor of a scene load leaves this scene's lists and joins the next scene's.
    app.LoadScene("B");
    // Of the old scene's a, k and l only k was kept, and n comes from the new scene's builder.
    EXPECT_EQ(Names(app.activeScene()->FindObjectsOfType<Base>()), "kn");  // the survivor joins first
    EXPECT_EQ(Names(app.activeScene()->FindObjectsOfType<SurvivingBase>()), "k");
}

namespace {
// Each number makes a distinct component type, which gives many types without writing them out.
template <int N>
class Numbered : public Component {};

template <int... N>
std::vector<size_t> CountEachNumbered(Scene& s, std::integer_sequence<int, N...>) {
    // Runs one search per number, from left to right, so entry i is the count for Numbered<i>.
    return {s.FindObjectsOfType<Numbered<N>>().size()...};
}
}  // namespace

TEST(Searches, BeyondTheKeptListsStillFindWhatJoinedAndLeft) {
    App app;
    Scene& s = LoadEmptyScene(app);
    constexpr int kTypes = 70;  // more types than the scene keeps lists for
    auto numbers = std::make_integer_sequence<int, kTypes>{};
    // Searching each type while the scene is empty comes first, so a list kept from here on has to
    // notice what joins later.
    EXPECT_EQ(CountEachNumbered(s, numbers), std::vector<size_t>(kTypes, 0));
    GameObject& o = s.CreateObject("o");
    o.AddComponent<Numbered<0>>();
    // The first and the last type searched, so the limit on kept lists falls between them and both
    // ways of searching are tested.
    o.AddComponent<Numbered<69>>();
    std::vector<size_t> expected(kTypes, 0);
    expected[0] = expected[69] = 1;
    EXPECT_EQ(CountEachNumbered(s, numbers), expected);
    s.DestroyImmediate(o);
    EXPECT_EQ(CountEachNumbered(s, numbers), std::vector<size_t>(kTypes, 0));
}

TEST(UpdatePasses, CreationOrderHoldsAfterMostOfTheRegistryWasDestroyed) {
    App app;
    Scene& scene = LoadEmptyScene(app);
    std::vector<std::string> notes;
    std::vector<GameObject*> objects;
    auto add = [&](int i) {
        // Destroyed objects keep their entries, so index i goes on meaning "oi"; those entries
        // must not be used again.
        objects.push_back(&scene.CreateObject("o" + std::to_string(i)));
        objects.back()->AddComponent<ChildWatcher>().notes = &notes;
    };
    for (int i = 0; i < 8; ++i) add(i);
    // Gives o5 a child, so it takes itself out of the updates during the next frame and is absent
    // while the others are destroyed.
    GameObject& child = scene.CreateObject("child", objects[5]);
    app.Step();  // o5 leaves the updates
    for (int i = 0; i < 4; ++i) scene.Destroy(*objects[i]);
    app.Step();  // half of the registry goes at its end
    // Joins after the destruction and must still be updated after the older ones, whatever room
    // they left.
    add(8);
    scene.Destroy(child);
    scene.Destroy(*objects[6]);
    app.Step();  // o5 is told it has no child, and o6 goes
    notes.clear();
    app.StepFrames(2);
    // Two frames with the same order: o5 is back between o4 and o7, where its creation puts it,
    // and not at the end behind o8.
    EXPECT_EQ(notes, (std::vector<std::string>{"o4", "o5", "o7", "o8", "o4", "o5", "o7", "o8"}));
    EXPECT_EQ(scene.AllObjectsOfType<ChildWatcher>().size(), 4u);
}
