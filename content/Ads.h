#pragma once
// The application's ad controller as the scenes carry it.
namespace vh {
class Scene;

// Adds the "AdManager" object to `scene`. Every scene may carry one: the first controller created
// survives scene loads and later copies remove themselves. Add it before the objects that ask for
// ads at their creation (the menu): the controller takes the ad service at its own creation.
void AddAdManager(Scene& scene);
}  // namespace vh
