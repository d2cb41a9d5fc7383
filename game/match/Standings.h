#pragma once
// The standings of an online match: the room's guns ordered by distance or score, and the rules
// by which a client finds the match over.
#include <vector>

#include "engine/core/Ref.h"

namespace vh {

class Player;

using Guns = std::vector<Ref<Player>>;

// The guns by distance, largest first; equal distances keep their order in `guns`.
Guns OrderedByDistance(const Guns& guns);
// The guns by score, largest first; equal scores keep their order in `guns`.
Guns OrderedByScore(const Guns& guns);
// The guns still running (not at End) first, each group keeping its order.
Guns RunningFirst(const Guns& guns);
// The guns of `guns` that still exist, in order.
Guns Present(const Guns& guns);

// Whether the standings `ordered` end the match on this client: every gun is at End; or all but
// one are and that one, first in the order, is this client's own gun still playing (when
// `leaderMustLead`, also strictly ahead of the second); or the room holds one gun
// (`roomGuns` is the size of the room's list).
bool MatchIsOver(const Guns& ordered, size_t roomGuns, bool leaderMustLead);

}  // namespace vh
