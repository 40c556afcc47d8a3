/*
 * Keeps a process-wide table of slots that turns handles into object pointers. Construction takes
 * a freed slot or appends one, and destruction clears it and raises its generation. A handle kept
 * from an earlier owner then no longer matches, even once the slot is reused.
 */
#include "platform/core/Object.h"

namespace lq {
namespace {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
struct Registry {
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used
    std::vector<uint32_t> freeList;
    size_t live = 0;
    uint64_t nextId = 1;
};
Registry& Reg() {
    static Registry r;
    return r;
}
} // namespace

Object::Object() {
    auto& r = Reg();
    uint32_t index;
    if (!r.freeList.empty()) {
        index = r.freeList.back();
        r.freeList.pop_back();
    } else {
        index = uint32_t(r.slots.size());
        r.slots.push_back(Slot{});
    }
    r.slots[index].ptr = this;
    handle_ = {index, r.slots[index].generation};
    instanceId_ = r.nextId++;
    ++r.live;
}

Object::~Object() {
    auto& r = Reg();
    Slot& s = r.slots[handle_.index];
    s.ptr = nullptr;
    // Generation 0 means "no object", so a counter that wraps past 4294967295 skips to 1.
    if (++s.generation == 0) s.generation = 1;
    r.freeList.push_back(handle_.index);
    --r.live;
    ++deaths_;
}

bool Object::IsAlive(ObjectHandle h) {
    auto& r = Reg();
    return h.generation != 0 && h.index < r.slots.size() && r.slots[h.index].generation == h.generation &&
           r.slots[h.index].ptr != nullptr;
}

Object* Object::Resolve(ObjectHandle h) {
    return IsAlive(h) ? Reg().slots[h.index].ptr : nullptr;
}

size_t Object::LiveCount() {
    return Reg().live;
}

} // namespace lq
