/*
 * Keeps a room's objects in a vector sorted by first id, with id blocks that do not overlap.
 * Single-object lookups go through Above, a binary search, and rely on both rules; Add does not
 * check them. Pointers from Find and FindView point into the vector, so adding or removing objects
 * can invalidate them.
 */
#include "protocol/ObjectTable.h"

#include <algorithm>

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
    // The sum is 64-bit, so an id near INT32_MAX cannot overflow.
    return id >= begin && int64_t{id} + viewCount <= end;
}

ObjectTable::Iterator ObjectTable::Above(int64_t id) const {
    return std::upper_bound(objects.begin(), objects.end(), id,
                            [](int64_t value, const Entry& entry) { return value < entry.id; });
}

bool ObjectTable::IsFree(int32_t id, int viewCount) const {
    // The next object from `id` up must start after the last id, the one below must end before `id`.
    auto above = Above(id - int64_t{1});
    if (above != objects.end() && above->id < int64_t{id} + viewCount) return false;
    // An object that starts below `id` may still reach into the block.
    return FindView(id) == nullptr;
}

bool ObjectTable::Remove(int32_t id) {
    auto it = Above(id - int64_t{1});
    if (it == objects.end() || it->id != id) return false;
    objects.erase(it);
    return true;
}

int32_t ObjectTable::FreeId(int32_t owner, int viewCount, int32_t from) const {
    auto [begin, end] = OwnerRange(owner);
    // A `from` outside the owner's range starts the search at its beginning.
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
        const Entry* below = FindView(id);
        // If no object holds `id` itself, the blocker starts later in the block. For three ids
        // from 100000, an object at 100001 with two views moves the candidate to 100003.
        const Entry& blocker = below ? *below : *Above(id - int64_t{1});
        candidate = int64_t{blocker.id} + blocker.viewCount;
        // After wrapping, reaching `from` again means the whole range has been tried.
        if (wrapped && candidate >= from) return 0;
    }
}

std::vector<int32_t> ObjectTable::RemoveOwnedBy(int32_t owner) {
    std::vector<int32_t> removed;
    std::erase_if(objects, [&](const Entry& entry) {
        if (entry.owner != owner) return false;
        removed.push_back(entry.id);
        return true;
    });
    return removed;
}

const ObjectTable::Entry* ObjectTable::FindView(int32_t viewId) const {
    auto it = Above(viewId);
    if (it == objects.begin()) return nullptr;
    --it;
    // Only the nearest object at or below `viewId` can hold it: one at 100000 with three views
    // holds 100002 but not 100003.
    return viewId < int64_t{it->id} + it->viewCount ? &*it : nullptr;
}

const ObjectTable::Entry* ObjectTable::Find(int32_t id) const {
    auto it = Above(id - int64_t{1});
    return it != objects.end() && it->id == id ? &*it : nullptr;
}

}  // namespace vh::protocol
