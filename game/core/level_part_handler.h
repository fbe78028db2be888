// level_part_handler.h - a level part: a piece of the island's land, shown once first bought,
// that raises the income a little with each level up to a fixed maximum.
//
//   price   = _baseCost * level^_costMultilipe (or _baseCost at level 0) + the additive
//             term (price_term.h): 240 times the best income rate, taken again at every
//             level-up and when the part opens (3 times at a start without a saved term of
//             this version)
//   income  = _currency * level^_currencyMultilipe (or _currency), added to the coins per
//             second once the part is open; opening also adds _globalCostMultiliper to the
//             game controller's globalCostMultiliper, which makes every line dearer
//
// The part is locked at level 0 while its group (_groupHandler) is locked at level 0.
//
// Saved keys (no location suffix: the prefix is unique across locations):
//   _prefsKey + "level"            integer, default 0; after every level-up, when the
//                                  application loses focus, at quit (committed with the frame)
//   _prefsKey + "priceMultilipe"   double as round-trip text; when the term is taken
// A saved level outside [0, maxLevel] is clamped at load, with a log line naming the key.
//
// Authored fields: "groupSettings", "_prefsKey", "_globalCostMultiliper", "maxLevel",
// "changeCamBounds", "horizontalBounds" and "verticalBounds" ([min, max] each),
// "_targetPositionOffset", "_targetSimplePositionOffset", "levelPart", "levelPartForScale",
// "cameraTargetTransform", "gameController", "_groupHandler", "touchCamera".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/group_settings.h"
#include "game/core/price_term.h"

namespace engine {
class PreferenceStore;
class TouchCamera;
}  // namespace engine

namespace game {

class GameController;
class GroupHandler;

class LevelPartHandler : public engine::Component {
 public:
  // ---- authored ----
  std::shared_ptr<const GroupSettings> groupSettings;
  std::string _prefsKey;               // unique key prefix of this part
  float _globalCostMultiliper = 0.0f;  // share added to the controller's factor once open
  int32_t maxLevel = 0;
  bool changeCamBounds = false;        // opening the part widens the camera's pan area
  glm::vec2 horizontalBounds{0.0f};    // x = minimum, y = maximum of the pan area in x
  glm::vec2 verticalBounds{0.0f};      // x = minimum, y = maximum of the pan area in z
  glm::vec3 _targetPositionOffset{0.0f, 40.0f, -200.0f};        // camera offset with zoom
  glm::vec3 _targetSimplePositionOffset{0.0f, 40.0f, -200.0f};  // camera offset without zoom
  engine::Handle<engine::SceneObject> levelPart;           // the land; hidden at level 0
  engine::Handle<engine::SceneObject> levelPartForScale;   // scaled by the island-scale effects
  engine::Handle<engine::SceneObject> cameraTargetTransform;  // what the camera looks at
  engine::Handle<GameController> gameController;
  engine::Handle<GroupHandler> _groupHandler;              // the group whose locks hold this part
  engine::Handle<engine::TouchCamera> touchCamera;

  // ---- state ----
  int32_t currentLevel = 0;  // 0: not bought
  bool isInizialized = false;  // set once the part has been shown

  double GetCurrentPrice() const;
  // The income rate at the current level.
  float GetCurrentCurrency() const;
  bool CanGetNextLevel() const;
  bool isLevelLocked() const;
  std::string LevelRequirements() const;
  // State code (UpgradeState in price_term.h).
  int32_t GetGroupState() const;
  GroupInfo GetGroupInfo() const;
  double PriceMultilipe() const { return _priceMultilipe.Value(); }

  // The saved term, else 3 times the best income rate.
  void GetPriceMultilipe();
  // 240 times the best income rate; saved at once.
  void UpdatePriceMultilipe();
  // The lock watch (the game controller calls it after level changes): a part seen locked
  // that is open now takes its term.
  void NoteLock();
  // A term above 240 times `bestRate` (a damaged save) is taken again.
  void BoundPriceTerm(double bestRate);

  // The level-up routine; its first step runs now, the land appears 0.75 s later and only
  // then are purchases allowed again (the controller's canUpdate). A step past maxLevel does
  // nothing except allowing purchases again, so a refused level-up never blocks buying.
  void UpdateLevel(bool useCam, bool useZoom, int32_t addedLevel, bool changeCamBoundsQicly);

  // Island-scale effects (bindings only): tween levelPartForScale with the level.
  void CheckIslandScale();
  void UpdateIslandScale();

  void LoadSettings();
  void SaveLevel() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  GameController* Controller() const;
  engine::PreferenceStore& Store() const;
  engine::Routine LevelUpRoutine(bool useCam, bool useZoom, int32_t addedLevel, bool changeCamBoundsQicly);
  engine::Routine IslandScaleRoutine();
  void LoadCurrentLevel();
  void WidenCameraBounds() const;
  std::string LevelKey() const;
  std::string PriceKey() const;

  double _price = 0.0;          // last price without the additive term; not read by the game
  PriceTerm _priceMultilipe;    // additive price term
  float _currency = 0.0f;       // income rate last added to the coins per second
};

}  // namespace game
