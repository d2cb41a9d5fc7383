/*
 * Start shows the title whose id is stored, binds the button to that id and stores the id for the
 * next start, so the rotation continues across sessions. Button clicks and outside callers both
 * reach OpenTitlePage, which does the range checks.
 */
#include "game/ads/PopupAds.h"

#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/ProfileKeys.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"

namespace vh {

void PopupAds::Start() {
    ProfileStore& store = app().store();
    // Without the marker the rotation is seeded with 19, the last title, so the start after that
    // shows 0.
    if (store.GetString(Keys::FirstIDGamePopupAds).empty()) {
        store.SetInt(Keys::IDGamePopupAds, kTitles - 1);
        store.SetString(Keys::FirstIDGamePopupAds, Keys::Ok);
    }
    int id = store.GetIntInRange(Keys::IDGamePopupAds, 0, kTitles - 1, kTitles - 1);
    if (coverImage && id >= 0 && id < static_cast<int>(listCover.size())) coverImage->sprite = listCover[id];
    if (nameGameText && id >= 0 && id < static_cast<int>(listNameGame.size())) nameGameText->text = listNameGame[id];
    // The button keeps the title shown now, whatever the stored id becomes later.
    if (buttonLinkToGooglePlay) buttonLinkToGooglePlay->AddListener([this, id] { LinkToGooglePlay(id); });

    int next = id + 1;
    // After 17 comes 19, and after 19 the 20 wraps to 0.
    if (next == kSkipped) ++next;
    if (next >= kTitles) next = 0;
    store.SetInt(Keys::IDGamePopupAds, next);
}

void PopupAds::LinkToGooglePlay(int idGame) { OpenTitlePage(app(), idGame); }

void PopupAds::OpenTitlePage(App& app, int idGame) {
    const auto& titles = app.Service<BuildSettings>().titles;
    if (idGame >= 0 && idGame < kTitles && idGame < static_cast<int>(titles.size())) app.OpenURL(titles[idGame].link);
}

}  // namespace vh
