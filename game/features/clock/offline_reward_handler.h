// offline_reward_handler.h - coins for the time the player was away.
//
// When the player leaves (focus lost, the component disabled, the app quitting) the clock's
// time is saved under "lastSession" + the location's decimal index ("lastSession1"), in the
// clock's invariant UTC form. One second after the player is back (enabled, focus regained,
// and no video on screen) the time away is paid, capped by the offline boosters:
//
//   hours limit H = OfflineTimeLevel() + 1
//   paid minutes  = H x 60 when away >= H hours, else away's whole minutes
//   rate          = best income a second x (OfflineProductionLevel() + 1) x 10 %
//   payout        = rate x paid minutes x 10     (a paid minute is worth 10 s at that rate)
//
// A payout of at least one minute shows popup 5 of the panel stack: take it as it is
// ("collectButton"), times `videoMultilip` for a rewarded video or a no-ad ticket
// ("videoButton"), or times `diamondsMultilip` for 3 x that many diamonds ("diamondsButton").
//
// What keeps the payout honest:
// - It counts as taken only once coins are paid. A video closed early or one that can't be
//   shown leaves the popup and its plain collect as they were.
// - A saved time that can't be read pays nothing (logged): the absence is unknown.
// - A saved time later than now (the device clock went back) pays nothing.
// - Once paid, the leave time is moved to the moment of paying, so a crash before the next
//   leave can't pay the same absence again.
// - A leave time is never moved back: after playing on a device clock set back, the later
//   leave time stands, so putting the clock right again pays no made-up absence.
// - Absences beyond the cap pay the cap, however far the device clock ran ahead.
// - While a payout waits, losing focus keeps the first leave time, so the absence goes on
//   counting from it until the payout is taken.
//
// Authored fields: "_maxOfflineAtomsText", "_maxOfflineTimeText" (labels of the popup),
// "_panelsController" (the panel stack; found when not authored), "collectButton",
// "videoButton", "diamondsButton", "videoLabel", "diamondsLabel" (objects), "videoMultilip"
// (2), "diamondsMultilip" (5), "popupIndex" (5).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/object/component.h"
#include "engine/object/handle.h"

namespace engine {
class SceneObject;
}

namespace game {

class GameController;
class UIPanelsController;

// What one absence pays; Compute is the rule above, with nothing else in it.
struct OfflinePayout {
  int32_t hoursLimit = 1;   // H
  int64_t paidMinutes = 0;
  double rate = 0.0;        // coins a second for the time away
  double coins = 0.0;
  // Worth a popup: at least one paid minute and some coins.
  bool Shows() const { return paidMinutes * 10 >= 2 && coins > 0.0; }

  static OfflinePayout Compute(double awaySeconds, int32_t offlineTimeLevel, int32_t offlineProductionLevel,
                               double bestCoinsPerSecond);
};

class OfflineRewardHandler : public engine::Component {
 public:
  static constexpr std::string_view LastSessionKey = "lastSession";
  static constexpr double kCheckDelay = 1.0;  // seconds after a return before the payout shows

  double offlineRewardCount = 0.0;    // the payout of the current absence
  double offlineRewardMultilip = 0.0; // the rate it was paid at
  int32_t videoMultilip = 2;
  int32_t diamondsMultilip = 5;
  int32_t popupIndex = 5;
  engine::Handle<engine::SceneObject> _maxOfflineAtomsText;
  engine::Handle<engine::SceneObject> _maxOfflineTimeText;
  engine::Handle<UIPanelsController> _panelsController;
  engine::Handle<engine::SceneObject> collectButton;
  engine::Handle<engine::SceneObject> videoButton;
  engine::Handle<engine::SceneObject> diamondsButton;
  engine::Handle<engine::SceneObject> videoLabel;
  engine::Handle<engine::SceneObject> diamondsLabel;

  // Works out the absence since the saved leave time and shows its payout.
  void CheckOffline();
  // Saves the leave time; immediatelySave false keeps an earlier one (see the manual).
  void SaveCurrentSesseionTime(bool immediatelySave);
  void CollectReward();
  void MultilipeRewardByAd(int32_t multilip);
  void MultilipeRewardByDiamonds(int32_t multilip);

  // The payout is taken, or there is none.
  bool IsRewardCollect() const { return _isRewardCollect; }
  // The key of this location's leave time.
  std::string SessionKey() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  GameController* Controller();
  UIPanelsController* Panels();
  void ScheduleCheck();
  // Pays `coins` outside the produced income, marks the payout taken and closes the popup.
  void Pay(double coins);
  void ShowPopup(double awaySeconds, const OfflinePayout& payout);
  void RefreshButtons();
  // Saves `now` as the leave time unless a later one is saved.
  void WriteLeaveTime(std::chrono::system_clock::time_point now);

  int32_t _currentLevelIndex = 1;
  bool _isRewardCollect = true;
  bool _isCurentTimeSaved = false;
  // The world clock's real seconds when the leave time was taken in this run (< 0: it was
  // not). A window that loses focus keeps running and paying its income, so the seconds it
  // ran meanwhile are no absence; a phone or a hidden browser tab stops its frames instead.
  double _leaveRealTime = -1.0;
  bool _isVideoShowing = false;  // a video for the payout is on screen: no second one
};

}  // namespace game
