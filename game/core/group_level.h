// group_level.h - one visual stage of a group: the objects that appear at a group level.
//
// In a scene file, inside a GroupHandler:
//   "groupLevels": [ { "neededLevel": 1, "name": "Stage.Camp", "icon": "camp",
//                      "levelObjects": ["camp_fire", "camp_tent"] },
//                    { "neededLevel": 6, "isNewLevel": true, "levelObjects": ["village"] } ]
// The first object of a stage is where the camera looks and where level-up effects appear.
// Stage objects are authored active: loading a group hides the stages it has not reached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/handle.h"
#include "engine/object/scene_object.h"

namespace game {

struct GroupLevel {
  bool isNewLevel = false;    // reaching it hides the earlier stages that are not forAllLevels
  bool forAllLevels = false;  // stays visible when a later isNewLevel stage is reached
  int32_t neededLevel = 0;    // group level at which the stage is reached
  std::string icon;           // shown in the upgrade lists while this is the current stage
  std::string name = "Somthing Update";  // localization key of the stage's name
  std::vector<engine::Handle<engine::SceneObject>> levelObjects;  // the stage; [0] is the anchor

  // Shows or hides every object of the stage (objects already destroyed are passed over).
  void SetVisible(bool visible) const {
    for (const auto& object : levelObjects)
      if (object) object->SetActive(visible);
  }
  // The camera and effect anchor, or null when the stage has no (living) object.
  engine::SceneObject* Anchor() const { return levelObjects.empty() ? nullptr : levelObjects.front().Get(); }
};

}  // namespace game
