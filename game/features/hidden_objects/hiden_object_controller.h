// hiden_object_controller.h - the season's gifts: placed over time at free spawn points of
// the island, tapped to collect, exchanged for battle pass points.
//
// Kinds (_hidenObjects, the index is the kind): a kind with an _objectPrefab is placed on
// the island every spawnRate seconds while fewer than maxCount are out; kinds 3 and 4 are not
// placed but counted from the boat and the fully opened chests (event hub). Each kind counts
// what was collected; neededCollectedItems of them exchange for rewardCoinsCount points
// (the kind's collect button in the battle pass window), the surplus stays.
//
// Time away: at start the objects due for the time since "lastSession"{L} are placed at
// once, never more than maxCount of a kind, and the notice (popup 22, 12 s) tells how many
// were really placed (a point already taken is no place). A clock far ahead is only clamped:
// the count can't overflow. A spawn point is an object with a HidenObjectSpawnPoint; a
// location without any logs once and places nothing.
//
//   HidenObjectController* gifts = HidenObjectController::Instance();
//   gifts->CollectReward(0);              // exchange kind 0
//   gifts->CollectRewardDeveloper(500);   // points at once (the developer panel)
//
// Saved keys ({k} the kind, {L} the location index, always appended):
//   "event.christmas.tasksinstantiate"{k}{L}  objects of kind k on the map of location L
//   "event.christmas.taskscollected"{k}       collected counter of kind k (every location)
//   "event.christmas.coins"                   battle pass points, after each exchange
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"

namespace engine {
class Label;
class SceneObject;
}  // namespace engine

namespace game {

// An island place where a gift may appear (authored in a location's own scene file).
class HidenObjectSpawnPoint final : public engine::Component {};

struct HidenObjectType {
  float spawnRate = 60.0f;          // seconds between spawns
  int32_t maxCount = 1;             // most of this kind on the map at once
  int32_t currentCount = 0;         // on the map now
  int32_t snowflakesCount = 1;
  int32_t rewardCoinsCount = 50;    // points per exchange
  int32_t neededCollectedItems = 5; // collected objects for one exchange
  std::string _objectPrefab;        // template placed on the island; empty: never placed
  std::string icon = "gift";        // sprite of the kind's tile
  // The kind's tile in the battle pass window: children "Bar/Fill" (image), "Count" and
  // "Reward" (labels), "Collect" (button).
  engine::Handle<engine::SceneObject> row;

  void Load(engine::Fields& fields);
};

class HidenObjectController final : public engine::Component, public HiddenObjects {
 public:
  static constexpr int32_t kBoatKind = 3;
  static constexpr int32_t kChestKind = 4;
  static constexpr float kNoticeTime = 12.0f;
  static constexpr int32_t kNoticeFrom = 5;  // objects placed at once that earn the notice
  static constexpr float kFlyTime = 1.0f;    // seconds a collected object's icon flies
  static constexpr float kIconStagger = 0.15f;  // seconds between an exchange's flying points

  static HidenObjectController* Instance();

  std::vector<HidenObjectType> _hidenObjects;
  int32_t _popupID = 22;
  std::string _markerTemplate = "ui/GiftMarker";
  std::string _flyIconTemplate = "ui/SeasonFlyIcon";
  std::string _flyIconParrent = "FlyingIcons";  // the HUD's layer of flying icons, by name
  std::string _battlePassIcon = "BattlePassButton";  // where they land, by name

  // ---- operations ----
  void CollectHidenObject(int32_t typeID);
  void CollectReward(int32_t typeID);
  void CollectRewardDeveloper(int32_t rewardCount) override;
  void OnBoatReward();
  void OnChestReward();
  // A collected object's icon flies from `from` (screen pixels) to the HUD's pass button.
  void FlyToPass(int32_t typeID, glm::vec2 from);
  // Places one object of the kind when there is room; true when it did.
  bool Spawn(int32_t typeID);

  // ---- reads ----
  int32_t Collected(int32_t typeID) const;
  int32_t OnMap(int32_t typeID) const;
  int32_t PlacedAtStart() const { return _placedAtStart; }
  bool AnyExchangeReady() const;
  int32_t SpawnPointCount() const { return static_cast<int32_t>(_spwanPoints.size()); }
  // Where the screen markers of the placed objects go.
  engine::SceneObject* MarkerParent() const { return _markerParent.Get(); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  engine::Routine SpawnRoutine(int32_t typeID, double delay);
  engine::Routine ExchangeRoutine(int32_t typeID);
  void FlyIcon(engine::SceneObject* parent, std::string_view sprite, glm::vec2 from, glm::vec2 to, float seconds);
  double SecondsAway() const;
  void RefreshRow(int32_t typeID);
  void RefreshCounter();
  void SaveOnMap();
  std::string OnMapKey(int32_t typeID) const;
  static std::string CollectedKey(int32_t typeID);
  bool Valid(int32_t typeID) const { return typeID >= 0 && typeID < static_cast<int32_t>(_hidenObjects.size()); }

  engine::Handle<engine::SceneObject> _indicatorIcon, _markerParent, _noticeButton;
  engine::Handle<engine::Label> _objectsCounter, _popupDescription;
  std::vector<engine::Handle<engine::SceneObject>> _spwanPoints;  // found at start
  std::vector<int32_t> colectedItemsCounters;
  std::vector<uint64_t> _subscriptions;
  int32_t _currentLevelIndex = 1;
  int32_t _placedAtStart = 0;
  bool _started = false;
};

}  // namespace game
