#pragma once
// The game's remote calls, sent with their own arguments: the sender's networked-object id is
// put where the message carries it (first, last, or not at all).
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RpcTarget.h"

namespace vh {

// Where a message carries the sender's id.
enum class IdPlace { First, Last, None };

inline IdPlace IdPlaceOf(std::string_view name) {
    static constexpr std::array<std::string_view, 7> first = {"SyncHP",          "SyncScore",       "SyncTimePlaying",
                                                              "SyncDistance",    "SyncPosition",    "DestroyMultiplayer",
                                                              "SetIDStartPositionAndSkin"};
    static constexpr std::array<std::string_view, 5> none = {"SetEndGame", "SetUI1", "SetUI2", "DestroyObject",
                                                             "SetActivePositionPlayer"};
    if (std::find(first.begin(), first.end(), name) != first.end()) return IdPlace::First;
    if (std::find(none.begin(), none.end(), name) != none.end()) return IdPlace::None;
    return IdPlace::Last;
}

// Sends message `name` with `args` to the view's object on every client (this one at once).
template <class... A>
bool SendRpc(NetworkView& view, std::string_view name, RpcTarget target, const A&... args) {
    std::vector<Value> values{ToValue(args)...};
    switch (IdPlaceOf(name)) {
        case IdPlace::First: values.insert(values.begin(), ToValue(view.viewId())); break;
        case IdPlace::Last: values.push_back(ToValue(view.viewId())); break;
        case IdPlace::None: break;
    }
    return NetService::Of(view.app()).RpcValues(view, name, target, std::move(values));
}

// True when this client is the room's master client.
inline bool IsMasterClient(App& app) { return NetService::Of(app).client().IsMasterClient(); }

}  // namespace vh
