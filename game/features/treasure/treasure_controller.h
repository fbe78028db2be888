// treasure_controller.h - a treasure on the island: a silver or golden chest, or the boat.
//
// One controller per kind ("_isBoat" tells the boat's from the chest's). It waits, places a
// treasure at one of its spawn points with a screen button that follows it, and the camera
// flies there. A tap (on the button, or on the treasure itself through the touch camera's
// pick) flies the camera closer, the treasure opens, and popup 10 offers its coins: plainly
// ("Card/MainButton") or multiplied by _adMultilipe after a rewarded video ("Card/VideoButton").
// An unopened treasure goes after 120 s. Each claim raises the treasure's events on the hub.
//
//   SpecialRewardController* chest = ...;
//   chest->OpenRewardedChest();   // the tap
//   chest->CollectReward();       // the popup's plain claim
//   chest->UpdateLevel();         // one upgrade level for diamonds (window 14's row)
//
// The video claim pays only when the video was watched to the end. Closed early, or no video
// to show, the popup stays and the plain claim is still there. Once opened, the treasure no
// longer times out under the player's popup.
//
// Prices: a variant pays its band, priceMin..priceMax times _coinsMultilipe seconds of the
// income rate (defaults: silver 1-1.3, golden 1.3-1.75, others 1-1.3), times the level
// factor (0.75 up to level 1, then level/4 + 0.5: 3 at level 10), times the controller's
// globalCostMultiliper. Before there is any income the rate counts as one tap's coins a second.
//
// Saved keys ({name} the controller's object name, L the decimal location index):
//   {name} "chest" L          upgrade level 0..10
//   {name} "chest_delay" L    the current waiting time in seconds
//   {name} "lastChestTime" L  when that wait began (UTC text); each controller has its own.
//                             Unreadable: logged, and a new wait starts.
// A restart continues the wait: the seconds left are the waiting time minus the time since
// it began (never below 0, never above the waiting time when the clock went back).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/time/routine.h"

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

struct TreasureVariant {
  engine::Handle<engine::SceneObject> mainObject;
  std::string icon;        // sprite name (popup and screen button)
  float priceMin = 1.0f;   // the price band, in units of _coinsMultilipe seconds of income
  float priceMax = 1.3f;
};

class SpecialRewardController : public engine::Component {
 public:
  static constexpr int32_t kMaxLevel = 10;
  static constexpr double kAutoDisable = 120.0;  // seconds an unopened treasure stays
  static constexpr double kOpenTime = 2.0;       // seconds the opening (and the hiding) takes
  static constexpr int kUpgradeWindow = 14;
  static constexpr float kBadgeEvery = 1.0f;     // seconds between looks at the HUD badge
  static constexpr std::string_view LevelKey = "chest";
  static constexpr std::string_view DelayKey = "chest_delay";
  static constexpr std::string_view LastTimeKey = "lastChestTime";

  // ---- authored ----
  bool _isBoat = false;
  bool _enableByAd = false;
  bool _autoDisable = true;
  bool _randomDelay = false;
  int32_t _delay = 1, _maxDelay = 1;
  float _coinsMultilipe = 10.0f;
  int32_t _panelID = 10;
  int32_t _adMultilipe = 3;
  bool _useZoom = true;
  glm::vec3 _targetPositionOffset{0.0f, 25.0f, -75.0f};        // camera offset of the zoomed flight (opening)
  glm::vec3 _targetSimplePositionOffset{0.0f, 34.0f, -46.0f};  // and of the plain one (placed)
  std::string collectRewardPrefab = "ui/TreasureButton";
  std::vector<TreasureVariant> _treasureVariants;

  // ---- operations ----
  void OpenRewardedChest();
  void CollectReward();
  void MultilipeRewardByAd(int32_t multilip);
  void CancelReward();
  void UpdateLevel();
  int32_t GetPrice() const { return _level * 5 + 5; }
  // The level factor on every payout.
  static double LevelFactor(int32_t level);

  // ---- state (tests, the HUD, the bot) ----
  int32_t Level() const { return _level; }
  bool IsChestOut() const { return _isChest; }
  bool IsPopupOpen() const { return _popupOpen; }
  int32_t CurrentType() const { return _currentType; }
  double CurrentPrice() const { return _currentPrice; }
  int32_t CurrentDelay() const { return _currentDelay; }
  // Seconds the running wait has left (-1 when no wait runs).
  double WaitLeft() const;
  engine::SceneObject* TreasureObject() const { return _treasureHandler.Get(); }
  std::string Key(std::string_view base) const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnLateFrame() override;
  void OnFocus(bool focused) override;

 private:
  engine::Routine CheckRoutine(double seconds);
  engine::Routine OpenRoutine();
  engine::Routine CancelRoutine(double seconds);
  void StartCheck(double seconds);
  int32_t NewWaitingTime();
  double RemainingWaitingTime();
  void PlaceTreasure();
  void HideTreasure();
  void FinishTreasure();
  void Pay(double coins, bool completely);
  void ShowScreenButton();
  void DropScreenButton();
  void RefreshUpgradeRow(bool force);
  void RefreshBadge();
  bool CanUpgrade() const;
  void Subscribe(const engine::Handle<engine::SceneObject>& object, void (SpecialRewardController::*action)());
  void ClaimByAd() { MultilipeRewardByAd(_adMultilipe); }
  int32_t LocationIndex() const;

  // ---- authored references ----
  engine::Handle<engine::SceneObject> _treasureHandler;  // parent of the variants, shown while out
  engine::Handle<engine::SceneObject> uiPoint;           // what the screen button follows
  engine::Handle<engine::SceneObject> _buttonParent;     // where the screen button goes
  std::vector<engine::Handle<engine::SceneObject>> _spawnPoint;
  engine::Handle<engine::Image> _iconChest;
  engine::Handle<engine::Label> _currentChestTitle, _currentChestReward;
  engine::Handle<engine::SceneObject> _claimButton, _videoButton;
  engine::Handle<engine::Label> _upgradeTitle, _upgradeDescription, _upgradeLevel, _upgradePrice;
  engine::Handle<engine::SceneObject> _upgradeButton;
  engine::Handle<engine::SceneObject> _upgradeBadge;     // the HUD button's dot: an upgrade is affordable

  // ---- run time ----
  engine::Handle<engine::SceneObject> _collectRewardCache;  // the live screen button
  engine::RoutineHandle _checkRoutine, _cancelRoutine;
  double _checkWakeTime = -1.0;
  bool _isRewardCollect = true;
  bool _isRewardCollecting = false;
  bool _isChest = false;
  bool _popupOpen = false;
  bool _adPending = false;
  double _currentPrice = 0.0;
  int32_t _currentType = 0;
  int32_t _level = 0;
  int32_t _currentDelay = 0;
  int32_t _shownLevel = -1;  // the upgrade row's last values, so an unchanged frame does nothing
  int _shownAffordable = -1;
  float _badgeCheck = 0.0f;  // seconds until the badge is looked at again
  std::vector<SpecialRewardController*> _peers;  // RefreshBadge's list, kept for its buffer
};

}  // namespace game
