#pragma once
// Everything an editor would hold: the scenes in build order and the templates.
namespace vh {
class App;
class Scene;

// Registers every template and scene of the game in the App, in build order:
// 0 "Splash", 1 "Menu", 2-5 "Gameplay1".."Gameplay4", 6-9 "Gameplay1Multiplayer".."Gameplay4Multiplayer".
void RegisterContent(App& app);

// The parts each content file provides.
void RegisterGunTemplates(App& app);        // guns of every skin and game type, vfx_spr, vfx_explosion
void RegisterWorldTemplates(App& app);      // bullet, targets, road, pickups, attackers, hazards, scenery
void RegisterSoundTemplates(App& app);      // the SoundManager effect templates
void BuildSplash(Scene& scene);
void BuildMenu(Scene& scene);
// The offline gameplay scene of game type 0..3: controller, canvas, camera, lights, skin registry.
// `online`: the base of the online scene, without what belongs to offline play alone (the
// first-play hint).
void BuildGameplay(Scene& scene, int typeGame, bool online = false);
// The world of an offline gameplay scene: spawners, slots, hazards, scenery.
void BuildWorld(Scene& scene, int typeGame);
// The online gameplay scene of game type 0..3: the offline scene played online, with matchmaking,
// the room's start slots and the online display.
void BuildOnlineGameplay(Scene& scene, int typeGame);
}  // namespace vh
