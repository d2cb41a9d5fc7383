// The survival game type: waves of attackers, healing between them, attackers' layers and
// firing, and the bullets that hit guns and attackers.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Light.h"
#include "engine/physics/Rigidbody.h"
#include "game/foundation/GameType.h"
#include "game/world/Bullet.h"
#include "game/world/EnemyGameplay3.h"
#include "game/world/SpawnEnemy2.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

// Tests run in the endless survival scene, in which the spawner raises its wave number and then
// fills the wave with attackers. Tests of waves set the number by hand and step until it changes;
// the others place single attackers or bullets and watch shots, recoil, hp and score. Some tests
// call SetUp again inside a loop, which loads the scene afresh so that nothing carries over from
// the case before. References to the spawner or the gun are therefore fetched anew after each
// load.
class SurvivalTest : public WorldFixture {
protected:
    void SetUp() override { Play(GameType::Survival, Keys::Endless); }
    SpawnEnemy2& Spawner() { return *SpawnEnemy2::Instance(); }
    std::vector<EnemyGameplay3*> Attackers() { return scene().FindObjectsOfType<EnemyGameplay3>(); }
    // Gives up after 180 frames, about 3 s, without reporting it, so callers have to check the
    // outcome themselves. It stops in the frame in which the number changes; tests that look at
    // the attackers run one more frame first.
    void StepUntilWaveChanges() {
        int wave = Spawner().wave;
        for (int i = 0; i < 60 * 3 && Spawner().wave == wave; ++i) app.Step();
    }
    // A bullet at a point; a gun's shot when `gun` is given.
    Ref<GameObject> Shot(Vector3 at, Player* gun = nullptr) {
        auto shot = scene().Instantiate("bullet", at, Quaternion::Identity());
        if (gun) {
            shot->GetComponent<Bullet>()->owner = Bullet::Owner::Player;
            shot->GetComponent<Bullet>()->player = gun;
        }
        return shot;
    }
    // An attacker hovering away from the gun.
    EnemyGameplay3& Attacker(const char* name, Vector3 at = {0, 7, 4}) {
        return *scene().Instantiate(name, at, Quaternion::Identity())->GetComponent<EnemyGameplay3>();
    }
    // The bullets that came into being, looked for after every frame.
    std::vector<Ref<Bullet>> shots;
    // Bullets are never taken out of shots, so its size counts those seen so far, including ones
    // that have since gone.
    void StepCountingShots(float seconds) {
        for (float t = 0; t < seconds; t += app.options.frameTime) {
            app.Step();
            for (Bullet* b : scene().FindObjectsOfType<Bullet>())
                if (std::find(shots.begin(), shots.end(), Ref<Bullet>(b)) == shots.end()) shots.emplace_back(b);
        }
    }
};

TEST_F(SurvivalTest, FirstWaveIsWaveTwoWithTwoAttackersAfterTwoSeconds) {
    Seconds(1.9f);
    EXPECT_EQ(Spawner().wave, 1);
    EXPECT_TRUE(Attackers().empty());
    Seconds(0.2f);
    EXPECT_EQ(Spawner().wave, 2);
    EXPECT_EQ(Spawner().maxEnemy, 2);
    EXPECT_EQ(Spawner().countEnemy, 2);
    ASSERT_EQ(Attackers().size(), 2u);
    EXPECT_EQ(Gun().enemies.size(), 2u);
    for (EnemyGameplay3* a : Attackers()) {
        Vector3 p = a->transform().position();
        EXPECT_GE(p.y, Spawner().minY);
        EXPECT_LE(p.y, Spawner().maxY);
        EXPECT_GE(p.z, Spawner().minZ);
        EXPECT_LE(p.z, Spawner().maxZ);
        EXPECT_TRUE(a->gameObject().name == "Enemy1" || a->gameObject().name == "Enemy2");
    }
}

TEST_F(SurvivalTest, WavesGrowByOneUpToTen) {
    // The number goes up before the wave is filled, so 11 leads to wave 12, which would have
    // twelve attackers without the limit of ten.
    Spawner().wave = 11;
    StepUntilWaveChanges();
    app.Step();
    EXPECT_EQ(Spawner().wave, 12);
    EXPECT_EQ(Spawner().maxEnemy, 10);
    EXPECT_EQ(Attackers().size(), 10u);
}

TEST_F(SurvivalTest, ClearedWaveHealsByTheNewWaveNumber) {
    struct Case {
        int wave;
        int hp;
        int healed;
    };
    // The heal goes by the number after the increase: wave 1 becomes 2 and gives 4 hp, 5 becomes 6
    // and gives 5, 10 becomes 11 and gives 6, 15 and 20 give 7. The last two cases show the
    // ceiling of 12: a full gun stays there, and 10 + 5 is cut to 12.
    for (Case c : {Case{1, 3, 7}, Case{5, 3, 8}, Case{10, 3, 9}, Case{15, 1, 8}, Case{20, 2, 9}, Case{5, 12, 12},
                   Case{5, 10, 12}}) {
        SetUp();
        Spawner().wave = c.wave;
        Gun().hp = c.hp;
        StepUntilWaveChanges();
        EXPECT_EQ(Gun().hp, c.healed) << "wave " << c.wave << " hp " << c.hp;
    }
}

TEST_F(SurvivalTest, EachAttackerOfAWaveHasItsOwnLayerAndLights) {
    // Leads to wave 4 with four attackers, on layers 10 to 13.
    Spawner().wave = 3;
    StepUntilWaveChanges();
    app.Step();
    ASSERT_EQ(Gun().enemies.size(), 4u);
    for (int k = 0; k < 4; ++k) {
        GameObject& attacker = Gun().enemies[k]->gameObject();
        EXPECT_EQ(attacker.layer, 10 + k);
        Transform* lights = attacker.transform().Find("ParentSpotLight");
        ASSERT_NE(lights, nullptr);
        EXPECT_EQ(lights->gameObject().layer, 10 + k);
        // Each light's mask has a single bit, that of its own attacker's layer, so it does not
        // light the others. For k = 2 the layer is 12 and the mask 4096.
        for (int c = 0; c < lights->childCount(); ++c)
            EXPECT_EQ(lights->GetChild(c).gameObject().GetComponent<Light>()->cullingMask, 1 << (10 + k));
    }
}

TEST_F(SurvivalTest, Enemy12FiresASingleShotAndBurstTwoAtEveryFiring) {
    EnemyGameplay3& attacker = Attacker("Enemy12");
    while (shots.empty() && app.time.TimeSinceLevelLoad() < 1) StepCountingShots(app.options.frameTime);
    EXPECT_EQ(shots.size(), 2u);  // the single shot and the burst's first, in one frame
    StepCountingShots(0.5f);      // the burst's other three, 0.05 s apart
    // One single shot and four of the burst make five. The burst is over 0.15 s after its start,
    // well inside this half second, and the next firing cannot come before 0.6 s.
    EXPECT_EQ(shots.size(), 5u);
    EXPECT_TRUE(attacker.isReadyFire);
    StepCountingShots(0.8f);  // the next firing comes 0.6 to 1.2 s after the first
    EXPECT_EQ(shots.size(), 10u);
}

TEST_F(SurvivalTest, RecoilKicksUpAndAwayAndSpinsOnlyWithForce) {
    for (bool withForce : {false, true}) {
        SetUp();
        EnemyGameplay3& attacker = Attacker("Enemy1");
        // Has to be set before the first shot, since the spin is given together with the kick.
        if (!withForce) attacker.force = 0;
        Rigidbody& body = *attacker.rig;
        // Gravity coming on is the sign that the attacker has fired; the limit of 30 steps keeps
        // the loop from running on if it never does.
        for (int i = 0; i < 30 && !body.useGravity; ++i) Steps(1);
        ASSERT_TRUE(body.useGravity);
        Steps(1);  // the step that applies the kick
        // The velocity after one step of 0.02 s is force / mass * 0.02, damped by 1 / (1 + drag *
        // 0.02). Upwards, gravity is taken off first: a body of mass 1 without drag would get (350
        // - 9.81) * 0.02 = 6.8.
        float drag = 1 / (1 + body.drag * 0.02f);
        EXPECT_NEAR(body.velocity().y, (350 / body.mass - 9.81f) * 0.02f * drag, 5e-3f) << withForce;
        if (!withForce) {
            EXPECT_NEAR(body.velocity().z, -100 / body.mass * 0.02f * drag, 5e-3f);
            EXPECT_EQ(body.angularVelocity(), Vector3::Zero());
        } else {
            EXPECT_GT(std::fabs(body.angularVelocity().x), 1.0f);  // it tumbles in the plane of play
        }
    }
}

TEST_F(SurvivalTest, EnemyShotCostsTheGunExactlyOneHpAndIsGone) {
    int hp = Gun().hp;
    auto shot = Shot(Gun().transform().position());
    // Two physics steps, so a bullet that stayed after its hit could take a second hp.
    Steps(2);
    EXPECT_EQ(Gun().hp, hp - 1);
    EXPECT_FALSE(shot);
}

TEST_F(SurvivalTest, GunShotKillsAnAttackerOnce) {
    EnemyGameplay3& marked = Attacker("Enemy1");
    // An attacker already marked must not be hit again: the bullet passes through it and the score
    // stays at 0.
    marked.isMarkDestroy = true;
    Ref<GameObject> markedRef(marked.gameObject());
    auto passing = Shot(marked.transform().position(), &Gun());
    Steps(2);
    EXPECT_TRUE(markedRef);
    EXPECT_TRUE(passing);  // flies on
    EXPECT_EQ(Gun().score, 0);

    // Well away from the first attacker and its bullet, so that neither takes part in this hit.
    EnemyGameplay3& target = Attacker("Enemy1", {0, 9, -7});
    // This attacker did not come from the spawner, so it is entered in the gun's list and in the
    // count by hand; the kill can then be seen to bring the count from 1 to 0.
    Gun().enemies.emplace_back(&target);
    Spawner().countEnemy = 1;
    Ref<GameObject> targetRef(target.gameObject());
    auto killing = Shot(target.transform().position(), &Gun());
    Steps(2);
    EXPECT_FALSE(targetRef);
    EXPECT_FALSE(killing);
    EXPECT_TRUE(target.isMarkDestroy);
    EXPECT_EQ(Gun().score, 1);
    EXPECT_EQ(Spawner().countEnemy, 0);
    EXPECT_NE(scene().Find("vfx_explosion"), nullptr);
}

}  // namespace
}  // namespace vh::test
