#pragma once
// The name-entry panel (the component sits on the panel itself): the player types the name that
// online opponents see, or skips and gets a generated "PLAYER#" name.
#include "engine/core/Component.h"

namespace vh {

class GameObject;
class InputField;

class CreatorPlayername : public Component {
public:
    // The panel's text input.
    InputField* inputField = nullptr;
    // A panel that waits behind the name entry (the cross-promotion popup): one that shows when
    // the name entry opens at start is hidden until the name entry closes, so that the two are
    // never on screen together.
    GameObject* waitingPanel = nullptr;

    // Shows the panel exactly while no name was entered or skipped.
    void Start() override;
    // Accepts a name of 3 to 12 characters; any other length leaves the panel open.
    void OnSubmit();
    // Gives a player without a name a generated one, then closes the panel.
    void OnCancel();

    // Shortest and longest names accepted, in characters.
    static constexpr int kMinLength = 3;
    static constexpr int kMaxLength = 12;

private:
    // Hides the panel and brings back the panel that waited behind it.
    void Close();

    bool waiting = false;
};

}  // namespace vh
