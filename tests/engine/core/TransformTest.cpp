// World values kept by transforms: after any change anywhere above, a transform reads what the
// chain of local values gives, and its world version moves only when something above or at it
// changed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"

using namespace vh;

namespace {

// The world pose of `t` worked out from the local values along the chain, without any kept value.
struct Chain {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};
Chain FromLocals(const Transform& t) {
    if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
    Chain p = FromLocals(*t.parent());
    return {p.position + p.rotation * Vector3::Scale(p.scale, t.localPosition()),
            (p.rotation * t.localRotation()).Normalized(), Vector3::Scale(p.scale, t.localScale())};
}

void ExpectReadsItsChain(const Transform& t) {
    Chain c = FromLocals(t);
    EXPECT_EQ(t.position(), c.position);
    EXPECT_EQ(t.rotation(), c.rotation);
    EXPECT_EQ(t.lossyScale(), c.scale);
}

// A scene with the chain root → 1 → 2 → 3 → 4 of rotated, scaled transforms and a second root.
struct Tree {
    Tree() {
        app.RegisterScene("S", [](Scene&) {});
        app.LoadScene("S");
        // root → a → b → c → d, and a second root `other`.
        GameObject* parent = nullptr;
        for (int i = 0; i < 5; ++i) {
            GameObject& o = scene().CreateObject("level", parent);
            o.transform().SetLocalPosition({1.0f + i, 0.5f * i, -0.25f * i});
            o.transform().SetLocalRotation(Quaternion::Euler(10.0f * i, 20, 5.0f * i));
            o.transform().SetLocalScale({1 + 0.1f * i, 1, 2});
            chain.push_back(&o.transform());
            parent = &o;
        }
        other = &scene().CreateObject("other").transform();
        other->SetPositionAndRotation({-3, 4, 7}, Quaternion::Euler(0, 90, 0));
        other->SetLocalScale({2, 2, 2});
    }
    Scene& scene() { return *app.activeScene(); }

    App app;
    std::vector<Transform*> chain;
    Transform* other = nullptr;
};

TEST(TransformCache, EveryChangeAboveReachesTheDeepestTransform) {
    struct Case {
        const char* what;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"root moved", [](Tree& f) { f.chain[0]->SetPosition({5, 6, 7}); }},
        {"middle rotated", [](Tree& f) { f.chain[2]->SetLocalRotation(Quaternion::Euler(0, 0, 45)); }},
        {"middle scaled", [](Tree& f) { f.chain[1]->SetLocalScale({3, 0.5f, 1}); }},
        {"parent teleported by world pose",
         [](Tree& f) { f.chain[3]->SetPositionAndRotation({1, 1, 1}, Quaternion::Euler(30, 0, 0)); }},
        {"middle reparented keeping its world pose", [](Tree& f) { f.chain[2]->SetParent(f.other); }},
        {"middle reparented keeping its local pose", [](Tree& f) { f.chain[2]->SetParent(f.other, false); }},
        {"middle moved to the root", [](Tree& f) { f.chain[1]->SetParent(nullptr, false); }},
        {"turned to look at a point", [](Tree& f) { f.chain[0]->LookAt({10, -2, 3}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree fresh;
        Transform& deepest = *fresh.chain.back();
        ExpectReadsItsChain(deepest);  // read once, so that its world values are kept
        unsigned before = deepest.worldVersion();
        c.change(fresh);
        EXPECT_NE(deepest.worldVersion(), before);
        for (Transform* t : fresh.chain) ExpectReadsItsChain(*t);
        // A second change after a read is seen too.
        fresh.chain[0]->Translate({0, 1, 0});
        ExpectReadsItsChain(deepest);
    }
}

TEST(TransformCache, ChangesBelowOrBesideLeaveTheWorldVersionAlone) {
    Tree tree;
    auto& chain = tree.chain;
    Transform& middle = *chain[2];
    ExpectReadsItsChain(*chain.back());
    unsigned before = middle.worldVersion();
    chain[3]->SetLocalPosition({9, 9, 9});        // below
    chain.back()->SetLocalScale({4, 4, 4});       // further below
    tree.other->SetPosition({0, 0, 0});           // another tree
    EXPECT_EQ(middle.worldVersion(), before);
    ExpectReadsItsChain(middle);
    ExpectReadsItsChain(*chain.back());
}

TEST(TransformCache, WorldSettersRoundTripThroughAScaledRotatedParent) {
    Tree tree;
    Transform& child = *tree.chain[4];
    child.SetPosition({2, -1, 0.5f});
    child.SetRotation(Quaternion::Euler(15, 25, 35));
    EXPECT_LT(Vector3::Distance(child.position(), {2, -1, 0.5f}), 1e-4f);
    EXPECT_GT(std::fabs(Quaternion::Dot(child.rotation(), Quaternion::Euler(15, 25, 35))), 1 - 1e-5f);
    ExpectReadsItsChain(child);
}

}  // namespace
