#pragma once
// A list of listeners for one event of an ad object, in the manner of a client library's events:
// callers subscribe handlers and may unsubscribe them again by the id they got.
#include <functional>
#include <utility>
#include <vector>

namespace vh {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Adds `handler` after those already subscribed; returns the id that removes it.
    int Subscribe(Handler handler)
    {
        handlers.emplace_back(++lastId, std::move(handler));
        return lastId;
    }

    // Removes the handler subscribed under `id`; an unknown id is ignored.
    void Unsubscribe(int id)
    {
        std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
    }

    void UnsubscribeAll() { handlers.clear(); }

    // Calls every handler in subscription order. Raised by the service implementation only. A
    // handler may subscribe, unsubscribe or destroy the ad object that owns this event: the
    // handlers called are those subscribed when the raise began.
    void Raise(Args... args) const
    {
        const auto called = handlers;
        for (const auto& entry : called) {
            entry.second(args...);
        }
    }

private:
    std::vector<std::pair<int, Handler>> handlers;
    int lastId = 0;
};

}  // namespace vh
