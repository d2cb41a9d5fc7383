/*
 * Steps a stored skin index on swipe events and shows the matching object. The index lives in the
 * profile store and is read afresh for each step, so the component keeps no copy. ShowSkin does
 * the storing, showing and pricing together; Start only shows what is already stored.
 */
#include "game/menu/SkinModify.h"

#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "engine/ui/Canvas.h"
#include "game/menu/Swipe.h"
#include "game/net/RoomManager.h"

namespace vh {

// The carousel belongs to the menu: in an online scene, where a room manager exists, it does nothing.
void SkinModify::Start() {
    if (RoomManager::Instance()) return;
    swipe = GetComponent<Swipe>();
    int id = StoredSkinIndex(app().store());
    for (size_t i = 0; i < listSkin.size(); ++i) {
        bool shown = static_cast<int>(i) == id;
        listSkin[i]->SetActive(shown);
        if (shown) ReturnPriceText(id);
    }
}

void SkinModify::Update() {
    if (!swipe || RoomManager::Instance()) return;
    int count = static_cast<int>(listSkin.size());
    if (swipe->isEventHandleLeft) {
        int id = StoredSkinIndex(app().store()) - 1;
        // With 4 skins, a left step from 0 gives -1 and wraps to 3; a right step from 3 gives 4
        // and wraps to 0.
        ShowSkin(id < 0 ? count - 1 : id);
        // Swipe keeps this flag up until the touch ends, so without clearing it the skin would
        // step every frame.
        swipe->isEventHandleLeft = false;
    }
    if (swipe->isEventHandleRight) {
        int id = StoredSkinIndex(app().store()) + 1;
        ShowSkin(id >= count ? 0 : id);
        swipe->isEventHandleRight = false;
    }
}

void SkinModify::ShowSkin(int idSkin) {
    app().store().SetInt(Keys::MainIDSkin, idSkin);
    for (size_t i = 0; i < listSkin.size(); ++i) listSkin[i]->SetActive(static_cast<int>(i) == idSkin);
    ReturnPriceText(idSkin);
}

void SkinModify::ReturnPriceText(int idSkin) {
    if (priceText && idSkin >= 0 && idSkin < static_cast<int>(listPrice.size())) priceText->text = listPrice[idSkin];
}

}  // namespace vh
