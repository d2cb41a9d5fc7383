// Each offline gameplay scene played headless by its bot: the whole frame through the engine
// against bare Bullet stepping the same bodies and shapes. A mirror world in bare Bullet holds a
// copy of every object of the engine's Bullet world (its own copies of the shapes, the same
// masses, flags, filters, damping and gravity); after each of the engine's physics steps it takes
// over every pose and velocity and is stepped once, timed alone. The engine's frame is timed
// without the mirror's work. Windows of frames alternate with nothing between them; each window
// gives one ratio, and the median of the ratios is the scene's figure.
//
// Target: every scene's frame within 1.3x of bare Bullet's steps for the same world.
//
// Usage: frame_bench [WINDOWS]   (windows of 5 s of game time per scene, 7 by default)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BotApp.h"
#include "bench/Windows.h"
#include "engine/core/App.h"
#include "engine/core/EngineSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"
#include "game/foundation/GameType.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace {

constexpr double kTarget = 1.3;
constexpr int kWindowFrames = 300;
constexpr int kWarmUpFrames = 120;
constexpr int kEndFrames = 30;  // frames an ended run shows its result before it is retried

// A copy of a shape of the kinds the engine builds.
std::unique_ptr<btCollisionShape> CopyShape(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            return std::make_unique<btBoxShape>(static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin());
        case SPHERE_SHAPE_PROXYTYPE:
            return std::make_unique<btSphereShape>(static_cast<const btSphereShape&>(shape).getRadius());
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            float r = c.getRadius(), h = 2 * c.getHalfHeight();
            if (c.getUpAxis() == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (c.getUpAxis() == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case COMPOUND_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCompoundShape&>(shape);
            auto copy = std::make_unique<btCompoundShape>();
            for (int i = 0; i < c.getNumChildShapes(); ++i)
                copy->addChildShape(c.getChildTransform(i), CopyShape(*c.getChildShape(i)).release());
            return copy;
        }
        default:
            return std::make_unique<btEmptyShape>();
    }
}

void FreeShape(btCollisionShape* shape) {
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        auto* c = static_cast<btCompoundShape*>(shape);
        for (int i = c->getNumChildShapes() - 1; i >= 0; --i) {
            btCollisionShape* child = c->getChildShape(i);
            c->removeChildShapeByIndex(i);
            FreeShape(child);
        }
    }
    delete shape;
}

// Bare Bullet with a copy of every object of the engine's world.
class Mirror {
public:
    Mirror() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
    }
    ~Mirror() {
        for (auto& [source, copy] : copies) Drop(copy);
    }

    // Takes over what the engine's world holds now: new and removed objects, poses, velocities.
    void Follow(const std::vector<const btCollisionObject*>& objects) {
        std::map<const btCollisionObject*, Copy> next;
        for (const btCollisionObject* o : objects) {
            auto it = copies.find(o);
            if (it != copies.end() && it->second.sourceShape == o->getCollisionShape() &&
                it->second.flags == o->getCollisionFlags()) {
                next.emplace(o, it->second);
                copies.erase(it);
            } else {
                if (it != copies.end()) {
                    Drop(it->second);
                    copies.erase(it);
                }
                next.emplace(o, Make(*o));
            }
            Match(*o, next[o]);
        }
        for (auto& [gone, copy] : copies) Drop(copy);
        copies.swap(next);
    }
    void Step(float dt) { world.stepSimulation(dt, 0, dt); }

private:
    struct Copy {
        const btCollisionShape* sourceShape;
        int flags;
        btCollisionObject* object;
    };

    Copy Make(const btCollisionObject& o) {
        btCollisionShape* shape = CopyShape(*o.getCollisionShape()).release();
        const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
        int group = proxy ? proxy->m_collisionFilterGroup : 1, mask = proxy ? proxy->m_collisionFilterMask : -1;
        btCollisionObject* copy;
        if (const btRigidBody* body = btRigidBody::upcast(&o)) {
            float inverse = body->getInvMass();
            btVector3 inertia = body->getLocalInertia();
            auto* rb = new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(inverse > 0 ? 1 / inverse : 0, nullptr,
                                                                              shape, inertia));
            rb->setFlags(body->getFlags());
            rb->setDamping(body->getLinearDamping(), body->getAngularDamping());
            rb->setLinearFactor(body->getLinearFactor());
            rb->setAngularFactor(body->getAngularFactor());
            rb->setCollisionFlags(o.getCollisionFlags());
            rb->setWorldTransform(o.getWorldTransform());
            world.addRigidBody(rb, group, mask);
            rb->setGravity(body->getGravity());
            copy = rb;
        } else {
            copy = new btCollisionObject();
            copy->setCollisionShape(shape);
            copy->setCollisionFlags(o.getCollisionFlags());
            copy->setWorldTransform(o.getWorldTransform());
            world.addCollisionObject(copy, group, mask);
        }
        copy->forceActivationState(o.getActivationState());
        return {o.getCollisionShape(), o.getCollisionFlags(), copy};
    }

    void Match(const btCollisionObject& o, Copy& c) {
        btCollisionObject& copy = *c.object;
        bool moved = !(copy.getWorldTransform().getOrigin() == o.getWorldTransform().getOrigin()) ||
                     !(copy.getWorldTransform().getBasis() == o.getWorldTransform().getBasis());
        copy.setWorldTransform(o.getWorldTransform());
        copy.setInterpolationWorldTransform(o.getInterpolationWorldTransform());
        if (copy.getActivationState() != o.getActivationState()) copy.forceActivationState(o.getActivationState());
        if (const btRigidBody* body = btRigidBody::upcast(&o)) {
            auto& rb = static_cast<btRigidBody&>(copy);
            rb.setLinearVelocity(body->getLinearVelocity());
            rb.setAngularVelocity(body->getAngularVelocity());
            rb.setInterpolationLinearVelocity(body->getInterpolationLinearVelocity());
            rb.setInterpolationAngularVelocity(body->getInterpolationAngularVelocity());
        }
        if (moved) world.updateSingleAabb(&copy);
    }

    void Drop(Copy& c) {
        btCollisionShape* shape = c.object->getCollisionShape();
        if (auto* rb = btRigidBody::upcast(c.object)) world.removeRigidBody(rb);
        else world.removeCollisionObject(c.object);
        delete c.object;
        FreeShape(shape);
    }

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    std::map<const btCollisionObject*, Copy> copies;
};

// Installed after the engine's systems: after each physics step the mirror follows and steps.
class MirrorSystem : public vh::EngineSystem {
public:
    void SceneLoaded(vh::Scene&) override { mirror = std::make_unique<Mirror>(); }
    void FixedStep(vh::Scene& scene, float dt) override {
        double start = vh::bench::ThreadSeconds();
        if (auto* world = scene.FindExtension<vh::PhysicsWorld>()) {
            mirror->Follow(world->internals().Objects());
            double stepStart = vh::bench::ThreadSeconds();
            mirror->Step(dt);
            bareSeconds += vh::bench::ThreadSeconds() - stepStart;
        }
        mirrorSeconds += vh::bench::ThreadSeconds() - start;
    }
    double bareSeconds = 0;    // the bare steps alone
    double mirrorSeconds = 0;  // everything the mirror did inside the engine's frames

private:
    std::unique_ptr<Mirror> mirror;
};

struct SceneResult {
    vh::bench::Summary frameUs, bareUs, ratio;
};

SceneResult PlayScene(vh::GameType t, int windows) {
    auto mirrorOwner = std::make_unique<MirrorSystem>();
    MirrorSystem& mirror = *mirrorOwner;
    std::unique_ptr<vh::App> owner = vh::bench::MakeBotApp(t, std::move(mirrorOwner));
    vh::App& app = *owner;

    int endedFor = 0;
    bool loaded = false;
    // One frame, with a run that ended retried before it (outside the timing).
    auto frame = [&]() -> double {
        if (!loaded || endedFor > kEndFrames) {
            app.LoadScene(vh::OfflineScene(t));
            endedFor = 0;
            loaded = true;
        }
        double start = vh::bench::ThreadSeconds();
        app.Step();
        double seconds = vh::bench::ThreadSeconds() - start;
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End) ++endedFor;
        return seconds;
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    std::vector<double> frameUs, bareUs, ratios;
    for (int w = 0; w < windows; ++w) {
        double engine = 0;
        double bare0 = mirror.bareSeconds, mirror0 = mirror.mirrorSeconds;
        for (int i = 0; i < kWindowFrames; ++i) engine += frame();
        engine -= mirror.mirrorSeconds - mirror0;
        double bare = mirror.bareSeconds - bare0;
        frameUs.push_back(engine * 1e6 / kWindowFrames);
        bareUs.push_back(bare * 1e6 / kWindowFrames);
        ratios.push_back(bare > 0 ? engine / bare : 0);
    }
    return {vh::bench::Summarise(frameUs), vh::bench::Summarise(bareUs), vh::bench::Summarise(ratios)};
}

}  // namespace

int main(int argc, char** argv) {
    int windows = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::printf("Each gameplay scene played by its bot, headless; %d windows of %d frames; CPU us per frame\n", windows,
                kWindowFrames);
    std::printf("%-10s %26s %26s %22s\n", "", "engine frame min/med/max", "bare Bullet min/med/max",
                "ratio min/med/max");
    std::vector<std::pair<std::string, double>> figures;
    bool met = true;
    for (vh::GameType t : vh::kGameTypes) {
        SceneResult r = PlayScene(t, windows);
        std::string scene = vh::OfflineScene(t);
        std::printf("%-10s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6.2f %6.2f %6.2f\n", scene.c_str(), r.frameUs.min,
                    r.frameUs.median, r.frameUs.max, r.bareUs.min, r.bareUs.median, r.bareUs.max, r.ratio.min,
                    r.ratio.median, r.ratio.max);
        figures.emplace_back(scene, r.ratio.median);
        met = met && r.ratio.median <= kTarget;
    }
    std::printf("every scene's frame within %.1fx of bare Bullet stepping the same world: %s\n", kTarget,
                met ? "met" : "NOT met");
    for (auto& [scene, ratio] : figures) std::printf("figure frame_vs_bullet_%s %.2f\n", scene.c_str(), ratio);
    return 0;
}
