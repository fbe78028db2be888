// signal.h - owner-bound multicast callbacks.
//
//   Signal<> onDay;
//   auto id = onDay.Subscribe(owner->Lifetime(), [this] { ... });
//   onDay.Raise();          // every live subscriber once, in subscription order
//   onDay.Unsubscribe(id);  // or UnsubscribeOwner(token)
//
// A subscriber whose owner has died is dropped on the next raise and never called. A
// subscriber may subscribe or unsubscribe (itself or others) while a raise runs: new
// subscribers are called from the next raise on, removed ones are not called again.
// Raising allocates nothing once the subscriber list has settled.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

#include "engine/core/handle.h"

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  // `owner` may be empty for a subscriber that lives as long as the signal.
  SubscriptionId Subscribe(LifetimeToken owner, Callback callback) {
    const SubscriptionId id = ++lastId_;
    const bool ownerless = owner == nullptr;
    subscribers_.push_back({id, std::move(owner), ownerless, std::move(callback), false});
    return id;
  }
  SubscriptionId Subscribe(Callback callback) { return Subscribe(nullptr, std::move(callback)); }

  void Unsubscribe(SubscriptionId id) {
    for (auto& s : subscribers_)
      if (s.id == id) s.removed = true;
    Compact();
  }

  void UnsubscribeOwner(const LifetimeToken& owner) {
    if (!owner) return;
    for (auto& s : subscribers_)
      if (s.owner == owner) s.removed = true;
    Compact();
  }

  void UnsubscribeAll() {
    for (auto& s : subscribers_) s.removed = true;
    Compact();
  }

  void Raise(Args... args) {
    ++raiseDepth_;
    // Only those present when the raise began are called.
    const size_t count = subscribers_.size();
    for (size_t i = 0; i < count; ++i) {
      // Index access each time: a callback may add subscribers and grow the list.
      if (subscribers_[i].removed) continue;
      if (!subscribers_[i].ownerless && !(subscribers_[i].owner && subscribers_[i].owner->alive)) {
        subscribers_[i].removed = true;
        continue;
      }
      Callback& callback = subscribers_[i].callback;
      if (callback) callback(args...);
    }
    --raiseDepth_;
    Compact();
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (const auto& s : subscribers_)
      if (!s.removed && (s.ownerless || (s.owner && s.owner->alive))) ++n;
    return n;
  }

 private:
  struct Subscriber {
    SubscriptionId id;
    LifetimeToken owner;
    bool ownerless;
    Callback callback;
    bool removed;
  };

  void Compact() {
    if (raiseDepth_ > 0) return;
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.removed; });
  }

  // A deque: a callback that subscribes grows the list while it runs, and growing must not
  // move the running callback (a small lambda lives inside its std::function).
  std::deque<Subscriber> subscribers_;
  SubscriptionId lastId_ = 0;
  int raiseDepth_ = 0;
};

}  // namespace engine
