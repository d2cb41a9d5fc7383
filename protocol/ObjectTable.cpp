#include "protocol/ObjectTable.h"

#include "protocol/Protocol.h"

namespace vh::protocol {

namespace {

// The id range [begin, end) of `owner`.
std::pair<int64_t, int64_t> OwnerRange(int32_t owner) {
    if (owner == kRoomOwner) return {kSceneIdEnd, kIdsPerActor};
    return {int64_t{owner} * kIdsPerActor, (int64_t{owner} + 1) * kIdsPerActor};
}

}  // namespace

bool ObjectTable::InOwnerRange(int32_t owner, int32_t id, int viewCount) {
    if (owner < 0 || owner > kMaxActorNumber || viewCount < 1) return false;
    auto [begin, end] = OwnerRange(owner);
    return id >= begin && int64_t{id} + viewCount <= end;
}

bool ObjectTable::IsFree(int32_t id, int viewCount) const {
    // The next object above must start after the last id, the one below must end before `id`.
    auto above = objects.lower_bound(id);
    if (above != objects.end() && above->first < int64_t{id} + viewCount) return false;
    return FindView(id) == nullptr;
}

int32_t ObjectTable::FreeId(int32_t owner, int viewCount, int32_t from) const {
    auto [begin, end] = OwnerRange(owner);
    int64_t candidate = from < begin || from >= end ? begin : from;
    bool wrapped = false;
    for (;;) {
        if (candidate + viewCount > end) {
            if (wrapped) return 0;
            candidate = begin;
            wrapped = true;
        }
        auto id = static_cast<int32_t>(candidate);
        if (IsFree(id, viewCount)) return id;
        // Skip past whatever object blocks the block.
        auto above = objects.lower_bound(id);
        const Entry* below = FindView(id);
        const Entry& blocker = below ? *below : above->second;
        candidate = int64_t{blocker.id} + blocker.viewCount;
        if (wrapped && candidate >= from) return 0;
    }
}

std::vector<int32_t> ObjectTable::RemoveOwnedBy(int32_t owner) {
    std::vector<int32_t> removed;
    for (auto it = objects.begin(); it != objects.end();) {
        if (it->second.owner == owner) {
            removed.push_back(it->first);
            it = objects.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

const ObjectTable::Entry* ObjectTable::FindView(int32_t viewId) const {
    auto it = objects.upper_bound(viewId);
    if (it == objects.begin()) return nullptr;
    --it;
    return viewId < int64_t{it->first} + it->second.viewCount ? &it->second : nullptr;
}

const ObjectTable::Entry* ObjectTable::Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
}

}  // namespace vh::protocol
