#pragma once
// The settings panel's sound choice: of its ON and OFF buttons, the one in force is lit in its
// own colour with a check mark, the other stands back in a neutral one.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Button;

class SoundSetting : public Component {
public:
    // The two buttons; each one's first child is its label.
    Button* onButton = nullptr;
    Button* offButton = nullptr;
    // The look of the choice in force (by choice) and of the other one.
    Color onColor;
    Color offColor;
    Color idleColor;
    // Shows the sound manager's mute setting on the buttons.
    void Update() override;

private:
    static void Light(Button* button, bool active, Color activeColor, Color idle, const std::string& label);
};

}  // namespace vh
