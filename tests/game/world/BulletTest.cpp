// The bullet in every offline scene: how it flies, how long it lives, where it stops.
#include "engine/physics/BoxCollider.h"
#include "game/foundation/GameType.h"
#include "game/world/Bullet.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

class BulletTest : public WorldFixture {
protected:
    // A bullet in open air, flying straight up.
    Ref<GameObject> Fire(Vector3 at) { return scene().Instantiate("bullet", at, Quaternion::Identity()); }
};

TEST_F(BulletTest, FliesAlongItsOwnUpAxisAtTheSpeedOfTheGameType) {
    struct Case {
        GameType typeGame;
        float stepPerFrame;  // units per 1/60 s frame
        Vector3 center, size;
    };
    const Case cases[] = {
        {GameType::Shoot, 0.75f, {0, -2.65f, 0}, {0.07f, 7, 0.13f}},        // a whole point offset per frame
        {GameType::Survival, 25 / 60.0f, {0, 0.14f, 0}, {0.07f, 0.41f, 0.13f}},  // 25 units per second
        {GameType::Racing1, 0.75f, {0, 0.14f, 0}, {0.07f, 0.41f, 0.13f}},   // the template's box
    };
    for (const Case& c : cases) {
        Play(c.typeGame, Keys::Endless);
        auto shot = Fire({0, 60, -60});
        auto* box = shot->GetComponent<BoxCollider>();
        EXPECT_EQ(box->center, c.center) << DisplayName(c.typeGame);
        EXPECT_EQ(box->size, c.size) << DisplayName(c.typeGame);
        Vector3 before = shot->transform().position();
        app.StepFrames(3);
        Vector3 moved = shot->transform().position() - before;
        EXPECT_NEAR(moved.y, 3 * c.stepPerFrame, 1e-3f) << DisplayName(c.typeGame);
        EXPECT_NEAR(moved.x, 0, 1e-5f);
        EXPECT_NEAR(moved.z, 0, 1e-5f);
    }
}

TEST_F(BulletTest, LivesOneSecond) {
    Play(GameType::Racing1, Keys::Endless);
    auto shot = Fire({0, 60, -60});
    Seconds(0.95f);
    EXPECT_TRUE(shot);
    Seconds(0.1f);
    EXPECT_FALSE(shot);
}

TEST_F(BulletTest, StopsAtAWall) {
    Play(GameType::Survival, Keys::Endless);
    GameObject* ceiling = scene().Find("Ceiling");
    ASSERT_NE(ceiling, nullptr);
    ASSERT_EQ(ceiling->tag, "Wall");
    auto shot = Fire(ceiling->transform().position() - Vector3{0, 2, 4});
    Seconds(0.2f);
    EXPECT_FALSE(shot);
}

}  // namespace
}  // namespace vh::test
