#pragma once
// Puts the engine's systems into an App, in frame order: physics steps first, then the canvas
// takes the pointer, then (with a window) drawing and sound.
namespace vh {
class App;
void InstallEngine(App& app);
}  // namespace vh
