#pragma once
// What guides a player through a gameplay scene beside its display: the first-play hint that
// tells a new player what the game type wants, and the pops that answer hits, records and rewards.
namespace vh {

class GameObject;
class Scene;

// Adds the hint of game type `typeGame` (0..3) to the gameplay canvas, under the in-match display.
void BuildFirstPlayHint(Scene& scene, GameObject& canvas, int typeGame);
// Adds the feedback of the run to the gameplay canvas: built after the end panels, so that its
// pops show over them.
void BuildPlayFeedback(Scene& scene, GameObject& canvas);

}  // namespace vh
