/*
 * Ties a NetClient session to the active scene. Session callbacks turn into listener broadcasts,
 * scene spawns and destroys, handler calls and stream reads, while local spawns, destroys and
 * remote calls go to the session first and are applied here once it accepts them. Two maps carry
 * the shared state: spawned roots by first id, and views by view id. Pump drives it all, writing
 * due streams and then running the session, whose callbacks fire inside that call.
 */
#include "engine/net/NetService.h"

#include <fmt/core.h>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/net/NetStreamed.h"
#include "engine/net/NetworkView.h"
#include "engine/net/RpcReceiver.h"
#include "protocol/Protocol.h"

namespace vh {

using namespace protocol;

namespace {

// Makes `app` current while a spawn builds its objects, so that their NetworkViews find this
// service; the previous App is current again afterwards.
class CurrentApp {
public:
    // The initializer runs before the body, so the earlier App is read before `app` replaces it.
    explicit CurrentApp(App& app) : previous(App::CurrentOrNull()) { app.MakeCurrent(); }
    ~CurrentApp() {
        if (previous) previous->MakeCurrent();
    }

private:
    App* previous;
};

WireVector3 ToWire(Vector3 v) { return {v.x, v.y, v.z}; }
WireQuaternion ToWire(Quaternion q) { return {q.x, q.y, q.z, q.w}; }

// The streamed components of a view's object, in their order on the object; disabled ones
// neither write nor read.
std::vector<NetStreamed*> StreamedOf(NetworkView& view) {
    // Writing and reading both walk this list, so a component enabled on one client and disabled
    // on another shifts the values of those after it.
    std::vector<NetStreamed*> out;
    for (NetStreamed* s : view.gameObject().GetComponents<NetStreamed>())
        if (dynamic_cast<Component*>(s)->enabled()) out.push_back(s);
    return out;
}

}  // namespace

// Creates a session with default settings at once; the other methods use `session` without a null
// check.
NetService::NetService(App& app) : app(app) { Configure({}); }

NetService::~NetService() = default;

void NetService::Log(std::string_view line) { app.log.Info(fmt::format("[net] {}", line)); }

bool NetService::Configure(NetSettings settings) {
    if (session && session->State() != ConnectionState::Disconnected) {
        Log("settings refused: disconnect first");
        return false;
    }
    // Replacing the session drops its callbacks with it, so all of them are set again below.
    session = std::make_unique<NetClient>(std::move(settings));
    NetClient& c = *session;
    c.onLog = [this](std::string_view line) { Log(line); };
    c.onConnectedToMaster = [this] { Broadcast(&NetCallbacks::OnConnectedToMaster); };
    c.onJoinedLobby = [this] { Broadcast(&NetCallbacks::OnJoinedLobby); };
    c.onJoinRandomFailed = [this](RoomError e) { Broadcast(&NetCallbacks::OnJoinRandomFailed, e); };
    c.onCreateRoomFailed = [this](RoomError e) { Broadcast(&NetCallbacks::OnCreateRoomFailed, e); };
    c.onFailedToConnect = [this](DisconnectCause cause) { Broadcast(&NetCallbacks::OnFailedToConnect, cause); };
    c.onJoinedRoom = [this] {
        // Clears the earlier room's entries before listeners run; done afterwards, it would forget
        // objects they spawn from OnJoinedRoom.
        LeftRoom();
        Broadcast(&NetCallbacks::OnJoinedRoom);
    };
    c.onPlayerEntered = [this](int actor) { Broadcast(&NetCallbacks::OnPlayerEnteredRoom, actor); };
    c.onPlayerLeft = [this](int actor) { Broadcast(&NetCallbacks::OnPlayerLeftRoom, actor); };
    c.onMasterClientSwitched = [this](int actor) { Broadcast(&NetCallbacks::OnMasterClientSwitched, actor); };
    c.onDisconnected = [this](DisconnectCause cause) {
        LeftRoom();
        Broadcast(&NetCallbacks::OnDisconnected, cause);
    };
    c.onSpawn = [this](const protocol::Spawn& spawn) { Instantiate(spawn); };
    c.onDestroy = [this](int id) { DestroyLocally(id); };
    c.onRpc = [this](const protocol::Rpc& rpc) {
        if (NetworkView* view = FindView(rpc.targetId)) Dispatch(*view, rpc.name, rpc.args);
    };
    c.onStream = [this](const StateStream& stream) { ReadStream(stream); };
    return true;
}

template <class... A>
void NetService::Broadcast(void (NetCallbacks::*callback)(A...), A... args) {
    // Without an active scene the event is lost; it is not kept for a later one.
    Scene* scene = app.activeScene();
    if (!scene) return;
    for (NetCallbacks* listener : scene->FindObjectsOfType<NetCallbacks>()) (listener->*callback)(args...);
}

Ref<GameObject> NetService::Spawn(std::string_view templateName, Vector3 position, Quaternion rotation,
                                  bool roomObject) {
    if (!session->InRoom()) {
        Log(fmt::format("Spawn of '{}' refused: not in a room", templateName));
        return nullptr;
    }
    // Checked before the session is asked, so that other clients are not told of an object this
    // one cannot build.
    if (!app.HasTemplate(templateName) || !app.activeScene()) {
        Log(fmt::format("Spawn refused: no template '{}' or no scene", templateName));
        return nullptr;
    }
    int viewCount = ViewCount(templateName);
    int id = session->Spawn(templateName, ToWire(position), ToWire(rotation), roomObject, viewCount);
    if (id == 0) return nullptr;
    // Room objects belong to kRoomOwner instead of an actor, so control follows whoever is master.
    int owner = roomObject ? kRoomOwner : session->ActorNumber();
    // The session reports other clients' spawns only, so the caller's own copy is built here.
    return Instantiate({owner, id, static_cast<uint8_t>(viewCount), std::string(templateName), ToWire(position),
                        ToWire(rotation)});
}

// Counts once per template name and keeps the result. A template with three views yields 3, one
// with none yields max(0, 1) = 1.
int NetService::ViewCount(std::string_view templateName) {
    auto it = viewCounts.find(templateName);
    if (it != viewCounts.end()) return it->second;
    Ref<GameObject> peek = app.PeekTemplate(templateName);
    auto count = static_cast<int>(peek ? peek->GetComponentsInChildren<NetworkView>(true).size() : 0);
    if (count > kMaxViewsPerObject) {
        Log(fmt::format("template '{}' holds {} NetworkViews; only the first {} are networked", templateName, count,
                        kMaxViewsPerObject));
        count = kMaxViewsPerObject;
    }
    // An object without views still takes an id, by which it is destroyed.
    return viewCounts.emplace(std::string(templateName), std::max(count, 1)).first->second;
}

Ref<GameObject> NetService::Instantiate(const protocol::Spawn& spawn) {
    Scene* scene = app.activeScene();
    if (!scene || !app.HasTemplate(spawn.templateName)) {
        Log(fmt::format("spawn of '{}' ignored: no such template here", spawn.templateName));
        return nullptr;
    }
    CurrentApp current(app);
    // Views take their ids from `pending` while the scene builds the object. With id 40 and
    // viewCount 3 they get 40, 41 and 42 in the order they ask, so that order must match on all
    // clients.
    pending = {spawn.id, spawn.viewCount, spawn.owner};
    Ref<GameObject> root = scene->Instantiate(spawn.templateName, {spawn.position.x, spawn.position.y, spawn.position.z},
                                              {spawn.rotation.x, spawn.rotation.y, spawn.rotation.z, spawn.rotation.w});
    int left = pending.remaining;
    // Reset even when the build failed, or views created later would take leftover ids.
    pending = {};
    if (!root) return nullptr;
    // A template without views is sent with count 1 and leaves 1, which is normal and not logged.
    // Count 3 with two views numbered also leaves 1, but differs from 3 and is logged.
    if (left > 0 && left != spawn.viewCount)
        Log(fmt::format("spawn of '{}': {} of its views were not numbered (the template differs between clients?)",
                        spawn.templateName, left));
    spawned[spawn.id] = root;
    for (NetworkView* view : root->GetComponentsInChildren<NetworkView>(true))
        if (view->id != 0) Register(*view);
    return root;
}

void NetService::TakeSpawnedId(NetworkView& view) {
    if (pending.remaining <= 0) return;
    view.id = pending.nextId++;
    view.owner = pending.owner;
    --pending.remaining;
}

void NetService::Register(NetworkView& view) { views[view.id] = Ref<NetworkView>(view); }

// Compares the pointer as well as the id, because another view may have been registered under the
// same id since.
void NetService::Unregister(const NetworkView& view) {
    auto it = views.find(view.id);
    if (it != views.end() && it->second.Get() == &view) views.erase(it);
}

NetworkView* NetService::FindView(int viewId) {
    auto it = views.find(viewId);
    if (it == views.end()) return nullptr;
    if (!it->second) {
        views.erase(it);
        return nullptr;
    }
    return it->second.Get();
}

// Ownership by kRoomOwner is resolved on each call, so a master switch moves control without
// touching view.owner.
bool NetService::IsMine(const NetworkView& view) const {
    if (!session->InRoom() || view.id == 0) return false;
    return view.owner == kRoomOwner ? session->IsMasterClient() : view.owner == session->ActorNumber();
}

bool NetService::Destroy(GameObject& object) {
    auto* view = object.GetComponent<NetworkView>();
    if (!view || view->id == 0) {
        Log(fmt::format("networked Destroy of '{}' refused: it is not a networked object", object.name));
        return false;
    }
    // A scene object goes by its own id. Anything at or below a spawned root goes by the root's
    // first id, so destroying a child whose view is 41 removes the whole object 40.
    int objectId = IsSceneId(view->id) ? view->id : 0;
    for (auto& [id, root] : spawned)
        if (root && (root.Get() == &object || object.transform().IsChildOf(root->transform()))) objectId = id;
    // When the session refuses, the object stays in the scene here too.
    if (objectId == 0 || !session->Destroy(objectId)) return false;
    DestroyLocally(objectId);
    return true;
}

// Looks for a spawned root first, then for a registered view, which covers scene objects. An
// unknown id does nothing.
void NetService::DestroyLocally(int id) {
    Scene* scene = app.activeScene();
    auto it = spawned.find(id);
    if (it != spawned.end()) {
        if (it->second && scene) scene->Destroy(*it->second);
        spawned.erase(it);
        return;
    }
    if (NetworkView* view = FindView(id); view && scene) scene->Destroy(view->gameObject());
}

bool NetService::RpcValues(NetworkView& view, std::string_view name, RpcTarget target, std::vector<Value> args) {
    if (view.id == 0) {
        Log(fmt::format("remote call {} refused: '{}' is not networked", name, view.gameObject().name));
        return false;
    }
    // Sent before the local handlers run, so calls those handlers make are queued after this one.
    // A refused send runs no handler.
    if (!session->Rpc(view.id, name, args, target == RpcTarget::AllKept)) return false;
    Dispatch(view, name, args);
    return true;
}

// Serves local and received calls alike. Every receiver on the object is tried, and signature
// mismatches are logged only if none of them ran the call.
void NetService::Dispatch(NetworkView& view, std::string_view name, const std::vector<Value>& args) {
    if (rpcCheck && !rpcCheck(name, view.id, args)) return;
    bool ran = false;
    std::string expected;
    for (RpcReceiver* receiver : view.gameObject().GetComponents<RpcReceiver>()) {
        RpcReceiver::Outcome outcome = receiver->Receive(name, args);
        ran |= outcome == RpcReceiver::Outcome::Ran;
        if (outcome == RpcReceiver::Outcome::Mismatched) expected += " " + receiver->Signatures(name);
    }
    if (ran) return;
    if (expected.empty())
        Log(fmt::format("remote call {} for view {} dropped: no handler on '{}'", name, view.id,
                        view.gameObject().name));
    else
        Log(fmt::format("remote call {}{} for view {} dropped: the handlers take{}", name, KindsOf(args), view.id,
                        expected));
}

void NetService::Pump(double now) {
    // Streams are written before Service so they can leave in the same call.
    if (session->InRoom() && now >= nextStreamAt) {
        WriteStreams();
        // Counted from `now`, not from the missed deadline, so a long frame causes no burst: at
        // rate 25, a write at 10.05 allows the next at 10.09.
        nextStreamAt = now + 1.0 / session->StreamRate();
    }
    session->Service(now);
}

void NetService::WriteStreams() {
    for (auto it = views.begin(); it != views.end();) {
        if (!it->second) {
            it = views.erase(it);
            continue;
        }
        NetworkView& view = *it->second;
        // Advanced before components run, so a WriteState that unregisters its own view does not
        // erase the entry `it` stands on.
        ++it;
        if (!view.gameObject().activeInHierarchy() || !IsMine(view)) continue;
        StateWriter writer;
        for (NetStreamed* streamed : StreamedOf(view)) streamed->WriteState(writer);
        if (!writer.Values().empty()) session->Stream(view.id, writer.Take());
    }
}

void NetService::ReadStream(const StateStream& stream) {
    NetworkView* view = FindView(stream.id);
    if (!view || !view->gameObject().activeInHierarchy()) return;
    StateReader reader(stream.values);
    // Values carry no component markers; each component continues where the last stopped. After a
    // failure the rest would read from the wrong place, so the loop ends, though values already
    // read stay applied.
    for (NetStreamed* streamed : StreamedOf(*view)) {
        streamed->ReadState(reader);
        if (reader.Failed()) break;
    }
    if (reader.Failed() || !reader.AtEnd())
        Log(fmt::format("stream for view {} does not fit its components: {} values {}", stream.id,
                        stream.values.size(), KindsOf(stream.values)));
}

// Forgets the room's objects without destroying them in the scene. Live views with scene ids stay
// registered for the next room.
void NetService::LeftRoom() {
    spawned.clear();
    std::erase_if(views, [](const auto& entry) { return !IsSceneId(entry.first) || !entry.second; });
}

}  // namespace vh
