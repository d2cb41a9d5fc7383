#pragma once
// The game's remote calls: one table of every message (its name, the kinds of its arguments in
// order with the id included, its target group, and where the sender's networked-object id
// stands), from which both sides work. SendRpc builds a call from the message's own arguments and
// inserts the id where the table puts it; the check installed on the room service drops an
// incoming call whose name is in the table but whose kinds or count fit none of its rows.
//
// Handlers are components inheriting RpcReceiver, registered by name with parameters that are
// exactly the table's kinds (id included); each first returns when the id is not its object's
// (IsFor). A call sent to All runs the sender's own handlers inside the send.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/net/NetService.h"
#include "engine/net/NetValue.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RpcTarget.h"

namespace vh {

class App;

// One message of the catalogue.
struct RpcMessage {
    std::string_view name;
    // One letter per argument, the id included: i int, f float, b bool, s string.
    std::string_view kinds;
    RpcTarget target;
    // Index of the sender's id among the arguments; nothing for the messages without one.
    std::optional<int> idPosition;
    // The class whose handler acts on it.
    std::string_view receiver;
};

// Every message of the game, in catalogue order.
std::span<const RpcMessage> RpcCatalogue();

// The rows of this name whose kinds are exactly those of `args`; empty when none fits.
std::vector<const RpcMessage*> CatalogueRowsFitting(std::string_view name, const std::vector<Value>& args);
// True when `name` is a message of the catalogue.
bool IsCatalogued(std::string_view name);

// The check the room service runs before a call's handlers: a catalogued name whose arguments
// fit no row is dropped with a log line; other names pass untouched.
void InstallRpcCatalogue(App& app);

// Sends the catalogue message `name` to `target` with its own arguments (without the id); the
// view's id goes in at the message's id position. False, with a log line, when no row of that
// name and target takes these kinds, or the room service refuses the call.
bool SendRpcValues(NetworkView& view, std::string_view name, RpcTarget target, std::vector<Value> args);

template <class... A>
bool SendRpc(NetworkView& view, std::string_view name, RpcTarget target, const A&... args) {
    return SendRpcValues(view, name, target, {ToValue(args)...});
}

// True when `idNetwork` is the id of the networked object `view` belongs to.
inline bool IsFor(const NetworkView* view, int idNetwork) { return view && view->viewId() == idNetwork; }

// The networked view of `component`'s object in an online scene. Offline no room is joined and no
// view takes an id, so there it is not looked up (the search casts every component): null.
NetworkView* OnlineView(const Component& component);

// True when calls can reach the object of `view`: a networked spawn numbered it, or it carries a
// scene object's id, which it takes as it wakes. Components register their handlers only there:
// a copy of an object played offline, even one with a view, is never addressed.
inline bool TakesCalls(const NetworkView* view) { return view && (view->viewId() != 0 || view->sceneViewId != 0); }

// True when this client is the room's master client (the X_RPC_MasterClient handlers act only there).
bool IsMasterClient(App& app);

}  // namespace vh
