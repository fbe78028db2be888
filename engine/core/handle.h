// handle.h - weak handles to objects and components.
//
// Every scene object and component owns a Lifetime token. A Handle<T> keeps the token and
// the raw pointer; once the target is destroyed the token reads dead and the handle reads
// empty, so a cached reference can never reach freed memory. Handles are cheap to copy
// (one shared-pointer copy) and cheap to read (one flag test).
#pragma once

#include <memory>

namespace engine {

struct Lifetime {
  bool alive = true;
};
using LifetimeToken = std::shared_ptr<Lifetime>;

template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::nullptr_t) {}
  Handle(T* target, LifetimeToken lifetime) : target_(target), lifetime_(std::move(lifetime)) {
    if (!target_) lifetime_.reset();
  }
  // A handle to a derived type converts to a handle to its base.
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Handle(const Handle<U>& other) : target_(other.Get()), lifetime_(other.Token()) {
    if (!target_) lifetime_.reset();
  }

  T* Get() const { return lifetime_ && lifetime_->alive ? target_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Handle& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  void Reset() {
    target_ = nullptr;
    lifetime_.reset();
  }
  const LifetimeToken& Token() const { return lifetime_; }

 private:
  T* target_ = nullptr;
  LifetimeToken lifetime_;
};

}  // namespace engine
