#pragma once
// The script runner's game subjects: "print gun" and "print game".
namespace vh {
class ScriptRunner;
void AddGamePrinters(ScriptRunner& runner);
}  // namespace vh
