// The world of the offline gameplay scenes: the templates the spawners, guns and enemies spawn,
// and what each game type's scene holds besides the match itself.
#include "content/Content.h"
#include "content/WorldParts.h"
#include "game/foundation/GameType.h"

namespace vh {

void RegisterWorldTemplates(App& app) {
    world::RegisterProjectileTemplates(app);
    world::RegisterTargetTemplates(app);
    world::RegisterRoadTemplates(app);
    world::RegisterAttackerTemplates(app);
    world::RegisterClimbTemplates(app);
}

void BuildWorld(Scene& scene, int typeGame) {
    switch (static_cast<GameType>(typeGame)) {
        case GameType::Shoot: world::BuildShootingWorld(scene); break;
        case GameType::Racing1: world::BuildRoadWorld(scene); break;
        case GameType::Survival: world::BuildSurvivalWorld(scene); break;
        case GameType::Racing2: world::BuildClimbWorld(scene); break;
    }
}

}  // namespace vh
