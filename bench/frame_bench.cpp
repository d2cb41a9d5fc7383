// Each offline gameplay scene played headless by its bot: the whole frame through the engine
// against bare Bullet stepping the same bodies and shapes.
//
// Each scene is played twice from its start with the same seed, so the two plays are the same
// frames (the bench checks it: the frame count and the gun's position at the end of every window
// must agree). The first play times the engine alone: the thread's CPU time over each window of
// frames, read once at each end (a scene reloaded after an ended run is left out of the window).
// The second play carries a mirror: a bare Bullet world with a copy of every object of the
// engine's physics world (its own copies of the shapes; the same masses, inertia, flags, filter
// groups, damping, factors, gravity and activation states). After each of the engine's physics
// steps the mirror takes over what changed (objects added and removed, every pose and velocity),
// then does what a game on bare Bullet needs from one step, timed alone: new bounds for the
// sleeping objects that moved (the step takes them for awake ones), one step of the same
// length without sub-steps, with the two pair rules the game needs (pieces of one body never
// meet; a trigger still sees the sleeping objects inside it), then a pass over the contact
// manifolds that finds the touching pairs and those that began since the last step. These
// intervals are read on the monotonic clock (a read costs ~30 ns; the CPU-time clock costs
// ~1 us here, which would weigh on intervals of a few us); an interval longer than 20 times the
// window's median was cut off by the scheduler and counts as the median (the count is shown).
// Each window gives one ratio; the median of the ratios is the scene's figure.
//
// Target: every scene's frame within 1.3x of bare Bullet's steps for the same world.
//
// Usage: frame_bench [WINDOWS] [SCENE]   (windows of 5 s of game time per scene, 7 by default;
// every gameplay scene, or only the one named)
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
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

// The pair rules the game needs, on bare Bullet: what the groups allow, except two pieces of one
// body (a body and a trigger it carries); a trigger is tested against sleeping objects too.
class BodyFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        int b0 = static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserIndex();
        int b1 = static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserIndex();
        return b0 == 0 || b0 != b1;
    }
};
class TriggerDispatcher : public btCollisionDispatcher {
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        bool trigger = (a->getCollisionFlags() | b->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (a->isActive() || b->isActive() || !trigger) return btCollisionDispatcher::needsCollision(a, b);
        return a->checkCollideWith(b) && b->checkCollideWith(a);
    }
};

// Bare Bullet with a copy of every object of the engine's world.
class Mirror {
public:
    Mirror() : dispatcher(&config), world(&dispatcher, &broadphase, &solver, &config) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getPairCache()->setOverlapFilterCallback(&filter);
    }
    ~Mirror() {
        for (auto& [source, copy] : copies) Drop(copy);
    }

    // Takes over what the engine's world holds now: new and removed objects, poses, velocities.
    void Follow(vh::PhysicsWorldImpl& source) {
        std::map<const btCollisionObject*, Copy> next;
        for (const btCollisionObject* o : source.Objects()) {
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
                next.emplace(o, Make(*o, BodyKey(vh::PhysicsWorldImpl::BodyOf(o))));
            }
            Match(*o, next[o]);
        }
        for (auto& [gone, copy] : copies) Drop(copy);
        copies.swap(next);
    }
    // New bounds for the sleeping objects that moved, one step, then the pairs touching after it
    // and those among them that began.
    void Step(float dt) {
        for (btCollisionObject* o : movedAsleep) world.updateSingleAabb(o);
        movedAsleep.clear();
        world.stepSimulation(dt, 0, dt);
        touching.clear();
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const btCollisionObject* a = m->getBody0();
            const btCollisionObject* b = m->getBody1();
            touching.emplace_back(std::min(a, b), std::max(a, b));
        }
        std::sort(touching.begin(), touching.end());
        touching.erase(std::unique(touching.begin(), touching.end()), touching.end());
        began.clear();
        std::set_difference(touching.begin(), touching.end(), before.begin(), before.end(), std::back_inserter(began));
        begins += began.size();
        before.swap(touching);
    }
    size_t begins = 0;  // contact and trigger pairs that began, over all steps

private:
    using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
    struct Copy {
        const btCollisionShape* sourceShape;
        int flags;
        btCollisionObject* object;
    };

    // A number for each body of the engine's world (0: none), so that its pieces are kept apart.
    int BodyKey(const vh::BodyEntry* body) {
        if (!body) return 0;
        auto [it, added] = bodyKeys.emplace(body, static_cast<int>(bodyKeys.size()) + 1);
        return it->second;
    }

    Copy Make(const btCollisionObject& o, int bodyKey) {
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
            rb->setUserIndex(bodyKey);
            world.addRigidBody(rb, group, mask);
            rb->setGravity(body->getGravity());
            copy = rb;
        } else {
            copy = new btCollisionObject();
            copy->setCollisionShape(shape);
            copy->setCollisionFlags(o.getCollisionFlags());
            copy->setWorldTransform(o.getWorldTransform());
            copy->setUserIndex(bodyKey);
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
        // The step takes new bounds for awake objects itself; a sleeping one that moved gets them
        // in the timed step, as a game on bare Bullet must give them when it moves one.
        if (moved && !copy.isActive()) movedAsleep.push_back(&copy);
    }

    void Drop(Copy& c) {
        btCollisionShape* shape = c.object->getCollisionShape();
        if (auto* rb = btRigidBody::upcast(c.object)) world.removeRigidBody(rb);
        else world.removeCollisionObject(c.object);
        delete c.object;
        FreeShape(shape);
    }

    btDefaultCollisionConfiguration config;
    TriggerDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    BodyFilter filter;
    std::map<const btCollisionObject*, Copy> copies;
    std::map<const vh::BodyEntry*, int> bodyKeys;
    std::vector<Pair> touching, before, began;
    std::vector<btCollisionObject*> movedAsleep;  // since the last step
};

double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Installed after the engine's systems: after each physics step the mirror follows, then steps.
class MirrorSystem : public vh::EngineSystem {
public:
    void SceneLoaded(vh::Scene&) override { mirror = std::make_unique<Mirror>(); }
    void FixedStep(vh::Scene& scene, float dt) override {
        auto* world = scene.FindExtension<vh::PhysicsWorld>();
        if (!world) return;
        mirror->Follow(world->internals());
        double start = MonotonicSeconds();
        mirror->Step(dt);
        steps.push_back(MonotonicSeconds() - start);
    }
    // The seconds of the steps since the last call, with intervals cut off by the scheduler
    // counted as the median; `cut` counts those.
    double TakeSeconds(int& cut) {
        std::vector<double> sorted = steps;
        std::sort(sorted.begin(), sorted.end());
        double median = sorted.empty() ? 0 : sorted[sorted.size() / 2], total = 0;
        for (double s : steps) {
            if (s > 20 * median) {
                s = median;
                ++cut;
            }
            total += s;
        }
        steps.clear();
        return total;
    }

private:
    std::unique_ptr<Mirror> mirror;
    std::vector<double> steps;
};

struct Window {
    double seconds = 0;  // the engine's frames (first play) or the mirror's steps (second play)
    long frame = 0;      // where the window ended, and the gun there, to check that both plays agree
    vh::Vector3 gun;
};

// Plays the scene for the warm-up and the windows; with a mirror, times the mirror's steps.
std::vector<Window> Play(vh::GameType t, int windows, bool withMirror, int& cut) {
    auto mirrorOwner = withMirror ? std::make_unique<MirrorSystem>() : nullptr;
    MirrorSystem* mirror = mirrorOwner.get();
    std::unique_ptr<vh::App> owner = vh::bench::MakeBotApp(t, std::move(mirrorOwner));
    vh::App& app = *owner;

    int endedFor = 0;
    bool loaded = false;
    double clockStart = 0, seconds = 0;
    // One frame, with a run that ended retried before it (outside the timing).
    auto frame = [&] {
        if (!loaded || endedFor > kEndFrames) {
            seconds += vh::bench::ThreadSeconds() - clockStart;
            app.LoadScene(vh::OfflineScene(t));
            endedFor = 0;
            loaded = true;
            clockStart = vh::bench::ThreadSeconds();
        }
        app.Step();
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet() && gm->mainPlayer->statusPlayer == vh::Player::StatusPlayer::End) ++endedFor;
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();
    if (mirror) mirror->TakeSeconds(cut);
    std::vector<Window> out;
    for (int w = 0; w < windows; ++w) {
        seconds = 0;
        clockStart = vh::bench::ThreadSeconds();
        for (int i = 0; i < kWindowFrames; ++i) frame();
        seconds += vh::bench::ThreadSeconds() - clockStart;
        Window result;
        result.seconds = mirror ? mirror->TakeSeconds(cut) : seconds;
        result.frame = app.time.frameCount;
        app.MakeCurrent();
        auto& gm = vh::GameManager::Instance();
        if (gm && gm->mainPlayer.IsSet()) result.gun = gm->mainPlayer->transform().position();
        out.push_back(result);
    }
    return out;
}

struct SceneResult {
    vh::bench::Summary frameUs, bareUs, ratio;
    bool samePlay = true;
    int cut = 0;
};

SceneResult PlayScene(vh::GameType t, int windows) {
    SceneResult r;
    int unused = 0;
    std::vector<Window> engine = Play(t, windows, false, unused);
    std::vector<Window> bare = Play(t, windows, true, r.cut);
    std::vector<double> frameUs, bareUs, ratios;
    for (int w = 0; w < windows; ++w) {
        r.samePlay = r.samePlay && engine[w].frame == bare[w].frame && engine[w].gun == bare[w].gun;
        frameUs.push_back(engine[w].seconds * 1e6 / kWindowFrames);
        bareUs.push_back(bare[w].seconds * 1e6 / kWindowFrames);
        ratios.push_back(bare[w].seconds > 0 ? engine[w].seconds / bare[w].seconds : 0);
    }
    r.frameUs = vh::bench::Summarise(frameUs);
    r.bareUs = vh::bench::Summarise(bareUs);
    r.ratio = vh::bench::Summarise(ratios);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int windows = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    std::printf("Each gameplay scene played by its bot, headless; %d windows of %d frames; us per frame\n", windows,
                kWindowFrames);
    std::printf("%-10s %26s %26s %22s %6s %5s\n", "", "engine frame min/med/max", "bare Bullet min/med/max",
                "ratio min/med/max", "same", "cut");
    std::vector<std::pair<std::string, double>> figures;
    bool met = true;
    for (vh::GameType t : vh::kGameTypes) {
        if (argc > 2 && vh::OfflineScene(t) != argv[2]) continue;
        SceneResult r = PlayScene(t, windows);
        std::string scene = vh::OfflineScene(t);
        std::printf("%-10s %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %6.2f %6.2f %6.2f %6s %5d\n", scene.c_str(),
                    r.frameUs.min, r.frameUs.median, r.frameUs.max, r.bareUs.min, r.bareUs.median, r.bareUs.max,
                    r.ratio.min, r.ratio.median, r.ratio.max, r.samePlay ? "yes" : "NO", r.cut);
        figures.emplace_back(scene, r.ratio.median);
        met = met && r.ratio.median <= kTarget;
    }
    std::printf("same: both plays went through the same frames; cut: mirror steps cut off by the scheduler\n");
    std::printf("every scene's frame within %.1fx of bare Bullet stepping the same world: %s\n", kTarget,
                met ? "met" : "NOT met");
    for (auto& [scene, ratio] : figures) std::printf("figure frame_vs_bullet_%s %.2f\n", scene.c_str(), ratio);
    return 0;
}
