// register_locations_components.cpp - the locations room: rows, window, loading screen.
#include "game/features/locations/register_locations_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/locations/loading_controller.h"
#include "game/features/locations/location_item.h"
#include "game/features/locations/locations_controller.h"
#include "game/features/locations/localized_texts.h"
#include "game/features/locations/locations_window.h"

namespace game {

// Ties each component class of the locations feature to the string that names it in scene files;
// the string is separate from the class name, so a class can be renamed without touching the
// scenes as long as its string stays.
void RegisterLocationsComponents(engine::ComponentRegistry& registry) {
  registry.Register<LocationsController>("LocationsController");
  registry.Register<LocationItem>("LocationItem");
  registry.Register<LocationsWindow>("LocationsWindow");
  registry.Register<LoadingController>("LoadingController");
  registry.Register<LocalizedTexts>("LocalizedTexts");
}

}  // namespace game
