#pragma once
// Remote-call handlers of a component. A component that inherits RpcReceiver registers its
// handlers by name, usually in its constructor or Awake:
//
//     RegisterRpc("SetPosition", &Player::SetPosition);   // void SetPosition(float, float, float, int)
//
// A call reaches every handler of its name on every component of the addressed object; a
// handler runs only when the call's arguments have exactly its parameter types, in order.
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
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
        C* self = dynamic_cast<C*>(this);
        handlers.push_back({std::move(name), {KindFor<A>()...},
                            [self, method](const std::vector<Value>& args) {
                                return Call(self, method, args, std::index_sequence_for<A...>{});
                            }});
    }

private:
    struct Handler {
        std::string name;
        std::vector<protocol::ValueKind> kinds;
        std::function<bool(const std::vector<Value>&)> call;
    };

    template <class C, class... A, size_t... I>
    static bool Call(C* self, void (C::*method)(A...), const std::vector<Value>& args, std::index_sequence<I...>) {
        if (args.size() != sizeof...(A)) return false;
        std::tuple<std::decay_t<A>...> values;
        if (!(FromValue(args[I], std::get<I>(values)) && ...)) return false;
        (self->*method)(std::get<I>(values)...);
        return true;
    }

    std::vector<Handler> handlers;
};

// "(int, float, Vector3)": the kinds of a call's arguments, for log lines.
std::string KindsOf(const std::vector<Value>& values);

}  // namespace vh
