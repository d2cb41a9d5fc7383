#pragma once
// The room service inside an App: the client session plus the engine's side of it. It spawns
// registered templates as networked objects on every client, destroys them everywhere, carries
// remote calls to the handlers of the addressed object's components, writes and reads the
// streamed components at the stream rate, and hands the session's callbacks to every
// NetCallbacks component of the active scene. One per App, its service (app.Service<NetService>()); the NetSystem pumps
// it once per frame, so everything arrives on the main thread between the frame's phases.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/net/NetCallbacks.h"
#include "engine/net/NetClient.h"
#include "engine/net/NetValue.h"
#include "engine/net/RpcTarget.h"

namespace vh {

class App;
class GameObject;
class NetworkView;

class NetService {
public:
    explicit NetService(App& app);
    ~NetService();
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    // The session: connection, matchmaking, the room's queries, rates and round-trip time. Its
    // callbacks belong to this service (components receive them through NetCallbacks).
    NetClient& client() { return *session; }
    // Replaces the session's settings (servers, embedded port, lobby switch); false, with a log
    // line, unless disconnected.
    bool Configure(NetSettings settings);

    // Spawns a registered template on every client of the room at this pose and returns it at
    // once: its NetworkViews have their ids and owner before any of its components' Awake. A
    // room object belongs to the room and is driven by the master client, who alone spawns one.
    // Null (with a log line) outside a room or for an unknown template.
    Ref<GameObject> Spawn(std::string_view templateName, Vector3 position, Quaternion rotation,
                          bool roomObject = false);
    // Destroys the networked object `object` belongs to on every client. Its owner may, and the
    // master client for room and scene objects.
    bool Destroy(GameObject& object);

    // Sends a named call to the view's object on every client of the room and runs this
    // client's own handlers before returning. Arguments: int, float, bool, strings, Vector2,
    // Vector3, Quaternion.
    template <class... A>
    bool Rpc(NetworkView& view, std::string_view name, RpcTarget target, const A&... args) {
        return RpcValues(view, name, target, {ToValue(args)...});
    }
    bool RpcValues(NetworkView& view, std::string_view name, RpcTarget target, std::vector<Value> args);

    // Runs before the handlers of every call, sent or received: false drops the call (the check
    // says why in the log). Unset, every call goes to its handlers.
    std::function<bool(std::string_view name, int viewId, const std::vector<Value>& args)> rpcCheck;

    // The live view with this id, or null.
    NetworkView* FindView(int viewId);
    // True when this client drives the view: its owner, or the master client for room and
    // scene objects.
    bool IsMine(const NetworkView& view) const;

    // Writes the streams that are due, then services the session. `now`: unscaled seconds.
    void Pump(double now);

    // For NetworkView: ids during a spawn, and the table of live views.
    void TakeSpawnedId(NetworkView& view);
    void Register(NetworkView& view);
    void Unregister(const NetworkView& view);

private:
    struct PendingSpawn {
        int nextId = 0;
        int remaining = 0;
        int owner = -1;
    };

    Ref<GameObject> Instantiate(const protocol::Spawn& spawn);
    int ViewCount(std::string_view templateName);
    void Dispatch(NetworkView& view, std::string_view name, const std::vector<Value>& args);
    void WriteStreams();
    void ReadStream(const protocol::StateStream& stream);
    void DestroyLocally(int id);
    void LeftRoom();
    template <class... A>
    void Broadcast(void (NetCallbacks::*callback)(A...), A... args);
    void Log(std::string_view line);

    App& app;
    std::unique_ptr<NetClient> session;
    PendingSpawn pending;
    std::map<int, Ref<NetworkView>> views;               // by view id
    std::unordered_map<int, Ref<GameObject>> spawned;    // spawned roots by object id
    std::map<std::string, int, std::less<>> viewCounts;  // NetworkViews per template
    double nextStreamAt = 0;
};

}  // namespace vh
