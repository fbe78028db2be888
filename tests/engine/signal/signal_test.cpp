/*
 * Pins down who runs when a signal is raised: subscribers in order of subscription, minus those
 * whose owner died, even if callbacks change the list meanwhile. Most callbacks append a number to
 * a local vector, so one comparison checks both who ran and in what order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/signal/signal.h"

namespace engine {
namespace {

TEST(Signal, CallsInOrderOnceEachAndDropsDeadOwners) {
  Signal<int> signal;
  std::vector<int> calls;
  auto ownerA = std::make_shared<Lifetime>();
  auto ownerB = std::make_shared<Lifetime>();
  signal.Subscribe(ownerA, [&](int v) { calls.push_back(10 + v); });
  signal.Subscribe(ownerB, [&](int v) { calls.push_back(20 + v); });
  signal.Subscribe([&](int v) { calls.push_back(30 + v); });
  signal.Raise(1);
  EXPECT_EQ(calls, (std::vector<int>{11, 21, 31}));
  // Clearing the flag is enough, although the shared_ptr still exists. Of three subscribers, B and
  // the ownerless one remain.
  ownerA->alive = false;
  calls.clear();
  signal.Raise(2);
  EXPECT_EQ(calls, (std::vector<int>{22, 32}));
  EXPECT_EQ(signal.SubscriberCount(), 2u);
  signal.UnsubscribeOwner(ownerB);
  calls.clear();
  signal.Raise(3);
  EXPECT_EQ(calls, (std::vector<int>{33}));
}

TEST(Signal, SubscribersMayChangeTheListDuringARaise) {
  Signal<> signal;
  std::vector<int> calls;
  SubscriptionId second = 0;
  signal.Subscribe([&] {
    calls.push_back(1);
    signal.Unsubscribe(second);
    // Added during a raise, it waits for the next one: the first raise gives 1, the second adds 1
    // and 3.
    signal.Subscribe([&] { calls.push_back(3); });
  });
  // The first callback captured `second` by reference, so it sees this id, not 0.
  second = signal.Subscribe([&] { calls.push_back(2); });
  signal.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1}));
  signal.Raise();
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 3}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(Signal, ACallbackThatSubscribesManyKeepsRunningSafely) {
  struct State {
    Signal<> signal;
    int calls = 0;
  } state;
  State* shared = &state;
  // One pointer of capture: small enough to live inside the std::function itself, so moving
  // the subscriber list under it would pull the capture from under the running call.
  state.signal.Subscribe([shared] {
    for (int i = 0; i < 100; ++i) shared->signal.Subscribe([] {});
    shared->calls += 7;
  });
  state.signal.Raise();
  EXPECT_EQ(state.calls, 7);
  EXPECT_EQ(state.signal.SubscriberCount(), 101u);
}

}  // namespace
}  // namespace engine
