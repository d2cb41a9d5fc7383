/*
 * Runs the first-time name entry. Start reads the FirstPlayername mark to decide whether the panel
 * opens; submitting a valid name, or cancelling while the mark is empty, sets the mark and writes
 * a name to both the profile and the menu's label. Either way out goes through Close, which also
 * restores the panel held back by Start.
 */
#include "game/menu/CreatorPlayername.h"

#include <string>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "engine/ui/Canvas.h"
#include "game/menu/Clicks.h"
#include "game/menu/Menu.h"

namespace vh {

namespace {
// Characters of a UTF-8 string: every byte that does not continue a multi-byte sequence.
int CharacterCount(const std::string& text) {
    int count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

void ShowNameInMenu(const std::string& name) {
    if (auto& menu = Menu::Instance(); menu && menu->namePlayerText) menu->namePlayerText->text = name;
}
}  // namespace

void CreatorPlayername::Start() {
    const bool open = app().store().GetString(Keys::FirstPlayername) != Keys::Ok;
    gameObject().SetActive(open);
    // Only a panel that is showing is held back, so Close does not bring up one that was hidden
    // anyway.
    if (open && waitingPanel && waitingPanel->activeSelf()) {
        waitingPanel->SetActive(false);
        waiting = true;
    }
}

void CreatorPlayername::Close() {
    gameObject().SetActive(false);
    if (waiting && waitingPanel) waitingPanel->SetActive(true);
    waiting = false;
}

void CreatorPlayername::OnSubmit() {
    if (!inputField) return;
    std::string name = inputField->text;
    int length = CharacterCount(name);
    // Leaving before the first write keeps the profile and the panel unchanged for another
    // attempt.
    if (length < kMinLength || length > kMaxLength) return;
    ProfileStore& store = app().store();
    store.SetString(Keys::FirstPlayername, Keys::Ok);
    Close();
    store.SetString(Keys::NamePlayer, name);
    ShowNameInMenu(name);
    PlayClickRight();
}

void CreatorPlayername::OnCancel() {
    ProfileStore& store = app().store();
    // The mark is already set when the menu reopened this panel to change a name; cancelling then
    // keeps the stored name.
    if (store.GetString(Keys::FirstPlayername).empty()) {
        std::string name = "PLAYER#" + std::to_string(app().random.Range(0, 100000));
        store.SetString(Keys::NamePlayer, name);
        ShowNameInMenu(name);
        store.SetString(Keys::FirstPlayername, Keys::Ok);
    }
    Close();
    PlayClickRight();
}

}  // namespace vh
