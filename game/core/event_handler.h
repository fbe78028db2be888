// event_handler.h - the game's event hub: fifteen named events with no arguments.
//
// A few producers tell any number of listeners that something happened, without knowing them:
//   auto id = EventHandler::Instance().onNight.Subscribe(Lifetime(), [this] { Dim(); });
//   EventHandler::Instance().OnNightEvent();          // every subscriber once, in order
//   EventHandler::Instance().onNight.Unsubscribe(id);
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
//   onNight, onDay                 game controller: the transition has settled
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

namespace game {

class EventHandler {
 public:
  // The process-wide hub every feature uses. (Tests may make hubs of their own.)
  static EventHandler& Instance();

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
