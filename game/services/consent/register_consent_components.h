// register_consent_components.h - the consent room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterConsentComponents(engine::ComponentRegistry& registry);

}  // namespace game
