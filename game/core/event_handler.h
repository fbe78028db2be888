// event_handler.h - the game's event hub: fifteen named events with no arguments.
//
// A few producers tell any number of listeners that something happened, without knowing them:
//   EventHandler& events = EventHandler::Of(GetWorld());
//   auto id = events.onNight.Subscribe(Lifetime(), [this] { Dim(); });
//   events.OnNightEvent();                            // every subscriber once, in order
//   events.onNight.Unsubscribe(id);
//
// The hub is a service of the world, made on first use: two worlds (two tests, or a test
// beside the game) never hear each other's events, and a world's subscriptions end with it.
//
// Scene components subscribe when enabled and unsubscribe when disabled, with the handle
// they got; passing the component's Lifetime() as owner also drops the subscription if a
// component is destroyed without unsubscribing. Raising an event nobody listens to does
// nothing. All use is on the main thread.
//
// Who raises what:
//   onPanelClose                   panel stack: close-all ran while a panel was open
//   onRefreshInternetConection     panel stack: retry pressed on the no-internet notice
//   onShopInizialized              the store service: the shop is ready
//   onNight, onDay                 day and night (game/world): the transition has settled
//   onTutorialEnd                  tutorial: it ended (last step, or ended directly)
//   onRandomMoneyReward            random reward: a floating coin reward was picked up
//   onGoldenChestReward, onSilverChestReward      treasure: the chest reward was taken
//   onGoldenChestCompletelyReward, onSilverChestCompletelyReward
//                                  treasure: taken in full (after an ad), always right after
//                                  the matching plain chest event
//   onBoatReward                   treasure: the boat reward was taken
//   onSurpriseBox                  random rewards: a reward bought with an ad was granted
//   onInternetConnection, onInternetConnectionFail   game controller: reachability changed
#pragma once

#include "engine/signal/signal.h"

namespace engine {
class World;
}

namespace game {

class EventHandler {
 public:
  // The world's hub, made the first time it is asked for. (Tests may make hubs of their own.)
  static EventHandler& Of(engine::World& world);

  EventHandler() = default;
  EventHandler(const EventHandler&) = delete;
  EventHandler& operator=(const EventHandler&) = delete;

  // ---- events, in their fixed order ----
  engine::Signal<> onPanelClose;
  engine::Signal<> onRefreshInternetConection;
  engine::Signal<> onShopInizialized;
  engine::Signal<> onNight;
  engine::Signal<> onDay;
  engine::Signal<> onTutorialEnd;
  engine::Signal<> onRandomMoneyReward;
  engine::Signal<> onGoldenChestReward;
  engine::Signal<> onSilverChestReward;
  engine::Signal<> onGoldenChestCompletelyReward;
  engine::Signal<> onSilverChestCompletelyReward;
  engine::Signal<> onBoatReward;
  engine::Signal<> onSurpriseBox;
  engine::Signal<> onInternetConnection;
  engine::Signal<> onInternetConnectionFail;

  // ---- raising ----
  void OnPanelCloseEvent() { onPanelClose.Raise(); }
  void OnRefreshInternetConectionEvent() { onRefreshInternetConection.Raise(); }
  void OnShopInizializedEvent() { onShopInizialized.Raise(); }
  void OnNightEvent() { onNight.Raise(); }
  void OnDayEvent() { onDay.Raise(); }
  void OnTutorialEndEvent() { onTutorialEnd.Raise(); }
  void OnRandomMoneyRewardEvent() { onRandomMoneyReward.Raise(); }
  void OnGoldenChestRewardEvent() { onGoldenChestReward.Raise(); }
  void OnSilverChestRewardEvent() { onSilverChestReward.Raise(); }
  void OnGoldenChestCompletelyRewardEvent() { onGoldenChestCompletelyReward.Raise(); }
  void OnSilverChestCompletelyRewardEvent() { onSilverChestCompletelyReward.Raise(); }
  void OnBoatRewardEvent() { onBoatReward.Raise(); }
  void OnSurpriseBoxEvent() { onSurpriseBox.Raise(); }
  void OnInternetConnectionEvent() { onInternetConnection.Raise(); }
  void OnInternetConnectionFailEvent() { onInternetConnectionFail.Raise(); }

  // Drops every subscriber of every event (a test's clean slate, or a full restart).
  void UnsubscribeAll();
};

}  // namespace game
