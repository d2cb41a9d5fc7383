// Following streamed transforms on a client that does not write the object, step by step.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetService.h"
#include "game/net/NetworkSmoothing.h"

namespace vh::test {
namespace {

// One physics step in seconds, which makes 50 steps a second and matches the send rate set in the
// fixture.
constexpr float kStep = 0.02f;

// Holds one smoothed object in a scene without a room. The component is off there, so the tests
// write the fields a received sample would fill and call its step functions by hand.
class SmoothingTest : public ::testing::Test {
protected:
    SmoothingTest() {
        InstallEngine(app);
        app.RegisterScene("Arena", [](Scene& s) {
            auto& parent = s.CreateObject("Parent");
            // The raised parent makes world and local positions differ, so that mixing them up
            // shows as an error of 5 in y.
            parent.transform().SetPosition({0, 5, 0});
            s.CreateObject("Ghost", &parent).AddComponent<NetworkSmoothing>();
        });
        app.LoadScene("Arena");
        app.Step();
        smoothing = app.activeScene()->Find("Ghost")->GetComponent<NetworkSmoothing>();
        app.Service<NetService>().client().SetSendRate(50);
    }
    Transform& Ghost() { return smoothing->transform(); }
    // A new sample `distance` ahead along z, arriving after samples came every `interval` seconds.
    void Sample(float distance, float interval) {
        smoothing->realPos = Ghost().position() + Vector3{0, 0, distance};
        smoothing->timeLerpPos2 = interval;
        smoothing->countSyncPosition = 0;
    }

    App app;
    NetworkSmoothing* smoothing = nullptr;
};

TEST_F(SmoothingTest, OutsideARoomItIsOffAndTheStepSetsTheRatesFromThePhysicsStep) {
    EXPECT_FALSE(smoothing->enabled());
    EXPECT_EQ(smoothing->khoangCachTeleport, 2);
    smoothing->FixedUpdate();
    EXPECT_EQ(app.Service<NetService>().client().SendRate(), 50);
    // Sending follows the physics step, 1 / 0.02 = 50 a second, and streaming runs at half of
    // that.
    EXPECT_EQ(app.Service<NetService>().client().StreamRate(), 25);
}

TEST_F(SmoothingTest, ASampleFurtherThanTheTeleportDistanceJumpsAtTheNextStepANearerOneGlides) {
    struct Case {
        float distance;
        bool jumps;
    };
    // The teleport distance is 2 and must be exceeded: 2.5 jumps, while exactly 2.0 still glides.
    for (Case c : {Case{2.5f, true}, Case{2.0f, false}}) {
        SCOPED_TRACE(c.distance);
        // Position, lastPos and the teleport flag are put back for each case, because the jump of
        // the first one leaves the object 2.5 along z.
        Ghost().SetPosition({0, 0, 0});
        smoothing->lastPos = Ghost().position();
        smoothing->isTeleport = false;
        Sample(c.distance, 4 * kStep);
        // The first step glides in both cases, to 0.25 or 0.2, and only raises the flag for the
        // far sample; the jump itself comes with the second step.
        smoothing->Follow(kStep);
        // Four steps between samples at a send rate of 50: a tenth of the way each step.
        EXPECT_FLOAT_EQ(smoothing->speedLerpPosition, 1 / 4.0f / 2.5f);
        EXPECT_FLOAT_EQ(Ghost().position().z, c.distance * 0.1f);
        EXPECT_EQ(smoothing->isTeleport, c.jumps);
        smoothing->Follow(kStep);
        // A jump lands on the sample exactly, so plain equality is enough to tell it from a glide,
        // which is still short of it.
        EXPECT_EQ(Ghost().position().z == c.distance, c.jumps) << Ghost().position().z;
    }
}

TEST_F(SmoothingTest, ALocalPositionOnlyGlides) {
    smoothing->isLocalPosition = true;
    Ghost().SetLocalPosition({0, 0, 0});
    smoothing->lastPos = {};
    // Ten units are well beyond the teleport distance, yet in local mode the object must not jump.
    // At a tenth of the remaining way per step, five steps cover about 4.1, below the limit of 6
    // checked in the loop.
    smoothing->realPos = {0, 0, 10};
    smoothing->timeLerpPos2 = 4 * kStep;
    float before = 0;
    for (int i = 0; i < 5; ++i) {
        smoothing->Follow(kStep);
        float z = Ghost().localPosition().z;
        EXPECT_GT(z, before);
        EXPECT_LT(z, 6) << "never a jump to the sample";
        before = z;
    }
    EXPECT_FALSE(smoothing->isTeleport);
    EXPECT_FLOAT_EQ(Ghost().position().y, 5) << "relative to the parent";
}

TEST_F(SmoothingTest, WhenSamplesStopTheObjectSettlesOnTheLastOne) {
    smoothing->lastPos = Ghost().position();
    Sample(1, 4 * kStep);
    // No new sample is set during these 300 steps. A glide that covers a share of the remaining
    // way never quite arrives, so the position is compared with a tolerance.
    for (int i = 0; i < 300; ++i) smoothing->Follow(kStep);
    EXPECT_NEAR(Vector3::Distance(Ghost().position(), smoothing->realPos), 0, 1e-4f);
    EXPECT_EQ(smoothing->countSyncPosition, 0);
    // The clock holds 299 of the 300 steps, 5.98 seconds.
    EXPECT_NEAR(smoothing->timeLerpPos, 299 * kStep, 1e-3f) << "the time since the last sample keeps growing";
}

}  // namespace
}  // namespace vh::test
