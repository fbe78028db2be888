// register_service_components.cpp - the outside services' components, under the names scene
// files give them.
#include "game/services/register_service_components.h"

#include "engine/scene/component_registry.h"
#include "game/services/ads/register_ads_components.h"
#include "game/services/analytics/register_analytics_components.h"
#include "game/services/consent/register_consent_components.h"
#include "game/services/developer/register_developer_components.h"
#include "game/services/haptics/register_haptics_components.h"
#include "game/services/links/register_links_components.h"
#include "game/services/localization/localization_handler.h"
#include "game/services/localization/localized_rich_text.h"
#include "game/services/notifications/register_notifications_components.h"
#include "game/services/promotion/register_promotion_components.h"

namespace game {

// Fills the given registry with the components that scenes may name. The two localization types
// are registered directly; the rest come from one call for each feature folder, all handed the
// same registry. Nothing is kept here, so the registry has to be filled before a scene using these
// names is loaded.
void RegisterServiceComponents(engine::ComponentRegistry& registry) {
  // The text is the name scenes use and the template argument is the C++ type, so the two can be
  // renamed apart.
  registry.Register<LocalizationHandler>("LocalizationHandler");
  registry.Register<LocalizedRichText>("LocalizedRichText");
  RegisterAdsComponents(registry);
  RegisterHapticsComponents(registry);
  RegisterLinksComponents(registry);
  RegisterPromotionComponents(registry);
  RegisterAnalyticsComponents(registry);
  RegisterNotificationsComponents(registry);
  RegisterConsentComponents(registry);
  RegisterDeveloperComponents(registry);
}

}  // namespace game
