// find_below.h - a control below an object by the names scripts use.
//
//   engine::SceneObject* price = FindBelow(row, "_priceUpgradable");        // at any depth
//   engine::SceneObject* tab = FindBelow(hud, "_upgradesNavigationButtons/2");
//
// The first name of the path is looked for at any depth below `root` (breadth first, so the
// shallowest wins), the rest as children below it - the same reading UiSystem::FindUiObject
// gives a path, limited to one object's subtree. Inactive objects are found too.
#pragma once

#include <string_view>

#include "engine/object/handle.h"
#include "engine/object/scene_object.h"

namespace game {

engine::SceneObject* FindBelow(const engine::SceneObject& root, std::string_view path);

template <class T>
engine::Handle<T> ControlBelow(const engine::SceneObject& root, std::string_view path) {
  engine::SceneObject* object = FindBelow(root, path);
  T* control = object ? object->GetComponent<T>() : nullptr;
  return control ? control->template HandleAs<T>() : engine::Handle<T>();
}

}  // namespace game
