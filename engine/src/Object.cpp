#include "engine/Object.h"

#include <vector>

namespace Engine {

namespace {
struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// Main thread only. Freed slots are reused last-in first-out, which makes reuse
// (and so the generation check) happen early and often.
struct ObjectTable {
    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    size_t live = 0;
};

ObjectTable& Table() {
    static ObjectTable table;
    return table;
}
}  // namespace

Object::Object() {
    ObjectTable& t = Table();
    uint32_t slot;
    if (!t.freeSlots.empty()) {
        slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.slots.size());
        t.slots.push_back({});
    }
    Slot& s = t.slots[slot];
    s.object = this;
    ++s.generation;
    _id = {slot, s.generation};
    ++t.live;
}

Object::~Object() {
    ObjectTable& t = Table();
    Slot& s = t.slots[_id.slot];
    s.object = nullptr;
    t.freeSlots.push_back(_id.slot);
    --t.live;
}

Object* Object::Find(ObjectId id) {
    const ObjectTable& t = Table();
    if (id.slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[id.slot];
    return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::liveCount() { return Table().live; }

}  // namespace Engine
