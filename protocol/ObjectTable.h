#pragma once
// The networked objects of one room as both ends track them: each spawned object holds the
// view ids [id, id + viewCount) and has an owner (an actor, or kRoomOwner). The id ranges of
// the owners are fixed by Protocol.h.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vh::protocol {

class ObjectTable {
public:
    struct Entry {
        int32_t id;
        int32_t owner;
        uint8_t viewCount;
    };

    // True when [id, id + viewCount) lies inside the id range of `owner`.
    static bool InOwnerRange(int32_t owner, int32_t id, int viewCount);
    // True when no object holds any of the ids [id, id + viewCount).
    bool IsFree(int32_t id, int viewCount) const;
    // The first free block of `viewCount` ids in the range of `owner`, searching upward from
    // `from` and wrapping around; 0 when the range is full.
    int32_t FreeId(int32_t owner, int viewCount, int32_t from) const;

    // Adds an object; the caller checked that its ids are free.
    void Add(const Entry& entry) { objects.insert(Above(entry.id - int64_t{1}), entry); }
    // Removes the object whose first id is `id`; false when there is none.
    bool Remove(int32_t id);
    // Removes every object of `owner` and returns their ids, ascending.
    std::vector<int32_t> RemoveOwnedBy(int32_t owner);
    void Clear() { objects.clear(); }

    // The object one of whose views has this id, or nullptr.
    const Entry* FindView(int32_t viewId) const;
    // The object whose first id is `id`, or nullptr.
    const Entry* Find(int32_t id) const;
    size_t Size() const { return objects.size(); }

private:
    using Iterator = std::vector<Entry>::const_iterator;
    // The first object whose first id is above `id`.
    Iterator Above(int64_t id) const;

    // By first id. A room holds few objects (its kept spawns bound them), and the server looks
    // one up for every message it relays: one block of them costs fewer cache misses than a tree.
    std::vector<Entry> objects;
};

}  // namespace vh::protocol
