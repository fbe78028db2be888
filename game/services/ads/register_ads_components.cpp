// register_ads_components.cpp - the ads room's component types, by their scene names.
#include "game/services/ads/register_ads_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/ads/ad_button_handler.h"
#include "game/services/ads/ads_controller.h"
#include "game/services/ads/house_ad_network.h"
#include "game/services/ads/terms_service_dialog.h"
#include "game/services/ads/veltrano_manager.h"

namespace game {

// Ties each ads component class to the string under which a scene names it, so scene data can ask
// for the component without knowing the C++ type; renaming a class must leave its string as it is.
void RegisterAdsComponents(engine::ComponentRegistry& registry) {
  registry.Register<AdsController>("AdsController");
  registry.Register<AdButtonHandler>("AdButtonHandler");
  registry.Register<TermsServiceDialog>("TermsServiceDialog");
  registry.Register<AdTrackingDialog>("AdTrackingDialog");
  registry.Register<HouseAdView>("HouseAdView");
  // A nested class under a flat name: the string has no "::" in it.
  registry.Register<VeltranoManager::Helper>("VeltranoManagerHelper");
}

}  // namespace game
