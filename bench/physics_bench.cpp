// One physics step of a world of 100 dynamic boxes on a static ground, through the engine
// (taking over transforms, forces, the Bullet step, writing poses back, contact tracking and
// delivery) against the same world stepped by bare Bullet. Every 100 steps all boxes are thrown
// up again so that they never settle into sleep.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int kBodies = 100;
constexpr float kStep = 0.02f;
// At 0.02 s a step this is a kick every 2 s of simulated time.
constexpr int kKickEvery = 100;
// Thrown at 6 against gravity of 9.81, a free box rises about 1.8 units and is back at its height
// after about 1.2 s.
constexpr float kKickSpeed = 6;

// Ten columns along x and ten layers in y, with z cycling by layer. Box 57 gets x = 7 * 1.5 - 7 =
// 3.5, y = 1 + 5 * 0.8 = 5 and z = 2 * 0.3 = 0.6. Layers are 0.8 apart but boxes are 1 high, so
// neighbouring layers start overlapped and contacts exist from the first step.
vh::Vector3 StartPosition(int i) { return {(i % 10) * 1.5f - 7, 1.0f + (i / 10) * 0.8f, ((i / 10) % 3) * 0.3f}; }

class EngineWorld {
public:
    EngineWorld() {
        app.Install(std::make_unique<vh::PhysicsSystem>());
        app.RegisterScene("S", [](vh::Scene& s) {
            s.CreateObject("ground").AddComponent<vh::BoxCollider>().size = {30, 1, 30};
            for (int i = 0; i < kBodies; ++i) {
                vh::GameObject& o = s.CreateObject("box");
                o.transform().SetPosition(StartPosition(i));
                o.AddComponent<vh::BoxCollider>();
                o.AddComponent<vh::Rigidbody>().maxAngularVelocity = 1000;  // bare Bullet has no cap
            }
        });
        app.LoadScene("S");
        // The scene has to be loaded first: both pointers below reach into it and own nothing.
        world = &app.activeScene()->Extension<vh::PhysicsWorld>();
        bodies = app.activeScene()->FindObjectsOfType<vh::Rigidbody>();
    }
    void Step() {
        if (++steps % kKickEvery == 0)
            for (vh::Rigidbody* rb : bodies) rb->SetVelocity({0, kKickSpeed, 0});
        // Steps the physics world directly, not the app, so the rest of a game frame stays out of
        // the timing.
        world->Step(kStep);
    }
    // Reads the transforms, so the sum also covers the engine's writing back of poses.
    double HeightSum() const {
        double sum = 0;
        for (vh::Rigidbody* rb : bodies) sum += rb->transform().position().y;
        return sum;
    }

private:
    vh::App app;
    vh::PhysicsWorld* world = nullptr;
    std::vector<vh::Rigidbody*> bodies;
    int steps = 0;
};

// The same world as the engine builds it: the ground a static collision object added after the
// bodies, the boxes with gravity, angular damping and no gyroscopic term, the same filters.
class BareWorld {
public:
    // Bullet takes half extents, so this matches the engine's ground size of {30, 1, 30}.
    BareWorld() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config), groundShape({15, 0.5f, 15}) {
        world.setGravity(btVector3(0, -9.81f, 0));
        for (int i = 0; i < kBodies; ++i) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1, inertia);
            bodies.push_back(std::make_unique<btRigidBody>(
                btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shapes.back().get(), inertia)));
            btRigidBody& body = *bodies.back();
            vh::Vector3 p = StartPosition(i);
            body.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            // Replaces the whole flag set, which also clears Bullet's default gyroscopic flag. The
            // world no longer hands its gravity to the body, hence the setGravity call below.
            body.setFlags(BT_DISABLE_WORLD_GRAVITY);
            // Group 1 with mask 3 lets boxes meet boxes and the ground; the ground, group 2 with
            // mask 1, meets only boxes.
            world.addRigidBody(&body, 1, 3);
            body.setGravity(btVector3(0, -9.81f, 0));
            // Bullet scales angular velocity by (1 - damping)^dt each step. This value, about
            // 0.049, makes that factor exactly 1 / (1 + 0.05 * 0.02), about 0.999.
            body.setDamping(0, 1 - std::pow(1 / (1 + 0.05f * kStep), 1 / kStep));
        }
        ground.setCollisionShape(&groundShape);
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&ground, 2, 1);
        ground.forceActivationState(ISLAND_SLEEPING);
    }
    // Bodies and ground are declared after the world and so destroyed before it; they must leave
    // it first, or its destructor would touch dead objects.
    ~BareWorld() {
        for (auto& body : bodies) world.removeRigidBody(body.get());
        world.removeCollisionObject(&ground);
    }
    void Step() {
        if (++steps % kKickEvery == 0)
            for (auto& body : bodies) {
                body->setLinearVelocity(btVector3(0, kKickSpeed, 0));
                // Setting a velocity does not wake a sleeping body in Bullet.
                body->activate(true);
            }
        // Zero substeps makes Bullet advance exactly once by the given time, without accumulating
        // or interpolating.
        world.stepSimulation(kStep, 0, kStep);
    }
    double HeightSum() const {
        double sum = 0;
        for (auto& body : bodies) sum += body->getWorldTransform().getOrigin().y();
        return sum;
    }

private:
    // Declaration order matters: the world holds pointers to the four members above it, so they
    // must be built before it and outlive it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btBoxShape groundShape;
    btCollisionObject ground;
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    int steps = 0;
};

template <class World>
void StepWorld(benchmark::State& state) {
    // Built outside the timed loop; its state carries over from one iteration to the next.
    World world;
    for (auto _ : state) world.Step();
}

// Both names are the keys main uses to look up the medians.
BENCHMARK_TEMPLATE(StepWorld, BareWorld)->Name("BareBulletStep")->MinTime(1)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK_TEMPLATE(StepWorld, EngineWorld)->Name("EngineStep")->MinTime(1)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the two interleave, so that a change of machine load touches both.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so a flag given on the command line is parsed later and
    // wins.
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    struct Collect : benchmark::ConsoleReporter {
        std::map<std::string, double> median;
        // Keeps each benchmark's median, then passes the runs on so the usual table is still
        // printed.
        void ReportRuns(const std::vector<Run>& runs) override {
            for (auto& r : runs)
                if (r.aggregate_name == "median") median[r.run_name.function_name] = r.GetAdjustedRealTime();
            ConsoleReporter::ReportRuns(runs);
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    EngineWorld engine;
    BareWorld bare;
    // Fresh worlds with kicks at steps 100 to 400, so the sums are taken about 1 s after the last
    // throw, while boxes are still moving.
    for (int i = 0; i < 450; ++i) engine.Step(), bare.Step();
    std::printf("same world: sum of heights after 450 steps, engine %.4f, bare %.4f\n", engine.HeightSum(),
                bare.HeightSum());
    // A command line filter can leave out either benchmark, and then there is no ratio to print.
    if (reporter.median.count("EngineStep") && reporter.median.count("BareBulletStep"))
        std::printf("engine step / bare Bullet step (100 dynamic bodies, medians): %.2fx (target: within 1.2x)\n",
                    reporter.median["EngineStep"] / reporter.median["BareBulletStep"]);
    return 0;
}
