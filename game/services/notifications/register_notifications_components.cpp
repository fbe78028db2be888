// register_notifications_components.cpp - the reminders room's component types, by their scene names.
#include "game/services/notifications/register_notifications_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/notifications/notifications_controller.h"

namespace game {

void RegisterNotificationsComponents(engine::ComponentRegistry& registry) {
  registry.Register<NotificationsController>("NotificationsController");
}

}  // namespace game
