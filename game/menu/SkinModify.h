#pragma once
// The menu's skin carousel: consumes the horizontal swipes of the Swipe on the same object, steps
// the stored skin number "MainIDSkin" through listSkin with wrap-around (left: previous, right:
// next), shows only the chosen skin and writes its price.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace vh {

class GameObject;
class Swipe;
class Text;

class SkinModify : public Component {
public:
    // The skin objects shown in the menu; the skin number is the index, in the order of the
    // gameplay scenes' skin registry.
    std::vector<GameObject*> listSkin;
    // Price label of each skin number; a number without an entry leaves the label unchanged.
    std::vector<std::string> listPrice;
    // The Swipe of the same object (looked up at start).
    Swipe* swipe = nullptr;
    // Where the price is shown.
    Text* priceText = nullptr;

    void Start() override;
    void Update() override;
    // Writes the price of skin `idSkin` into priceText.
    void ReturnPriceText(int idSkin);

private:
    // Stores `idSkin` as "MainIDSkin", shows only that skin and writes its price.
    void ShowSkin(int idSkin);
};

}  // namespace vh
