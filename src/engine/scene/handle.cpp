/*
 * Hands out table slots, last freed first, and takes them back; a release with a null or outdated
 * handle changes nothing.
 */
#include "engine/scene/handle.h"

namespace hb {

HandleTable& HandleTable::get() {
    static HandleTable table;
    return table;
}

Handle HandleTable::acquire(Entity* e) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    slots_[index].entity = e;
    ++live_;
    return {index, slots_[index].generation};
}

void HandleTable::release(Handle h) {
    if (h.index == 0 || h.index >= slots_.size()) return;
    Slot& s = slots_[h.index];
    if (s.generation != h.generation) return;
    s.entity = nullptr;
    // Generation 0 is skipped on wrap-around, so 4294967295 is followed by 1.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(h.index);
    --live_;
}

} // namespace hb
