// localized_texts.h - the fixed texts of one window (titles, button captions, names): each
// label of the list shows its key's text in the current language, again after every change.
//
//   { "type": "LocalizedTexts", "texts": [ { "label": "title", "key": "Locations.Title" } ] }
//
// Texts that change with the game (requirements, percentages, the version) are set by their
// own components; these are the ones that only change with the language.
#pragma once

#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class LocalizedTexts : public engine::Component {
 public:
  struct Entry {
    engine::Handle<engine::SceneObject> label;  // an object with a Label (or one below it)
    std::string key;
  };
  std::vector<Entry> texts;

  void Localize();
  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
};

}  // namespace game
