#pragma once
// The script runner's game subjects ("print gun", "print game", "print ads", "print net") and
// game commands ("until-game STATE [S]": steps until the match controller's state is STATE).
namespace vh {
class App;
class ScriptRunner;
void AddGamePrinters(ScriptRunner& runner);
void AddGameCommands(ScriptRunner& runner, App& app);
}  // namespace vh
