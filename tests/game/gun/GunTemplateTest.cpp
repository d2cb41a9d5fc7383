/*
 * Checks the guns in three stages: the authored templates, the tables that list and describe the
 * skins, and live guns started through the fixture's Play. The template checks read objects with
 * PeekTemplate and start no match, while the live checks call Play for a game type and then
 * inspect the gun it returns. Game types and skins are counted from zero in the loops but from one
 * in the object names and in skinNumber, so the tests convert between the two throughout. The
 * start pose test joins the stages by comparing a live gun with the values authored on its
 * template.
 */
#include <set>
#include <tuple>

#include "content/SkinTable.h"
#include "engine/core/Animator.h"
#include "engine/core/Light.h"
#include "engine/core/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "game/gun/ListSkinGameplay.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class GunTemplateTest : public PlayFixture {};

TEST_F(GunTemplateTest, EveryTemplateCarriesThePartsTheGunRelieson) {
    for (int type = 0; type < kGameTypeCount; ++type)
        for (int skin = 0; skin < kSkinCount; ++skin) {
            // Both counters are raised by one for the name, so type 0 with skin 0 looks up
            // "Gameplay1Player1" and type 2 with skin 14 looks up "Gameplay3Player15".
            std::string name = "Gameplay" + std::to_string(type + 1) + "Player" + std::to_string(skin + 1);
            SCOPED_TRACE(name);
            Ref<GameObject> gun = app.PeekTemplate(name);
            // Asserted rather than expected because the lines below dereference the template. A
            // failure leaves the whole test, so the skins after it go unchecked, and the trace
            // names the one that stopped it.
            ASSERT_TRUE(gun.IsSet());
            EXPECT_EQ(gun->tag, "Player");
            ASSERT_NE(gun->GetComponent<Player>(), nullptr);
            EXPECT_EQ(gun->GetComponent<Player>()->skinNumber, skin + 1);
            ASSERT_NE(gun->GetComponent<Animator>(), nullptr);
            EXPECT_EQ(gun->GetComponent<Animator>()->states, (std::vector<std::string>{"Fire", "Fire2", "Fire3", "Fire4"}));
            EXPECT_NE(gun->GetComponent<Rigidbody>(), nullptr);
            Transform& root = gun->transform();
            for (const char* path : {"PositionBullet", "PositionSpr", "ParentSpotLight", "FirstPositionCamera",
                                     "Canvas/NamePlayer", "Canvas/Death", "Canvas/Heart/HPText", "Canvas/You",
                                     "Canvas/Opponent"})
                EXPECT_NE(root.Find(path), nullptr) << path;
            // The two labels must exist yet start switched off, so Find has to reach inactive
            // children too.
            EXPECT_FALSE(root.Find("Canvas/You")->gameObject().activeSelf());
            EXPECT_FALSE(root.Find("Canvas/Opponent")->gameObject().activeSelf());
            Transform& lights = *root.Find("ParentSpotLight");
            ASSERT_GT(lights.childCount(), 0);
            for (int i = 0; i < lights.childCount(); ++i)
                EXPECT_NE(lights.GetChild(i).gameObject().GetComponent<Light>(), nullptr);
            auto colliders = gun->GetComponentsInChildren<Collider>(true);
            // Without this the loop below would pass on a gun that has no colliders at all.
            ASSERT_FALSE(colliders.empty());
            for (Collider* c : colliders) {
                EXPECT_EQ(c->gameObject().tag, "Player");
                Transform* parent = c->transform().parent();
                ASSERT_NE(parent, nullptr);
                // The chain must be root, part, collider. A collider on a direct child of the root
                // fails, since its parent is the root itself and the root's parent is something
                // else.
                EXPECT_EQ(parent->parent(), &root) << "colliders sit two levels below the root";
            }
        }
}

TEST_F(GunTemplateTest, TheRegistryListsTheSkinsInOrder) {
    for (GameType type : kGameTypes) {
        Play(type);
        auto& list = ListSkinGameplay::Instance()->listSkin;
        // Stops the test before the loop indexes past the end of a shorter list.
        ASSERT_EQ(list.size(), 15u);
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(list[i], "Gameplay" + std::to_string(ToInt(type) + 1) + "Player" + std::to_string(i + 1));
    }
}

TEST_F(GunTemplateTest, TheFifteenSkinsLookDifferent) {
    std::set<std::string> names;
    // A set drops duplicates, so it reaches 15 entries only if no two skins share the same
    // combination. The name is left out of the tuple, so two skins that differ in name alone still
    // fail.
    std::set<std::tuple<float, float, float, int, int, int, bool>> looks;
    for (int i = 0; i < kSkinCount; ++i) {
        const SkinLook& s = Skin(i);
        names.insert(s.name);
        looks.insert({s.bodyColor.x, s.bodyColor.y, s.bodyColor.z, static_cast<int>(s.sight),
                      static_cast<int>(s.magazine), s.barrels, s.stock});
    }
    EXPECT_EQ(names.size(), 15u);
    EXPECT_EQ(looks.size(), 15u);
}

TEST_F(GunTemplateTest, TheOfflineGunIsSetUpForItsGameType) {
    struct Case {
        GameType type;
        int hp;
        bool keepsHitPoints;
    };
    for (const Case& c : {Case{GameType::Shoot, 5, false}, Case{GameType::Racing1, 5, false},
                          Case{GameType::Survival, 12, true}, Case{GameType::Racing2, 5, false}}) {
        SCOPED_TRACE(DisplayName(c.type));
        // The skin is passed as a zero-based index: 6 shows up unchanged in the manager's idSkin
        // and as 7 in the gun's skinNumber.
        Player& gun = Play(c.type, Keys::Level, 6);
        Frames(1);
        EXPECT_EQ(gun.statusPlayer, Player::StatusPlayer::Playing);
        EXPECT_TRUE(gun.isYourTurn);
        EXPECT_TRUE(gun.isMainPlayer);
        EXPECT_EQ(gun.skinNumber, 7);
        EXPECT_EQ(gun.hp, c.hp);
        EXPECT_EQ(gun.maxHP, c.hp);
        EXPECT_EQ(gun.bullets, 7);
        EXPECT_EQ(gun.transform().Find("Canvas") != nullptr, c.keepsHitPoints);
        // The name label is gone in the four cases, Survival included, where the rest of the
        // canvas stays for the hit points.
        EXPECT_EQ(gun.transform().Find("Canvas/NamePlayer"), nullptr);
        EXPECT_EQ(gun.hpText != nullptr, c.keepsHitPoints);
        EXPECT_EQ(Manager().idSkin, 6);
    }
}

TEST_F(GunTemplateTest, TheGunStandsAtItsGameTypesStartPose) {
    for (GameType type : kGameTypes) {
        SCOPED_TRACE(DisplayName(type));
        Player& gun = Play(type);
        Ref<GameObject> peek = app.PeekTemplate(ListSkinGameplay::Instance()->listSkin[0]);
        const Player& authored = *peek->GetComponent<Player>();
        // Three types take their start from a field authored on the template's Player, numbered
        // one above the type's index. Survival falls through to the last branch and stands where
        // the template's own transform stands.
        Vector3 position = type == GameType::Shoot     ? authored.startPositionOnline1
                           : type == GameType::Racing1 ? authored.startPositionOnline2
                           : type == GameType::Racing2 ? authored.startPositionOnline4
                                                       : peek->transform().position();
        EXPECT_LT(Vector3::Distance(gun.transform().position(), position), 1e-4f);
        EXPECT_LT(Vector3::Distance(gun.firstPosition, gun.transform().position()), 1e-5f);
    }
}

}  // namespace
}  // namespace vh::test
