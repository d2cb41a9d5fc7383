// The shooting game type's tap: pick a target by ray cast from the camera, turn away from it,
// play the skin's fire animation and fire one bullet from the turned muzzle.
#include "engine/core/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/world/Bullet.h"
#include "game/world/Enemy.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class ShootingTest : public PlayFixture {
protected:
    // A target of our own: a root with a hit box child tagged "Enemy", `distance` units from the
    // camera, `sideways` to the right, looked at `upward` degrees above the camera's forward.
    Transform& Target(float distance, float sideways = 0, float upward = 0) {
        Transform& camera = Camera::main()->transform();
        // The angle is negated because a positive turn about the camera's right axis tips the
        // direction downwards; with `upward` at 0 the direction stays the camera's forward.
        Vector3 direction = Quaternion::AngleAxis(-upward, camera.right()) * camera.forward();
        GameObject& root = scene().CreateObject("TestTarget");
        // The sideways shift is added after the distance, so Target(10, 2) lies 10 ahead and 2 to
        // the right, about 10.2 from the camera in a straight line.
        root.transform().SetPosition(camera.position() + direction * distance + camera.right() * sideways);
        GameObject& box = scene().CreateObject("HitBox", &root);
        box.tag = "Enemy";
        box.AddComponent<BoxCollider>().size = {1, 1, 1};
        return root.transform();
    }
    // Looks the animator up on each call, so tests that call Play in a loop do not keep a pointer
    // to an earlier gun's animator.
    Animator& Animation() { return *Gun().GetComponent<Animator>(); }
};

TEST_F(ShootingTest, ATapOnATargetTurnsTheGunAndFiresFromTheTurnedMuzzle) {
    Player& gun = Play(GameType::Shoot);
    Transform& target = Target(10, 2);
    Frames(1);
    TapWorld(target.position());
    Vector3 away = (gun.transform().position() - target.position()).Normalized();
    // Both vectors have length one, so the dot product is the cosine of the angle between them:
    // 0.9999 allows about 0.8 degrees. The 0.99 for the bullet below allows about 8.
    EXPECT_GT(Vector3::Dot(gun.transform().forward(), away), 0.9999f) << "its forward points from the target to the gun";
    auto shots = scene().FindObjectsOfType<Bullet>();
    ASSERT_EQ(shots.size(), 1u);
    Bullet& shot = *shots[0];
    EXPECT_EQ(shot.owner, Bullet::Owner::Player);
    EXPECT_EQ(shot.player.Get(), &gun);
    // A bullet travels along its own up axis, not its forward, so its flight is read by rotating
    // Up.
    Vector3 flight = shot.transform().rotation() * Vector3::Up();
    EXPECT_GT(Vector3::Dot(flight, -away), 0.99f) << "the bullet flies at the target";
    EXPECT_EQ(Count("vfx_spr"), 1);
    EXPECT_EQ(Animation().currentState(), "Fire");
    EXPECT_EQ(Animation().playCount(), 1);
    EXPECT_EQ(Count("SoundJump"), 0) << "the standing gun makes no sound of its own";

    Quaternion aimed = gun.transform().rotation();
    Seconds(1);
    EXPECT_EQ(gun.transform().rotation(), aimed) << "nothing turns it back";
}

TEST_F(ShootingTest, TargetsCountUpToOneHundredUnitsAway) {
    struct Case {
        float distance;
        int shots;
    };
    // Seen above the backdrop, so that nothing stands in front of them.
    for (const Case& c : {Case{98.5f, 1}, Case{101.5f, 0}}) {
        SCOPED_TRACE(c.distance);
        Play(GameType::Shoot);
        Transform& target = Target(c.distance, 0, 29);
        Frames(1);
        TapWorld(target.position());
        EXPECT_EQ(Animation().playCount(), c.shots);
    }
}

TEST_F(ShootingTest, TapsOnTheSkyOrOnWhatIsNoTargetAreIgnored) {
    Player& gun = Play(GameType::Shoot);
    Quaternion rest = gun.transform().rotation();
    Tap({640, 700});
    GameObject& plain = scene().CreateObject("Crate");
    plain.transform().SetPosition(Camera::main()->transform().position() + Camera::main()->transform().forward() * 6);
    // The crate has a collider in the camera's line of sight but no "Enemy" tag, so this covers a
    // ray that hits something which is not a target.
    plain.AddComponent<BoxCollider>();
    Frames(1);
    TapWorld(plain.transform().position());
    EXPECT_EQ(gun.transform().rotation(), rest);
    EXPECT_EQ(Count("bullet"), 0);
    EXPECT_EQ(Animation().playCount(), 0);
}

TEST_F(ShootingTest, EachSkinPlaysItsTiersAnimationOncePerShot) {
    struct Case {
        int skinIndex;
        const char* state;
    };
    // The indexes are zero-based. 9 and 10 are neighbours on either side of the change from
    // "Fire3" to "Fire4", and 14 is the last skin, so "Fire4" spans the final five.
    for (const Case& c : {Case{0, "Fire"}, Case{4, "Fire2"}, Case{9, "Fire3"}, Case{10, "Fire4"}, Case{14, "Fire4"}}) {
        SCOPED_TRACE(c.skinIndex);
        Play(GameType::Shoot, Keys::Level, c.skinIndex);
        Transform& target = Target(9);
        Frames(1);
        TapWorld(target.position());
        // The second tap asks for the state that is already current; a count of 2 shows that it is
        // played again rather than skipped.
        TapWorld(target.position());
        EXPECT_EQ(Animation().currentState(), c.state);
        EXPECT_EQ(Animation().playCount(), 2);
    }
}

TEST_F(ShootingTest, AShotTargetScoresForTheGun) {
    Player& gun = Play(GameType::Shoot, Keys::Endless);
    // The bound counts turns of the loop, not frames: a turn that taps runs 31 frames, the others
    // one. It keeps the test from hanging when no shot scores.
    for (int f = 0; f < 600 && gun.score == 0; ++f) {
        for (Enemy* e : scene().FindObjectsOfType<Enemy>())
            if (e->isExcute && !e->isMoveFirstTime) {
                TapWorld(e->transform().Find("HitBox")->position());
                Frames(30);
                // The list of enemies was taken before the 30 frames ran, and some of them may be
                // gone by now, so the search starts over with a fresh list.
                break;
            }
        Frames(1);
    }
    EXPECT_EQ(gun.score, 1);
    EXPECT_EQ(TextOf("countScoreText"), "1");
}

}  // namespace
}  // namespace vh::test
