// The road race: the road laid ahead of the gun, its goal, what the gun leaves behind and the
// lava under the road.
#include <cmath>

#include "game/foundation/GameType.h"
#include "game/world/DestroyObject.h"
#include "game/world/SpawnRoad.h"
#include "tests/game/world/WorldFixture.h"

namespace vh::test {
namespace {

class RoadTest : public WorldFixture {
protected:
    SpawnRoad& Road() { return *scene().FindObjectOfType<SpawnRoad>(); }
    // The yaw of a piece as laid, folded onto the pattern's half turn: 0..180.
    static float FoldedYaw(GameObject& piece) { return std::fmod(piece.transform().eulerAngles().y, 180.0f); }
    // Moves the gun along z to `ahead` units behind the end of the road and runs a frame.
    void GunBeforeEnd(float ahead) {
        Vector3 p = Gun().transform().position();
        PlaceGun({p.x, p.y, Road().lastPosition.z + ahead});
        app.Step();
    }
};

TEST_F(RoadTest, FirstTenPiecesFollowTheYawPatternAndStartLow) {
    Play(GameType::Racing1, Keys::Endless);
    auto pieces = Named("RoadPiece");
    ASSERT_EQ(pieces.size(), 10u);
    // -181, -202, -148 folded onto 0..180 (a half turn may be added to each).
    const float pattern[] = {179, 158, 32};
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_NEAR(FoldedYaw(*pieces[i]), pattern[i % 3], 0.01f) << "piece " << i;
    EXPECT_FLOAT_EQ(pieces[0]->transform().localScale().y, 0.8f);
    EXPECT_LE(pieces[1]->transform().localScale().y, 1.7f);
    EXPECT_EQ(pieces[0]->transform().position(), Road().firstPosition);
    for (size_t i = 1; i < pieces.size(); ++i) {
        float gap = pieces[i - 1]->transform().position().z - pieces[i]->transform().position().z;
        EXPECT_GE(gap, 1.15f);
        EXPECT_LE(gap, 1.4f);
    }
}

TEST_F(RoadTest, BatchOfTenComesOnlyWhenTheGunClosesInAgain) {
    Play(GameType::Racing1, Keys::Endless);
    float end = Road().lastPosition.z;
    GunBeforeEnd(2.9f);
    float batch = end - Road().lastPosition.z;
    EXPECT_GE(batch, 11.5f);
    EXPECT_LE(batch, 14.0f);
    // The pattern runs on across the batch, and its second piece is low again.
    auto pieces = Named("RoadPiece");
    ASSERT_GE(pieces.size(), 10u);
    GameObject& second = *pieces[pieces.size() - 9];
    EXPECT_LE(second.transform().localScale().y, 1.7f);
    EXPECT_EQ(Road().level2, 0);  // 20 pieces: the 21st would take the third step

    // Still within 3 units of the old end, now far from the new one: no batch until it closes in.
    end = Road().lastPosition.z;
    app.StepFrames(3);
    EXPECT_EQ(Road().lastPosition.z, end);
    GunBeforeEnd(2.5f);
    EXPECT_LT(Road().lastPosition.z, end);
}

TEST_F(RoadTest, GunThatStartsNearTheEndWaitsUntilItWasFarOnce) {
    Play(GameType::Racing1, Keys::Endless);
    Road().onceTime1 = false;
    float end = Road().lastPosition.z;
    GunBeforeEnd(1.0f);
    app.StepFrames(3);
    EXPECT_EQ(Road().lastPosition.z, end);
    GunBeforeEnd(3.0f);  // exactly 3 units away arms it
    EXPECT_EQ(Road().lastPosition.z, end);
    GunBeforeEnd(2.99f);
    EXPECT_LT(Road().lastPosition.z, end);
}

TEST_F(RoadTest, GoalStandsAtTheLevelsRoadLengthOnlyInLevelMode) {
    Play(GameType::Racing1, Keys::Level, 1);  // a road of 2 * 1 + 7 = 9
    app.Step();
    auto goals = Named("GoalRoad");
    ASSERT_EQ(goals.size(), 1u);
    Vector3 stored = app.PeekTemplate("GoalRoad")->transform().position();
    Vector3 goal = goals[0]->transform().position();
    EXPECT_FLOAT_EQ(goal.x, stored.x);
    EXPECT_FLOAT_EQ(goal.y, stored.y);
    EXPECT_NEAR(goal.z, Gun().firstPosition.z - 11, 1e-4f);
    app.StepFrames(5);
    EXPECT_EQ(Named("GoalRoad").size(), 1u);
}

TEST_F(RoadTest, EndlessRoadHasNoGoal) {
    Play(GameType::Racing1, Keys::Endless);
    app.StepFrames(5);
    EXPECT_TRUE(Named("GoalRoad").empty());
}

TEST_F(RoadTest, WhatLiesMoreThanTwoUnitsBehindTheGunIsRemoved) {
    Play(GameType::Racing1, Keys::Endless);
    PlaceGun({0, 3, 20});
    auto leftAt = [&](float z) {
        GameObject& o = scene().CreateObject("Behind");
        o.transform().SetPosition({5, 0, z});
        o.AddComponent<DestroyObject>();
        return Ref<GameObject>(o);
    };
    auto kept = leftAt(22.0f), gone = leftAt(22.01f);
    app.StepFrames(2);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(gone);
}

TEST_F(RoadTest, LavaFollowsTheGunAndEndsTheRunOfAGunThatFalls) {
    Play(GameType::Racing1, Keys::Level);
    GameObject* lava = scene().Find("LavaFloor");
    ASSERT_NE(lava, nullptr);
    float lavaZ = lava->transform().position().z;
    Vector3 start = Gun().transform().position();
    PlaceGun({6, start.y, start.z - 4});  // beside the road
    app.Step();
    EXPECT_NEAR(lava->transform().position().z, lavaZ - 4, 1e-4f);
    Tap();
    Seconds(2);
    EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End);
    EXPECT_EQ(TextOf("resultGameText"), "LOSE!");
}

TEST_F(RoadTest, TouchingTheGoalWinsTheLevelEvenHighAboveTheRoad) {
    for (float height : {3.0f, 25.0f}) {
        Play(GameType::Racing1, Keys::Level);
        app.Step();
        GameObject* goal = scene().Find("GoalRoad");
        ASSERT_NE(goal, nullptr);
        Vector3 g = goal->transform().position();
        PlaceGun({0, g.y + height, g.z + 0.2f});
        Steps(3);
        EXPECT_EQ(Gun().statusPlayer, Player::StatusPlayer::End) << height;
        EXPECT_EQ(TextOf("resultGameText"), "WIN!") << height;
    }
}

}  // namespace
}  // namespace vh::test
