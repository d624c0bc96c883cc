#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace engine {

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct Lifeline {
    bool alive = true;
};

// Base of everything a handle can point at.
class Object {
public:
    Object() : lifeline_(std::make_shared<Lifeline>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { lifeline_->alive = false; }

    const std::shared_ptr<Lifeline>& lifeline() const { return lifeline_; }
    bool alive() const { return lifeline_->alive; }

protected:
    void markDead() { lifeline_->alive = false; }

private:
    std::shared_ptr<Lifeline> lifeline_;
};

class DeadReferenceError : public std::logic_error {
public:
    DeadReferenceError() : std::logic_error("The object behind this reference has been destroyed") {}
};

// A handle that reads as null once its object is destroyed.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), life_(p ? p->lifeline() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : ptr_(other.get()), life_(other.get() ? other.lifeline() : nullptr) {}

    T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
    T* operator->() const {
        T* p = get();
        if (!p) throw DeadReferenceError();
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() {
        ptr_ = nullptr;
        life_.reset();
    }
    const std::shared_ptr<Lifeline>& lifeline() const { return life_; }

    // A destroyed object compares equal to null, like any dead handle.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<Lifeline> life_;
};

} // namespace engine
