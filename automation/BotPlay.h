#pragma once
// One offline run of a game type played by its bot, headless, from the App's profile: what the
// demo, the bot tests and the benchmark share.
#include <functional>
#include <string>

#include "game/foundation/GameType.h"

namespace vh {

class App;
class Player;
struct BuildSettings;

// Readies a fresh App for bot play: the build settings, the engine, the bots (switched on) and
// the game's content.
void PrepareBotApp(App& app, const BuildSettings& settings);

struct RunResult {
    bool ended = false;  // the run came to its end within the time limit
    bool won = false;    // the level was won
    int coins = 0;       // coins the run earned
    float seconds = 0;   // scaled seconds played until the end (or the limit)
};

// Plays one offline run of game type `typeGame` in `mode` ("Level" or "Endless"): stores the game
// type and mode as the menu does, loads the scene and steps until the gun's run ends (then lets
// the end panel come up) or `limit` seconds pass. `everySecond` is called after each whole second
// of play with the gun.
RunResult PlayRun(App& app, GameType typeGame, const std::string& mode, float limit,
                  const std::function<void(const Player& gun, float seconds)>& everySecond = {});

}  // namespace vh
