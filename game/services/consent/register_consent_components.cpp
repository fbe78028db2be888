// register_consent_components.cpp - the consent room's component types, by their scene names.
#include "game/services/consent/register_consent_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/consent/form_field.h"
#include "game/services/consent/gdpr.h"
#include "game/services/consent/geo.h"

namespace game {

void RegisterConsentComponents(engine::ComponentRegistry& registry) {
  registry.Register<GEO>("GEO");
  registry.Register<GDPR>("GDPR");
  registry.Register<GDPRButton>("GDPRButton");
  registry.Register<FormField>("FormField");
}

}  // namespace game
