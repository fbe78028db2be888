// skin_handler.h - an island object with several looks, one shown at a time.
//
//   { "type": "SkinHandler", "_name": "season",
//     "_models": [ { "_models": [] },                                   // variant 0: the plain island
//                  { "_models": ["season_snow_caps"], "_components": ["season_snowman"] } ] }
//
// Variant `currentSkinID` is shown (its objects active, its colliders on), every other one
// hidden. The holder follows SkinEvents::OnSkinChange for its own `_name`; a change with
// save true is stored, a preview (save false) lasts for the run only. An id with no variant
// hides every variant and stores nothing.
//
// Saved keys (shared by every location): _name ".currentskin" (the chosen variant, default
// 0) and _name ".skin." id (1 once the variant was chosen with saving).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class Collider;
class SceneObject;
}  // namespace engine

namespace game {

struct SkinType {
  std::vector<engine::Handle<engine::SceneObject>> _models;  // shown only while this variant is chosen
  std::vector<engine::Handle<engine::SceneObject>> _components;  // objects whose colliders follow the variant

  bool GetAvailble() const { return _isAvailble; }
  void SetAvailble(bool availble) { _isAvailble = availble; }
  void SetModelsEnable(bool enable) const;

  void Load(engine::Fields& fields);

 private:
  bool _isAvailble = false;  // unlocked in this run
};

class SkinHandler final : public engine::Component {
 public:
  std::string _name = "season";
  std::vector<SkinType> _models;
  int32_t currentSkinID = 0;

  void OnSkinChange(const std::string& name, int32_t id, bool save);
  static std::string CurrentSkinKey(std::string_view name);
  static std::string SkinKey(std::string_view name, int32_t id);

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Show(int32_t id) const;
  uint64_t _subscription = 0;
};

}  // namespace game
