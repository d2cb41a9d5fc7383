// The climbing race: the ammunition groups stacked up the column, the pickups, the goal above
// and the hazards.
#include <set>

#include "engine/physics/BoxCollider.h"
#include "game/foundation/GameType.h"
#include "game/world/ParentBullet.h"
#include "game/world/SpawnBullet.h"
#include "tests/game/support/Seen.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

class ClimbTest : public WorldFixture {
protected:
    void SetUp() override {
        Play(GameType::Racing2, Keys::Endless);
        app.Step();  // the spawner takes the gun in the first frame and lays in the next
    }
    SpawnBullet& Spawner() { return *SpawnBullet::Instance(); }
    // Every group, lowest first.
    std::vector<ParentBullet*> Groups() {
        auto groups = scene().FindObjectsOfType<ParentBullet>();
        std::sort(groups.begin(), groups.end(), [](ParentBullet* a, ParentBullet* b) {
            return a->transform().position().y < b->transform().position().y;
        });
        return groups;
    }
    // Lifts the gun to a climbed distance and lets the spawner catch up; the groups laid then.
    std::vector<ParentBullet*> GroupsLaidAt(float distance) {
        Seen<ParentBullet> before;
        for (ParentBullet* g : Groups()) before.Insert(g);
        Vector3 start = Gun().firstPosition;
        PlaceGun({start.x, start.y + distance, start.z});
        Spawner().lastPosition.y = start.y + distance - 8;  // the stack goes on from below the gun
        app.Step();  // the gun measures its new distance
        for (ParentBullet* g : Groups()) before.Insert(g);  // laid with the old level
        // One group per frame until the top is 4.5 units above the gun again.
        for (int i = 0; i < 400 && Spawner().lastPosition.y - Gun().transform().position().y < 4.5f; ++i) app.Step();
        std::vector<ParentBullet*> laid;
        for (ParentBullet* g : Groups())
            if (!before.Contains(g)) laid.push_back(g);
        return laid;
    }
};

TEST_F(ClimbTest, OpeningGroupsAreEasyAndOneAndAHalfApart) {
    auto groups = Groups();
    ASSERT_EQ(groups.size(), 5u);
    for (size_t i = 0; i < groups.size(); ++i) {
        Transform& t = groups[i]->transform();
        EXPECT_TRUE(groups[i]->id == 0 || groups[i]->id == 1);
        EXPECT_FLOAT_EQ(t.position().x, -39.86f);
        EXPECT_NEAR(t.position().y, Spawner().firstPosition.y + 1.5f * static_cast<float>(i), 1e-4f);
        EXPECT_GE(t.position().z, groups[i]->minZ);
        EXPECT_LE(t.position().z, groups[i]->maxZ);
        EXPECT_NEAR(t.eulerAngles().x, 338, 0.01f);  // -22
    }
}

TEST_F(ClimbTest, LaterGroupsFollowTheClimbingTable) {
    struct Case {
        float distance;
        std::set<int> templates;
        float step;
    };
    const Case cases[] = {{59.9f, {0, 1}, 1.5f},  {60, {1, 2}, 1.5f},    {149.9f, {3, 4}, 1.5f},
                          {150, {4}, 1.5f},        {250, {4}, 3.0f},      {400, {4}, 4.25f}};
    for (const Case& c : cases) {
        auto laid = GroupsLaidAt(c.distance);
        ASSERT_GE(laid.size(), 2u) << c.distance;
        for (size_t i = 0; i < laid.size(); ++i) {
            EXPECT_TRUE(c.templates.count(laid[i]->id)) << c.distance << " drew " << laid[i]->id;
            if (i > 0)
                EXPECT_NEAR(laid[i]->transform().position().y - laid[i - 1]->transform().position().y, c.step, 1e-3f)
                    << c.distance;
        }
        EXPECT_GE(Spawner().lastPosition.y - Gun().transform().position().y, 4.5f);
    }
}

TEST_F(ClimbTest, PickupAddsExactlyOneBulletAndDisappears) {
    Gun().bullets = 3;
    Transform& group = Groups()[0]->transform();
    for (int i = 1; i < group.childCount(); ++i) scene().Destroy(group.GetChild(i).gameObject());
    app.Step();
    Transform& pickup = group.GetChild(0);
    Ref<GameObject> taken(pickup.gameObject());
    PlaceGun(pickup.position());
    Steps(2);
    EXPECT_EQ(Gun().bullets, 4);
    EXPECT_FALSE(taken);
}

TEST_F(ClimbTest, OnlyAColliderTwoLevelsBelowAGunCollects) {
    // A collider reaching out from the gun to a pickup the gun itself stays clear of, right under
    // the gun's root or one level further down (where the gun's own colliders sit).
    for (int depth : {1, 2}) {
        SetUp();
        Gun().bullets = 3;
        GameObject* parent = &Gun().gameObject();
        if (depth == 2) parent = &scene().CreateObject("Arm", parent);
        GameObject& reach = scene().CreateObject("Reach", parent);
        reach.tag = "Player";
        auto& box = reach.AddComponent<BoxCollider>();
        box.size = {0.1f, 0.1f, 0.1f};
        box.center = {4, 0, 0};
        Transform& pickup = Groups()[0]->transform().GetChild(0);
        Ref<GameObject> ref(pickup.gameObject());
        PlaceGun(pickup.position() - Vector3{4, 0, 0});
        Steps(3);
        EXPECT_EQ(Gun().bullets, depth == 2 ? 4 : 3) << depth;
        EXPECT_EQ(static_cast<bool>(ref), depth == 1) << depth;
    }
}

TEST_F(ClimbTest, EmptiedGroupIsRemoved) {
    ParentBullet& group = *Groups()[0];
    Ref<GameObject> ref(group.gameObject());
    Transform& t = group.transform();
    for (int i = 0; i < t.childCount(); ++i) scene().Destroy(t.GetChild(i).gameObject());
    app.StepFrames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Groups().size(), 4u);
}

TEST_F(ClimbTest, FallingIntoTheLavaEndsTheRun) {
    Vector3 start = Gun().transform().position();
    PlaceGun({start.x, start.y - 1.5f, start.z});
    Gun().bullets = 0;  // the tap only releases it
    Tap();
    Seconds(1.5f);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
}

TEST_F(ClimbTest, SwingingGateEndsTheRunOfAGunItCatches) {
    GameObject* gate = scene().Find("SwingGate");
    ASSERT_NE(gate, nullptr);
    Vector3 start = Gun().transform().position();
    PlaceGun({start.x, gate->transform().position().y - 0.1f, start.z});
    Steps(3);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
}

class ClimbLevelTest : public WorldFixture {};

TEST_F(ClimbLevelTest, GoalLiesAtTheLevelsHeightAndWins) {
    Play(GameType::Racing2, Keys::Level, 2);  // a climb of 2 * 2 + 5 = 9
    app.Step();
    auto goals = Named("GoalClimb");
    ASSERT_EQ(goals.size(), 1u);
    Vector3 stored = app.PeekTemplate("GoalClimb")->transform().position();
    Transform& goal = goals[0]->transform();
    EXPECT_FLOAT_EQ(goal.position().x, stored.x);
    EXPECT_FLOAT_EQ(goal.position().z, stored.z);
    EXPECT_NEAR(goal.position().y, Gun().firstPosition.y + 9, 1e-4f);
    EXPECT_NEAR(Quaternion::Angle(goal.rotation(), Quaternion::Euler(0, -90, 90)), 0, 0.01f);
    PlaceGun(goal.position() - Vector3{0, 0.2f, 0});
    Steps(3);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
    EXPECT_EQ(TextOf("resultGameText"), "WIN!");
}

}  // namespace
}  // namespace vh::test
