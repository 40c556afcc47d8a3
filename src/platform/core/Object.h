#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lq {

/// Slot index plus generation; generation 0 never names a live object.
struct ObjectHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectHandle& o) const = default;
};

/// Base of every scene-owned thing (game objects and components). Each registers a handle on
/// construction; the handle stops resolving the moment the object is deleted. Main thread only.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectHandle handle() const { return handle_; }
    /// Unique for the life of the process (never reused).
    uint64_t GetInstanceID() const { return instanceId_; }
    /// True once Destroy has been asked for (the object still exists until the end of the frame).
    bool IsDestroying() const { return destroying_; }

    static bool IsAlive(ObjectHandle h);
    static Object* Resolve(ObjectHandle h);
    /// Objects deleted so far: while it stays the same, every object seen alive still is (the
    /// scene's frame loops check handles only after it moved).
    static uint64_t DeathCount() { return deaths_; }
    /// Number of live objects (tests and benchmarks use it to check that levels are freed).
    static size_t LiveCount();

  protected:
    friend class Scene;
    /// What an object is, for the scene's bookkeeping without type lookups.
    enum class ObjectKind : uint8_t { Other, GameObject, Component };
    ObjectKind objectKind_ = ObjectKind::Other;
    bool destroying_ = false;

  private:
    ObjectHandle handle_;
    uint64_t instanceId_;
    static inline uint64_t deaths_ = 0;
};

/// Weak handle to an object: reads as null once the object is destroyed. Components keep every
/// reference to another object as a Ref, never as a raw pointer.
template <class T> class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p) {
        if (p) handle_ = static_cast<const Object*>(p)->handle();
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (ptr_ && Object::IsAlive(handle_)) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // An exact match for plain pointers, so comparisons never compete with the built-in one.
    bool operator==(T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() {
        ptr_ = nullptr;
        handle_ = {};
    }
    ObjectHandle handle() const { return handle_; }

  private:
    T* ptr_ = nullptr;
    ObjectHandle handle_;
};

} // namespace lq
