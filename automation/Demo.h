#pragma once
// The headless demo: the bots play each game type's first level from a fresh profile, printing a
// progress line per second of play and the result of each run.
#include <ostream>

namespace vh {
struct BuildSettings;
// Returns the number of runs that did not end in a win.
int RunBotDemo(const BuildSettings& settings, unsigned long seed, std::ostream& out);
}  // namespace vh
