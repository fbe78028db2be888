// register_review_components.cpp - the review prompt room: the question and the community popup.
#include "game/features/review/register_review_components.h"

#include "engine/scene/component_registry.h"
#include "game/features/review/review_handler.h"

namespace game {

void RegisterReviewComponents(engine::ComponentRegistry& registry) {
  registry.Register<ReviewHandler>("ReviewHandler");
}

}  // namespace game
