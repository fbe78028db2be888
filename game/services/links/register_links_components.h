// register_links_components.h - the links room's component types.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {
void RegisterLinksComponents(engine::ComponentRegistry& registry);
}
