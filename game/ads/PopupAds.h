#pragma once
// The cross-promotion popup: shows one of the publisher's other titles (cover, name and a button
// to its store page) and moves on to the next title each time it starts. Title 18 is left out of
// the rotation.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace vh {

class Button;
class Image;
class Text;

class PopupAds : public Component {
public:
    // Cover picture and display name per game id, parallel to the build's title table.
    std::vector<std::string> listCover;
    std::vector<std::string> listNameGame;
    Image* coverImage = nullptr;
    Text* nameGameText = nullptr;
    // Opens the shown title's store page.
    Button* buttonLinkToGooglePlay = nullptr;

    void Start() override;
    // Opens the store page of title `idGame` when it is within 0..19.
    void LinkToGooglePlay(int idGame);
    // The same for any caller (the menu's more-games panel): `app` opens the build's link of
    // title `idGame`, nothing outside 0..19.
    static void OpenTitlePage(App& app, int idGame);

    // The number of titles, and the one the rotation skips.
    static constexpr int kTitles = 20;
    static constexpr int kSkipped = 18;
};

}  // namespace vh
