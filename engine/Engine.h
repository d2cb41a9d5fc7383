#pragma once
// Puts the engine's systems into an App, in frame order: physics steps first, then the ad
// service hands over its events and brings the ad overlay up to date, then the canvas takes the
// pointer, then (with a window) drawing and sound.
namespace vh {
class App;
void InstallEngine(App& app);
}  // namespace vh
