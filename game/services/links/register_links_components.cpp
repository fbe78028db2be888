// register_links_components.cpp - the links room's component types, by their scene names.
#include "game/services/links/register_links_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/links/open_hyperlinks.h"

namespace game {

void RegisterLinksComponents(engine::ComponentRegistry& registry) {
  registry.Register<OpenHyperlinks>("OpenHyperlinks");
  registry.Register<HyperLinksHandler>("HyperLinksHandler");
}

}  // namespace game
