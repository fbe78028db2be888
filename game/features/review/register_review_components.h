// register_review_components.h - the review prompt room's component names.
#pragma once

namespace engine {
class ComponentRegistry;
}

namespace game {

void RegisterReviewComponents(engine::ComponentRegistry& registry);

}  // namespace game
