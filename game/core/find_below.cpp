// find_below.cpp - a control below an object by name.
#include "game/core/find_below.h"

#include <vector>

namespace game {

engine::SceneObject* FindBelow(const engine::SceneObject& root, std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  // Breadth first, so the shallowest match wins; controls are looked up once, when made.
  std::vector<const engine::SceneObject*> queue(root.Children().begin(), root.Children().end());
  for (size_t i = 0; i < queue.size(); ++i) {
    const engine::SceneObject* object = queue[i];
    if (object->IsDestroyed()) continue;
    if (object->Name() == first) {
      if (slash == std::string_view::npos) return const_cast<engine::SceneObject*>(object);
      if (engine::SceneObject* below = object->Find(path.substr(slash + 1))) return below;
    }
    queue.insert(queue.end(), object->Children().begin(), object->Children().end());
  }
  return nullptr;
}

}  // namespace game
