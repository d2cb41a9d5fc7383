#pragma once
// The parts the menu scene is built from, one file each: the 3D showroom with the skin carousel,
// the main screen around the shown skin, and the panels.
namespace vh {

class GameObject;
class Menu;
class Scene;
class SettingQuality;
class SkinModify;

// Camera with its post-processing layer, lights, the post-processing volume, the pedestal and the
// carousel of the fifteen skins (in the order of the gameplay scenes' skin registry).
SkinModify& BuildMenuShowroom(Scene& scene);
// The main screen: player card, coins, top icons, game type selector, the three buttons under
// the shown skin; sets the menu's fields for them.
void BuildMenuMainScreen(Scene& scene, GameObject& canvas, Menu& menu, SkinModify& carousel);
// The cross-promotion popup, shown at every start of the menu.
GameObject& BuildMenuPopup(Scene& scene, GameObject& canvas);
// The panels of the menu, in drawing order; sets the menu's panel fields. The name entry keeps
// `popup` back while it is open.
void BuildMenuPanels(Scene& scene, GameObject& canvas, Menu& menu, SettingQuality& quality, GameObject& popup);

}  // namespace vh
