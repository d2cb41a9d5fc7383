#include "engine/net/RpcReceiver.h"

namespace vh {

namespace {

std::string Join(const std::vector<protocol::ValueKind>& kinds) {
    std::string out = "(";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) out += ", ";
        out += ToString(kinds[i]);
    }
    return out + ")";
}

}  // namespace

RpcReceiver::Outcome RpcReceiver::Receive(std::string_view name, const std::vector<Value>& args) {
    Outcome outcome = Outcome::NoHandler;
    // A handler may register more handlers: walk by index over the ones there now, each called
    // through a copy that outlives a reallocation.
    for (size_t i = 0, count = handlers.size(); i < count; ++i) {
        if (handlers[i].name != name) continue;
        Target t = handlers[i].target;
        if (t.call(*this, t.method, args))
            outcome = Outcome::Ran;
        else if (outcome == Outcome::NoHandler)
            outcome = Outcome::Mismatched;
    }
    return outcome;
}

std::string RpcReceiver::Signatures(std::string_view name) const {
    std::string out;
    for (const Handler& h : handlers)
        if (h.name == name) out += (out.empty() ? "" : " ") + Join(*h.kinds);
    return out;
}

std::string KindsOf(const std::vector<Value>& values) {
    std::vector<protocol::ValueKind> kinds;
    for (const Value& v : values) kinds.push_back(protocol::KindOf(v));
    return Join(kinds);
}

}  // namespace vh
