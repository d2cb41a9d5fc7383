#pragma once
// The script runner's game subjects: "print gun", "print game" and "print ads".
namespace vh {
class ScriptRunner;
void AddGamePrinters(ScriptRunner& runner);
}  // namespace vh
