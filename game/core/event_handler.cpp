// event_handler.cpp - the process-wide event hub.
#include "game/core/event_handler.h"

namespace game {

EventHandler& EventHandler::Instance() {
  static EventHandler hub;
  return hub;
}

void EventHandler::UnsubscribeAll() {
  for (engine::Signal<>* event :
       {&onPanelClose, &onRefreshInternetConection, &onShopInizialized, &onNight, &onDay, &onTutorialEnd,
        &onRandomMoneyReward, &onGoldenChestReward, &onSilverChestReward, &onGoldenChestCompletelyReward,
        &onSilverChestCompletelyReward, &onBoatReward, &onSurpriseBox, &onInternetConnection,
        &onInternetConnectionFail})
    event->UnsubscribeAll();
}

}  // namespace game
