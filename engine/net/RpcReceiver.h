#pragma once
// Remote-call handlers of a component. A component that inherits RpcReceiver registers its
// handlers by name, usually in its constructor or Awake:
//
//     RegisterRpc("SetPosition", &Player::SetPosition);   // void SetPosition(float, float, float, int)
//
// A call reaches every handler of its name on every component of the addressed object; a
// handler runs only when the call's arguments have exactly its parameter types, in order.
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/net/NetValue.h"

namespace vh {

class RpcReceiver {
public:
    virtual ~RpcReceiver() = default;

    enum class Outcome { NoHandler, Mismatched, Ran };
    // Runs every handler named `name` whose parameters fit `args`.
    Outcome Receive(std::string_view name, const std::vector<Value>& args);
    // The parameter kinds of the handlers named `name`, as "(int, float) (bool)", for log lines.
    std::string Signatures(std::string_view name) const;

protected:
    template <class C, class... A>
    void RegisterRpc(std::string name, void (C::*method)(A...)) {
        static_assert(std::is_base_of_v<RpcReceiver, C>, "a handler is a method of the receiver's own class");
        static const std::vector<protocol::ValueKind> kinds{KindFor<A>()...};
        Target target{&Call<C, A...>, {}};
        static_assert(sizeof(method) <= sizeof(target.method));
        std::memcpy(target.method, &method, sizeof(method));
        handlers.push_back({std::move(name), &kinds, target});
    }

private:
    // A registration costs no allocation beyond its name: the parameter kinds are shared by every
    // handler of one signature, and the method is kept as its bytes, called through the function
    // made for its class and signature.
    struct Target {
        bool (*call)(RpcReceiver& self, const unsigned char* method, const std::vector<Value>& args);
        alignas(void*) unsigned char method[2 * sizeof(void*)];
    };
    struct Handler {
        std::string name;
        const std::vector<protocol::ValueKind>* kinds;
        Target target;
    };

    template <class C, class... A>
    static bool Call(RpcReceiver& self, const unsigned char* bytes, const std::vector<Value>& args) {
        if (args.size() != sizeof...(A)) return false;
        void (C::*method)(A...);
        std::memcpy(&method, bytes, sizeof(method));
        return Invoke(static_cast<C&>(self), method, args, std::index_sequence_for<A...>{});
    }
    template <class C, class... A, size_t... I>
    static bool Invoke(C& self, void (C::*method)(A...), const std::vector<Value>& args, std::index_sequence<I...>) {
        std::tuple<std::decay_t<A>...> values;
        if (!(FromValue(args[I], std::get<I>(values)) && ...)) return false;
        (self.*method)(std::get<I>(values)...);
        return true;
    }

    std::vector<Handler> handlers;
};

// "(int, float, Vector3)": the kinds of a call's arguments, for log lines.
std::string KindsOf(const std::vector<Value>& values);

}  // namespace vh
