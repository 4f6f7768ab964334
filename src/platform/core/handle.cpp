/*
 * Gives each Object a table slot and retires it on destruction, so old index and generation pairs
 * stop matching.
 */
#include "platform/core/handle.h"

namespace eng {
namespace {
using Slot = detail::HandleSlot;
// Slots are reused through a free list; generations start at 1 so 0 means "unset".
std::vector<Slot>& slots() {
    static std::vector<Slot> s;
    return s;
}
std::vector<uint32_t>& freeList() {
    static std::vector<uint32_t> f;
    return f;
}
}  // namespace

Object::Object() {
    auto& s = slots();
    auto& f = freeList();
    if (!f.empty()) {
        index_ = f.back();
        f.pop_back();
    } else {
        index_ = uint32_t(s.size());
        s.push_back({});
        // push_back may have moved the storage, so the inline readers need the new pointer and
        // size.
        detail::handleTable = {s.data(), uint32_t(s.size())};
    }
    Slot& slot = s[index_];
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    slot.object = this;
    generation_ = slot.generation;
}

Object::~Object() {
    auto& s = slots();
    s[index_].object = nullptr;
    // A fresh slot holds 1, destruction makes it 2 and reuse 3, so a Ref holding 1 stays null.
    ++s[index_].generation;
    if (s[index_].generation == 0) s[index_].generation = 1;
    freeList().push_back(index_);
}

}  // namespace eng
