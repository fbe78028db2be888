// register_notifications_components.h - the reminders room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterNotificationsComponents(engine::ComponentRegistry& registry);

}  // namespace game
