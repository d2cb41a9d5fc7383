/*
 * Types, submits and skips names in the menu's name panel and checks what reaches the store and
 * the name label. NamePlayer holds the name, and FirstPlayername records that the question was
 * answered, which keeps the panel closed on later loads.
 */
#include "game/menu/CreatorPlayername.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/ui/Canvas.h"
#include "game/foundation/ProfileKeys.h"
#include "tests/game/menu/MenuFixture.h"

namespace vh::test {
namespace {

class NameEntryTest : public MenuFixture {
protected:
    void Type(const std::string& name) { scene().Find("inputField")->GetComponent<InputField>()->SetText(name); }
};

TEST_F(NameEntryTest, NamesOfThreeToTwelveCharactersAreAccepted) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // Length counts characters, not bytes: the two accented letters take four bytes and are
    // refused, while the three-character name of five bytes passes. Spaces count too, so two
    // spaces and a "#" are enough.
    for (Case c : {Case{"Al", false}, Case{"Ada", true}, Case{"Twelve Chars", true}, Case{"Thirteen Char", false},
                   Case{"\xC3\x85\xC3\x85", false}, Case{"\xC3\x85s\xC3\xA9", true}, Case{"  #", true}}) {
        // Both keys are emptied because a name accepted in the case before would keep the panel
        // closed.
        store().SetString(Keys::FirstPlayername, "");
        store().SetString(Keys::NamePlayer, "");
        Load("Menu");
        ASSERT_TRUE(IsActive("panelEnterName"));
        Type(c.name);
        Click("OnSubmit");
        EXPECT_EQ(IsActive("panelEnterName"), !c.accepted) << c.name;
        EXPECT_EQ(store().GetString(Keys::NamePlayer), c.accepted ? c.name : "") << c.name;
        EXPECT_EQ(store().GetString(Keys::FirstPlayername), c.accepted ? "OK" : "") << c.name;
        EXPECT_EQ(TextOf("namePlayerText"), c.accepted ? c.name : "") << c.name;
    }
}

TEST_F(NameEntryTest, SkippingGivesAGeneratedNameOnce) {
    Load("Menu");
    Click("OnCancel");
    std::string name = store().GetString(Keys::NamePlayer);
    // The number runs from 0 to 99999 without leading zeros.
    EXPECT_TRUE(std::regex_match(name, std::regex("PLAYER#(0|[1-9][0-9]{0,4})"))) << name;
    EXPECT_EQ(store().GetString(Keys::FirstPlayername), "OK");
    EXPECT_EQ(TextOf("namePlayerText"), name);
    EXPECT_FALSE(IsActive("panelEnterName"));

    Click("PanelEnterName");
    ASSERT_TRUE(IsActive("panelEnterName"));
    // Cancelling with a name already stored keeps it and generates no new one.
    Click("OnCancel");
    EXPECT_EQ(store().GetString(Keys::NamePlayer), name);
    EXPECT_FALSE(IsActive("panelEnterName"));
}

TEST_F(NameEntryTest, APlayerWithANameCanChangeIt) {
    store().SetString(Keys::FirstPlayername, "OK");
    store().SetString(Keys::NamePlayer, "Old");
    Load("Menu");
    EXPECT_FALSE(IsActive("panelEnterName"));
    EXPECT_EQ(TextOf("namePlayerText"), "Old");
    Click("PanelEnterName");
    Type("Newer");
    Click("OnSubmit");
    EXPECT_EQ(store().GetString(Keys::NamePlayer), "Newer");
    EXPECT_EQ(TextOf("namePlayerText"), "Newer");
}

}  // namespace
}  // namespace vh::test
