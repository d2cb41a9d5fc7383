#pragma once
// The first-play hint of a gameplay scene's canvas: one line that tells a new player what the game
// type wants.
namespace vh {

class GameObject;
class Scene;

// Adds the hint of game type `typeGame` (0..3) to the gameplay canvas, under the in-match display.
void BuildFirstPlayHint(Scene& scene, GameObject& canvas, int typeGame);

}  // namespace vh
