/*
 * Holds the table of the game's remote calls and checks both directions against it. An outgoing
 * call is matched by name, target and its own argument kinds, gets the view's id inserted, and
 * goes to the room service. An incoming call is matched by name and full kinds, id included,
 * before its handlers run. Both matches compare strings of kind letters, so a message whose
 * arguments change needs its row, its senders and its handler changed together.
 */
#include "game/net/RpcCatalogue.h"

#include <algorithm>
#include <array>

#include <fmt/core.h>

#include "engine/core/App.h"
#include "engine/core/Scene.h"
#include "engine/net/RpcReceiver.h"
#include "game/foundation/GameType.h"

namespace vh {

namespace {

using enum RpcTarget;

// The array size must follow the number of rows: too many rows do not compile, while too few leave
// blank entries at the end. One name may have several rows, for different receivers or targets.
// Where an id position is given, it must point at the `i` that stands for the id, since that
// letter is cut out when sending.
constexpr std::array<RpcMessage, 39> kCatalogue = {{
    {"SyncHP", "ii", All, 0, "Player"},
    {"SetDeathPlayer", "i", All, 0, "Player"},
    {"SetIsYourTurn", "bi", All, 1, "Player"},
    {"SyncScore", "ii", All, 0, "Player"},
    {"SetMainPlayer", "i", AllKept, 0, "Player"},
    {"SyncTimePlaying", "if", All, 0, "Player"},
    {"SetRotation", "ffffi", All, 4, "Player"},
    {"SetAnimationGun", "ii", All, 1, "Player"},
    {"InstantiateSPRVFX", "i", All, 0, "Player"},
    {"SetEndGame", "", All, std::nullopt, "Player"},
    {"SetPosition", "fffi", All, 3, "Player"},
    {"SyncDistance", "if", All, 0, "Player"},
    {"DestroyMultiplayer", "if", All, 0, "Player"},
    {"SetStatusNothing", "i", All, 0, "Player"},
    {"SetIDStartPositionAndSkin", "iis", AllKept, 0, "Player"},
    {"SetStatusGameManager", "ii", All, 1, "Player"},
    {"SetUI1", "", All, std::nullopt, "Player"},
    {"SetUI2", "b", All, std::nullopt, "Player"},
    {"SyncPosition", "ii", All, 0, "Player"},
    {"DestroyOnline", "i", All, 0, "Bullet"},
    {"SetOwner", "ii", All, 1, "Bullet"},
    {"SetPlayer", "ii", All, 1, "Bullet"},
    {"SetDestroy", "i", All, 0, "BulletGameplay4"},
    {"SetDestroy", "i", All, 0, "ParentBullet"},
    {"DestroyObject", "", All, std::nullopt, "ObjectRotation"},
    {"SetPosition", "fffi", All, 3, "Enemy"},
    {"SetScale", "fffi", All, 3, "Enemy"},
    {"SetRotation", "ffffi", All, 4, "Enemy"},
    {"InstantiateSPRVFX", "i", All, 0, "Enemy"},
    {"InstantiateExplosionVFX", "i", All, 0, "Enemy"},
    {"DestroyOnline", "i", All, 0, "Enemy"},
    {"SetCurrentPositionAndIsMoveFromLeft", "ibi", All, 2, "Enemy"},
    {"SetActivePositionPlayer", "", AllKept, std::nullopt, "RoomManager"},
    {"SetPosition", "fffi", AllKept, 3, "SyncTransform"},
    {"SetEulerAngles", "fffi", AllKept, 3, "SyncTransform"},
    {"SetScale", "fffi", AllKept, 3, "SyncTransform"},
    {"SetPosition", "fffi", All, 3, "SyncTransform"},
    {"SetEulerAngles", "fffi", All, 3, "SyncTransform"},
    {"SetScale", "fffi", All, 3, "SyncTransform"},
}};

char Letter(protocol::ValueKind kind) {
    switch (kind) {
        case protocol::ValueKind::Int: return 'i';
        case protocol::ValueKind::Float: return 'f';
        case protocol::ValueKind::Bool: return 'b';
        case protocol::ValueKind::String: return 's';
        default: return '?';  // vectors and rotations: the catalogue carries none
    }
}

// An int followed by a float gives "if". A kind without a letter of its own becomes '?', which no
// row contains, so such a call fits nothing.
std::string LettersOf(const std::vector<Value>& args) {
    std::string letters;
    for (const Value& v : args) letters += Letter(protocol::KindOf(v));
    return letters;
}

// The row's kinds without the id.
std::string OwnKinds(const RpcMessage& row) {
    // For SetIDStartPositionAndSkin, "iis" with the id at 0 becomes "is", which is what the sender
    // passes.
    std::string kinds(row.kinds);
    if (row.idPosition) kinds.erase(static_cast<size_t>(*row.idPosition), 1);
    return kinds;
}

std::string_view TargetName(RpcTarget target) { return target == AllKept ? "All, kept" : "All"; }

}  // namespace

std::span<const RpcMessage> RpcCatalogue() { return kCatalogue; }

bool IsCatalogued(std::string_view name) {
    return std::any_of(kCatalogue.begin(), kCatalogue.end(), [&](const RpcMessage& m) { return m.name == name; });
}

// The target is not compared, so one call can fit several rows: SetPosition with "fffi" returns
// four, for Player, Enemy and both SyncTransform forms.
std::vector<const RpcMessage*> CatalogueRowsFitting(std::string_view name, const std::vector<Value>& args) {
    std::string letters = LettersOf(args);
    std::vector<const RpcMessage*> rows;
    for (const RpcMessage& m : kCatalogue)
        if (m.name == name && m.kinds == letters) rows.push_back(&m);
    return rows;
}

void InstallRpcCatalogue(App& app) {
    // SyncHP with two ints passes, with an int and a float it is dropped, and a name outside the
    // table passes whatever its arguments. The lambda holds `app` by reference, so the app must
    // outlive the installed check.
    app.Service<NetService>().rpcCheck = [&app](std::string_view name, int viewId, const std::vector<Value>& args) {
        if (!IsCatalogued(name) || !CatalogueRowsFitting(name, args).empty()) return true;
        app.log.Warn(fmt::format("[rpc] {} for view {} dropped: its arguments {} fit no message of that name",
                                 name, viewId, KindsOf(args)));
        return false;
    };
}

bool SendRpcValues(NetworkView& view, std::string_view name, RpcTarget target, std::vector<Value> args) {
    std::string letters = LettersOf(args);
    const RpcMessage* row = nullptr;
    // The target counts here, so asking for All on a message listed only as kept finds no row. The
    // last fitting row wins; this is harmless while rows that share name, target and own kinds
    // also share the id position, as they do now.
    for (const RpcMessage& m : kCatalogue)
        if (m.name == name && m.target == target && OwnKinds(m) == letters) row = &m;
    if (!row) {
        view.app().log.Error(fmt::format("[rpc] {}{} to {} is not a message of the catalogue", name, KindsOf(args),
                                         TargetName(target)));
        return false;
    }
    // SyncScore with the single argument 3 from view 7 becomes {7, 3}, while SetIsYourTurn with
    // true becomes {true, 7}.
    if (row->idPosition) args.insert(args.begin() + *row->idPosition, ToValue(view.viewId()));
    return view.app().Service<NetService>().RpcValues(view, name, target, std::move(args));
}

NetworkView* OnlineView(const Component& component) {
    return IsOnlineScene(component.scene().name()) ? component.GetComponent<NetworkView>() : nullptr;
}

bool IsMasterClient(App& app) { return app.Service<NetService>().client().IsMasterClient(); }

}  // namespace vh
