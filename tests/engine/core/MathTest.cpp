// The rotation and interpolation conventions the game relies on.
#include <gtest/gtest.h>

#include "engine/core/Math.h"

using namespace vh;

namespace {

// Each component is checked on its own with an absolute tolerance, so a failure names the axis
// that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// For unit quaternions the absolute dot product is the cosine of half the angle between the two
// rotations, and q and -q stand for the same one, hence the fabs. The tolerance of 1e-5 lets
// rotations up to about half a degree apart pass.
void ExpectSameRotation(Quaternion a, Quaternion b) { EXPECT_NEAR(std::fabs(Quaternion::Dot(a, b)), 1.0f, 1e-5f); }

TEST(Euler, KnownRotations) {
    // Components are x, y, z, w: a turn of 90 degrees has a half angle of 45, whose sine and
    // cosine are both 0.7071.
    ExpectSameRotation(Quaternion::Euler(0, 90, 0), {0, 0.70710678f, 0, 0.70710678f});
    ExpectSameRotation(Quaternion::Euler(30, 0, 0), {std::sin(15 * kDeg2Rad), 0, 0, std::cos(15 * kDeg2Rad)});
    // Roll first, then pitch, then yaw: a yaw of 90 turns +z to +x.
    ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), {1, 0, 0});
    // A pitch of 90 turns +z down to -y (left-handed: x right, y up, z forward).
    ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), {0, -1, 0});
}

TEST(Euler, RoundTripsAndReadsBackInZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Angles below 0 or past a full turn come back wrapped: -1 as 359 and 720 as 0. The pitches
    // stay outside the range around 90, where yaw and roll can no longer be told apart.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},     {{0, -1, 0}, {0, 359, 0}},     {{-30, 0, 0}, {330, 0, 0}},
        {{0, 0, -45}, {0, 0, 315}},       {{45, 200, 100}, {45, 200, 100}}, {{0, 720, 0}, {0, 0, 0}},
        {{80, 10, 350}, {80, 10, 350}},
    };
    for (const Case& c : cases) {
        Vector3 e = Quaternion::Euler(c.in).EulerAngles();
        for (float v : {e.x, e.y, e.z}) {
            EXPECT_GE(v, 0.0f);
            EXPECT_LT(v, 360.0f);
        }
        // An angle of zero has to read back close to 0. A rounding error wrapped to 359.99 would
        // pass the range check above and fail here.
        ExpectNear(e, c.out, 2e-2f);
    }
}

// At a pitch of 90, yaw and roll turn about the same vertical axis in opposite senses, so only
// their difference is left. Yaw 30 with roll 20 reads back as yaw 10 with roll 0, which is still
// the same rotation.
TEST(Euler, NearGimbalLockFoldsRollIntoYaw) {
    Quaternion q = Quaternion::Euler(90, 30, 20);
    Vector3 e = q.EulerAngles();
    EXPECT_NEAR(e.x, 90, 0.1f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    ExpectSameRotation(Quaternion::Euler(e), q);
}

TEST(LookRotation, PointsForwardAndKeepsUp) {
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    ExpectNear(q * Vector3::Forward(), {1, 0, 0});
    ExpectNear(q * Vector3::Up(), {0, 1, 0});
    Quaternion d = Quaternion::LookRotation({0, 1, 1});
    ExpectNear(d * Vector3::Forward(), Vector3(0, 1, 1).Normalized());
    // A zero vector has no direction to look in, so the answer is exactly the identity.
    EXPECT_EQ(Quaternion::LookRotation({0, 0, 0}), Quaternion::Identity());
    // Looking straight up runs parallel to the default up vector, which then can't fix the roll.
    // Only the forward axis is checked.
    ExpectNear(Quaternion::LookRotation({0, 1, 0}) * Vector3::Forward(), {0, 1, 0});
}

TEST(Blends, LerpSlerpRotateTowardsAndMoveTowards) {
    Quaternion a = Quaternion::Identity(), b = Quaternion::Euler(0, 90, 0);
    ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 45, 0));
    ExpectSameRotation(Quaternion::Lerp(a, b, 2.0f), b);  // t is clamped
    // The same rotation as b with every sign flipped. Its dot product with a is negative, so a
    // blend that doesn't flip one side would go the long way round.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    ExpectSameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::Euler(0, 45, 0));  // the short way
    // The last argument is the largest step in degrees: 30 of the 90 are covered here, while 120
    // below stops at b without overshooting.
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 30), Quaternion::Euler(0, 30, 0));
    ExpectSameRotation(Quaternion::RotateTowards(a, b, 120), b);
    EXPECT_NEAR(Quaternion::Angle(a, b), 90, 1e-3f);

    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    ExpectNear(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    EXPECT_FLOAT_EQ(Mathf::Lerp(0, 770, 1.5f), 770);
    EXPECT_FLOAT_EQ(Mathf::Lerp(1, 0, 0.25f), 0.75f);
    // Truncation goes towards zero; rounding down would give -3.
    EXPECT_EQ(Mathf::Truncate(-2.7f), -2);
}

}  // namespace
