// The event hub: each raise operation reaches its own event's listeners, in order.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/object/world.h"
#include "game/core/event_handler.h"

namespace game {
namespace {

// Member pointers let one loop drive every row: event picks the signal to listen to, raise the
// operation that should fire it. The name serves only the failure message.
struct EventCase {
  const char* name;
  engine::Signal<> EventHandler::*event;
  void (EventHandler::*raise)();
};

// A row's position is also its index in the test's call counters. Rows are listed by hand, so an
// event is covered only once it has a row pairing it with its own raise operation.
const EventCase kEvents[] = {
    {"PanelClose", &EventHandler::onPanelClose, &EventHandler::OnPanelCloseEvent},
    {"RefreshInternetConection", &EventHandler::onRefreshInternetConection,
     &EventHandler::OnRefreshInternetConectionEvent},
    {"ShopInizialized", &EventHandler::onShopInizialized, &EventHandler::OnShopInizializedEvent},
    {"Night", &EventHandler::onNight, &EventHandler::OnNightEvent},
    {"Day", &EventHandler::onDay, &EventHandler::OnDayEvent},
    {"TutorialEnd", &EventHandler::onTutorialEnd, &EventHandler::OnTutorialEndEvent},
    {"RandomMoneyReward", &EventHandler::onRandomMoneyReward, &EventHandler::OnRandomMoneyRewardEvent},
    {"GoldenChestReward", &EventHandler::onGoldenChestReward, &EventHandler::OnGoldenChestRewardEvent},
    {"SilverChestReward", &EventHandler::onSilverChestReward, &EventHandler::OnSilverChestRewardEvent},
    {"GoldenChestCompletelyReward", &EventHandler::onGoldenChestCompletelyReward,
     &EventHandler::OnGoldenChestCompletelyRewardEvent},
    {"SilverChestCompletelyReward", &EventHandler::onSilverChestCompletelyReward,
     &EventHandler::OnSilverChestCompletelyRewardEvent},
    {"BoatReward", &EventHandler::onBoatReward, &EventHandler::OnBoatRewardEvent},
    {"SurpriseBox", &EventHandler::onSurpriseBox, &EventHandler::OnSurpriseBoxEvent},
    {"InternetConnection", &EventHandler::onInternetConnection, &EventHandler::OnInternetConnectionEvent},
    {"InternetConnectionFail", &EventHandler::onInternetConnectionFail,
     &EventHandler::OnInternetConnectionFailEvent},
};

TEST(EventHandler, EachRaiseReachesOnlyItsOwnEvent) {
  EventHandler hub;
  std::vector<int> calls(std::size(kEvents), 0);
  // Every event has its listener before the first raise, so a raise that reaches the wrong event
  // is counted too. The index is captured by value because each listener must keep its own.
  for (size_t i = 0; i < std::size(kEvents); ++i) (hub.*kEvents[i].event).Subscribe([&calls, i] { ++calls[i]; });
  for (size_t i = 0; i < std::size(kEvents); ++i) {
    (hub.*kEvents[i].raise)();
    // Counters are not reset between raises. After raising row 2, rows 0 to 2 must read 1 and the
    // rest 0; a stray call shows up as a 2, or as a 1 too early.
    for (size_t j = 0; j < std::size(kEvents); ++j)
      EXPECT_EQ(calls[j], j <= i ? 1 : 0) << "raised " << kEvents[i].name << ", looked at " << kEvents[j].name;
  }
}

TEST(EventHandler, OrderUnsubscribeAndDeadOwners) {
  EventHandler hub;
  hub.OnNightEvent();  // nobody listens: nothing happens
  std::vector<std::string> heard;
  auto owner = std::make_shared<engine::Lifetime>();
  // The returned handle is kept because Unsubscribe needs it later to remove just this listener.
  const auto first = hub.onNight.Subscribe([&] { heard.push_back("lights"); });
  hub.onNight.Subscribe([&] { heard.push_back("people"); });
  hub.onNight.Subscribe(owner, [&] { heard.push_back("owned"); });
  hub.OnNightEvent();
  EXPECT_EQ(heard, (std::vector<std::string>{"lights", "people", "owned"}));

  heard.clear();
  hub.onNight.Unsubscribe(first);  // a listener that was disabled
  // The shared pointer is still held here, so the listener must be skipped because of the flag,
  // not because its owner has expired.
  owner->alive = false;            // a listener destroyed without unsubscribing
  hub.OnNightEvent();
  EXPECT_EQ(heard, (std::vector<std::string>{"people"}));

  // "people" was the one listener still being heard, so the silence after the next raise is due to
  // this call.
  hub.UnsubscribeAll();
  heard.clear();
  hub.OnNightEvent();
  EXPECT_TRUE(heard.empty());
}

TEST(EventHandler, EachWorldHasItsOwnHub) {
  int heardInFirst = 0;
  // Held by pointer so the test can destroy this world before the end, while the counter its
  // listener writes to is still alive.
  auto first = std::make_unique<engine::World>();
  EventHandler::Of(*first).onDay.Subscribe([&] { ++heardInFirst; });
  EXPECT_EQ(&EventHandler::Of(*first), &EventHandler::Of(*first)) << "one hub a world";
  {
    engine::World second;
    int heardInSecond = 0;
    EventHandler::Of(second).onDay.Subscribe([&] { ++heardInSecond; });
    EventHandler::Of(second).OnDayEvent();
    EXPECT_EQ(heardInSecond, 1);
    EXPECT_EQ(heardInFirst, 0) << "a day in one world is no day in the other";
  }
  // The second world is gone by now, and the first hub must still reach its listener.
  EventHandler::Of(*first).OnDayEvent();
  EXPECT_EQ(heardInFirst, 1);
  first.reset();
  engine::World later;  // its hub starts without the old world's listeners
  // The count must stay at 1; a 2 would mean the destroyed world's listener had carried over into
  // the new hub.
  EventHandler::Of(later).OnDayEvent();
  EXPECT_EQ(heardInFirst, 1);
}

}  // namespace
}  // namespace game
