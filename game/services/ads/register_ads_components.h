// register_ads_components.h - the ads room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterAdsComponents(engine::ComponentRegistry& registry);
}
