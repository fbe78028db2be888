// event_handler.cpp - the world's event hub.
#include "game/core/event_handler.h"

#include <memory>

#include "engine/object/world.h"

namespace game {

EventHandler& EventHandler::Of(engine::World& world) {
  // A hub already registered is returned as it is, so subscriptions made through earlier calls
  // stay on it.
  if (EventHandler* hub = world.FindService<EventHandler>()) return *hub;
  return *world.SetService(std::make_unique<EventHandler>());
}

void EventHandler::UnsubscribeAll() {
  // The list is kept by hand: an event added to the class but not here would keep its subscribers.
  for (engine::Signal<>* event :
       {&onPanelClose, &onRefreshInternetConection, &onShopInizialized, &onNight, &onDay, &onTutorialEnd,
        &onRandomMoneyReward, &onGoldenChestReward, &onSilverChestReward, &onGoldenChestCompletelyReward,
        &onSilverChestCompletelyReward, &onBoatReward, &onSurpriseBox, &onInternetConnection,
        &onInternetConnectionFail})
    event->UnsubscribeAll();
}

}  // namespace game
