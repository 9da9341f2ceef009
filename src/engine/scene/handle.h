// scene/handle: generation-checked handles to scene objects and behaviours.
// A Ref<T> never dangles: once its target is destroyed (or was never set) it reads as absent.
// Handles are plain values (index + generation, zero is null) and safe to copy and store.
// Main thread only. Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace hb {

class Entity;

struct Handle {
    uint32_t index = 0; // 0 is the null handle
    uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

// Process-wide slot table. An entity takes a slot when created and frees it when destroyed;
// freeing bumps the slot's generation so old handles stop resolving.
class HandleTable {
public:
    static HandleTable& get();
    Handle acquire(Entity* e);
    void release(Handle h);
    Entity* resolve(Handle h) const {
        if (h.index == 0 || h.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[h.index];
        return s.generation == h.generation ? s.entity : nullptr;
    }
    size_t liveCount() const { return live_; }

private:
    HandleTable() { slots_.push_back({}); }
    struct Slot {
        Entity* entity = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

// Base of everything a Ref can point at.
class Entity {
public:
    Entity() : handle_(HandleTable::get().acquire(this)) {}
    Entity(const Entity&) : Entity() {}
    Entity& operator=(const Entity&) { return *this; }
    virtual ~Entity() { HandleTable::get().release(handle_); }
    Handle handle() const { return handle_; }

private:
    Handle handle_;
};

// Checked reference. T derives from Entity (SceneObject or a Behaviour type).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* t) : handle_(t ? static_cast<const Entity*>(t)->handle() : Handle{}) {}
    Ref(const T& t) : Ref(&t) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

    // The target, or nullptr when unset or destroyed.
    T* get() const { return static_cast<T*>(HandleTable::get().resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool isValid() const { return get() != nullptr; }
    Handle handle() const { return handle_; }
    bool operator==(const Ref& o) const { return handle_ == o.handle_; }
    void reset() { handle_ = {}; }

private:
    Handle handle_;
};

} // namespace hb
