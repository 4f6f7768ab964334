#pragma once
// Checked weak handles. Every GameObject and Component is an Object with a slot in one
// process-wide table; a Ref<T> holds the slot and its generation, so once the target is
// destroyed every Ref to it reads as null and nothing dangles. Main thread only.
#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

    /// Resolves a handle; null when the slot was freed or reused.
    static inline Object* resolve(uint32_t index, uint32_t generation);

  private:
    uint32_t index_;
    uint32_t generation_;
};

namespace detail {
struct HandleSlot {
    Object* object = nullptr;
    uint32_t generation = 0;
};
// The slot table as handles read it, kept by handle.cpp whenever the table grows. Every
// Ref::get goes through it, so it is read inline; it is constant-initialised (empty), so
// it is valid before any static constructor runs.
struct HandleTable {
    HandleSlot* slots = nullptr;
    uint32_t size = 0;
};
inline HandleTable handleTable;
}  // namespace detail

inline Object* Object::resolve(uint32_t index, uint32_t generation) {
    const detail::HandleTable& t = detail::handleTable;
    if (index >= t.size) return nullptr;
    const detail::HandleSlot& slot = t.slots[index];
    return slot.generation == generation ? slot.object : nullptr;
}

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* target) {
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    /// The live target, or null.
    T* get() const {
        if (generation_ == 0) return nullptr;
        return static_cast<T*>(Object::resolve(index_, generation_));
    }
    T* operator->() const {
        T* p = get();
        assert(p && "dereferencing a null Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() { generation_ = 0; }

  private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 = never set
};

}  // namespace eng
