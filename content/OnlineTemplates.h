#pragma once
// The networked forms of the templates that online play spawns by name: each is the offline
// template with the parts its networked copy needs.
#include <string>
#include <string_view>

namespace vh {

class App;

// What a networked form adds.
enum class OnlineParts {
    Gun,     // a networked object whose transform and velocities stream to the other clients
    Target,  // a networked root whose transform streams, and a networked hit box
    Placed,  // a networked object placed once by kept transform calls (road pieces, goals, ammunition rows)
    Plain,   // only a networked object (bullets)
};

// Registers `onlineName` as the registered template `offlineName` with `parts` added; the same
// name for both turns the template itself into its networked form.
void RegisterOnlineForm(App& app, std::string onlineName, std::string_view offlineName, OnlineParts parts);

}  // namespace vh
