// game_controller.h - the hub of one location scene.
//
// One per location scene, reached through GameController::Instance() (found in the loaded
// scene on first use, found again after a scene change). It owns the scene's lists of level
// parts and group lines, pays the income once a second, keeps the coins per second and the
// best observed income rate, and carries the wallet operations every feature earns and spends
// through (they update the HUD first, then the wallet; spending more than is held is refused
// silently). It also runs the timed-interstitial timer and schedules the level-skip offer.
// Day and night and the camera modes are the world room's (game/world/).
//
// The upgrade side (game_controller_upgrades.cpp): the fast-upgrade offer, the rows of the
// five upgrade tabs, every coin purchase of a level, and the game progress.
//
//   GameController* game = GameController::Instance();
//   if (game->CanUseCoins(price)) game->UpdateCoins(-price, true);
//   game->CheckAvailbleFastUpdate();
//   const FastUpdateOffer& offer = game->CurrentFastOffer();
//   if (offer.available && offer.price <= game->playerCoins()) game->UpdateItem(static_cast<int>(offer.info.levelItemType));
//
// Features outside the core (HUD, ads, tutorial, rewarded tasks, review prompt, developer
// panel, haptics, production bars) are reached through references that may be empty; an empty
// one is skipped and the location plays without it. The HUD is found through GameUIOperations
// (game_ui_operations.h), the others through feature_operations.h.
//
// The income rate the price terms follow is a trailing average of the production income
// (TrailingIncome below), kept across restarts, so prices don't depend on when the app last
// started. The best rate is the highest that average has been in this location.
//
// Saved keys (+ location suffix; doubles as round-trip text):
//   "player_production_cache"   the best income rate, when it rises (at most once a second)
//   "player_income_average"     the trailing average, once a second
//   "player_income_seconds"     the seconds of play it has seen, once a second
//   "CurrentLevel"              integer: this location's index, when the scene starts, so the
//                               next start-up returns here
// Loaded values that can't be right (not finite, negative, or above anything this location's
// levels can earn) are reset or bounded with a log line naming the key, and the price terms
// taken from them are taken again.
//
// Authored fields: "currentLevelIndex" (the location index of this scene, default 1),
// "LevelParts", "islandPartHandlers", "enviromentHandlers", "animalHandlers",
// "humansHandlers", "buildingsHandlers", "generationsHandlers" (lists of object ids),
// "gameUI" (the HUD object), "touchCamera", "_tapReward" (coins a tap while the location has
// no booster handler), "_adWaitTime" (default 150).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/game_ui_operations.h"
#include "game/core/group_settings.h"

namespace engine {
class PreferenceStore;
class TouchCamera;
}  // namespace engine

namespace game {

class GroupController;
class GroupHandler;
class LevelPartHandler;
class PlayerData;

// The income rate the price terms follow: an exponential average of the production income
// with a fixed time constant (kWindow), fed once a second. A restart continues it from the
// saved average and span, so it reads the same however long ago the app started. Until it
// has seen kShortestSpan seconds it reads as the average over that span (a first tap is not
// a rate of 60 coins a second).
struct TrailingIncome {
  static constexpr double kWindow = 600.0;       // seconds: the average's time constant
  static constexpr double kShortestSpan = 60.0;  // seconds the rate is never averaged over less than

  double average = 0.0;  // coins a second, weighted toward the last kWindow seconds
  double seconds = 0.0;  // seconds of play the average has seen

  // Adds `coins` earned over the last `dt` seconds (dt > 0).
  void Add(double coins, double dt);
  // The rate: the average, scaled up for a span shorter than a few windows.
  double Rate() const;
};

// The timed-interstitial wait: restarts after every ad of any feature and after a showing
// that was due but skipped.
struct InterstitialTimer {
  float _adTimer = 0.0f;       // game time the current wait began; 0: not started
  float _adWaitTime = 150.0f;  // seconds between timed interstitials

  // One frame at game time `time`. True when an interstitial should be shown now; then, and
  // whenever a due showing is skipped (canShow false), the wait starts again.
  bool Step(float time, bool isAdWatching, bool isInterstitialLoaded, bool canShow);
};

class GameController : public engine::Component {
 public:
  static constexpr double kSkipLevelWaitMin = 20.0;  // first and repeated level-skip waits
  static constexpr double kSkipLevelWaitMax = 50.0;
  static constexpr float kSkipLevelOffer = 15.0f;    // seconds a production bar offers the skip
  static constexpr std::string_view ProductionCacheKey = "player_production_cache";  // + suffix
  static constexpr std::string_view IncomeAverageKey = "player_income_average";       // + suffix
  static constexpr std::string_view IncomeSecondsKey = "player_income_seconds";       // + suffix
  // The income ceiling (see IncomeCeiling): taps a second of a fast thumb, and the headroom.
  static constexpr double kTapsPerSecond = 10.0;
  static constexpr double kCeilingHeadroom = 10.0;
  static constexpr std::string_view CurrentLevelKey = "CurrentLevel";

  GameController();
  ~GameController() override;

  // The controller of the loaded location; null when the loaded scene has none.
  static GameController* Instance();

  // ---- authored ----
  int32_t currentLevelIndex = 1;  // the location index of this scene (stone age 1, ...)
  std::vector<engine::Handle<LevelPartHandler>> LevelParts;
  std::vector<engine::Handle<GroupController>> islandPartHandlers;
  std::vector<engine::Handle<GroupController>> enviromentHandlers;
  std::vector<engine::Handle<GroupController>> animalHandlers;
  std::vector<engine::Handle<GroupController>> humansHandlers;
  std::vector<engine::Handle<GroupController>> buildingsHandlers;
  std::vector<engine::Handle<GroupHandler>> generationsHandlers;  // every group of the location
  engine::Handle<engine::TouchCamera> touchCamera;

  // ---- state other parts read and set ----
  float globalCostMultiliper = 1.0f;   // factor on every line's price exponent
  bool canUpdate = true;               // purchases allowed (false while a level part levels up)
  bool doubleMoney = false;            // the double-income booster runs
  bool isAdWatching = false;           // some feature shows an ad right now
  float progressInfo = 0.0f;           // game progress in [0, 1]
  int32_t currentTerraLevel = 0;       // level parts that could not level any further

  // ---- wallet ----
  double playerCoins() const;
  double playerCoinsPerSeccond() const { return _playerCoinsPerSeccond; }
  // count < 0 and more than is held: nothing happens. Otherwise the HUD, then the wallet;
  // positive amounts with updatePlayerProduction count as production (the income rate).
  void UpdateCoins(double count, bool updatePlayerProduction);
  bool CanUseCoins(double count) const;
  // Spending more diamonds than are held is refused like tickets (the wallet refuses it too,
  // so the HUD must not be told of a change that never happens).
  void UpdateDiamonds(int32_t count);
  bool CanUseDiamonds(int32_t count) const;
  void UpdateTickets(int32_t count);
  bool CanUseTickets(int32_t count) const;
  void UpdateNoAdTickets(int32_t count);
  bool CanUseNoAdTickets(int32_t count) const;
  // Adds to the coins per second (and shows the new rate, doubled while double money runs).
  void UpdateCoinsPerSeccond(double count);
  // The trailing income rate (absolute false), or the best it has been in this location
  // (absolute true). Reads only: the rate moves and is saved once a second in the frame.
  double GetProductionCoinsPerSecond(bool absolute) const;
  // The most this location's levels can earn a second, many times over: doubled income, the
  // hand-collected groups' payouts and a fast thumb on the coin button, times
  // kCeilingHeadroom. A loaded income rate above it is damage, not play.
  double IncomeCeiling() const;

  // ---- taps, ads ----
  void RewardedClick();
  // The coins a tap pays: the tap booster's level when the location has boosters.
  int32_t TapReward() const;
  void StartShowSkipLevel(float wait);
  void ShowSimpleAd();
  void OnAdSuccesed(bool useEvent);
  void OnAdCancel();

  // ---- upgrades (game_controller_upgrades.cpp) ----
  // Chooses the fast-upgrade offer and shows it on the HUD.
  void CheckAvailbleFastUpdate();
  // What the last check offered (also what the HUD was shown).
  const FastUpdateOffer& CurrentFastOffer() const { return _shownOffer; }
  // The throttle for offering lines at or past their maximum (may be negative).
  int32_t RandomUpgradesCount() const { return _randomUpgradesCount; }
  // The fast-upgrade button: buy the offered upgrade of kind id (0 a level part, 1..4 lines).
  void UpdateItem(int32_t id);
  // An upgrade row's buy button.
  void UpdateItem(int32_t typeID, LevelPartHandler* levelPartHandler, GroupController* groupController, bool useCam);
  void UpdateTerra(LevelPartHandler* levelPart, bool useCam, bool zoom);
  void UpdateLevelParts(GroupController* group, bool useCam, bool zoom);
  void UpdateHumans(GroupController* group, bool useCam, bool zoom);
  void UpdateAnimals(GroupController* group, bool useCam, bool zoom);
  void UpdateEnviroment(GroupController* group, bool useCam, bool zoom);
  void UpdateBuilding(GroupController* group, bool useCam, bool zoom);
  // The rows of a tab (0..4) with the values the HUD's rows show; empty for other kinds.
  std::vector<UpgradeItemValues> UpgradeListValues(LevelItemType kind);
  // Hands the rows to the HUD: new rows, or a refresh of the rows it has.
  void GenerateUpdateList(int32_t levelItemType);
  void UpdateUpdatesList(int32_t levelItemType);
  // Recomputes progressInfo from every level part and every listed line.
  void UpdateGameProgress();
  // The summed clamped levels and summed maxima behind progressInfo.
  void ProgressSums(int64_t& sum, int64_t& total) const;
  // Levels bought with coins (parts and lines) since the scene started.
  int32_t PurchaseCount() const { return _purchaseCount; }

  // ---- shared with the level parts, lines and groups ----
  // Gives every level part and line that has just opened its price term (after any level
  // change; UpdateGameProgress calls it).
  void NoteOpenedUpgrades();
  PlayerData* Wallet() const { return _playerData.Get(); }
  GameUIOperations* UI() const { return _gameUI.Get(); }
  // The lists of lines by kind (Island .. Buildings); null for None.
  std::vector<engine::Handle<GroupController>>* LinesOf(LevelItemType kind);
  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Routine LoadRoutine();
  engine::Routine ShowSkipLevelRoutine(float wait);
  // Reads the best rate and the trailing average on first use (level parts ask before this
  // controller is created). Reading only: what is reset here is written by BoundLoadedIncome.
  void LoadProductionCache() const;
  // At the end of the first frame, when every level has loaded: the loaded rates and the
  // price terms taken from them are bounded by IncomeCeiling, and what was reset is saved.
  void BoundLoadedIncome();
  // Once a second: the production income since the last sample goes into the average, and
  // the average, its span and a risen best rate are saved.
  void SampleIncome(double time);
  // The wallet's guarded counts (diamonds, tickets, no-ad tickets) share one road: the HUD
  // first, then the wallet; a spend not covered changes nothing.
  struct WalletCount {
    int32_t (PlayerData::*held)() const;
    void (PlayerData::*update)(int32_t);
    void (GameUIOperations::*show)(int32_t, int32_t);
  };
  static const WalletCount kDiamonds, kTickets, kNoAdTickets;
  void UpdateCount(const WalletCount& kind, int32_t count);
  bool CanUseCount(const WalletCount& kind, int32_t count) const;
  void RefreshInterstitialLoaded();
  // A due timed interstitial may show: the review prompt was answered and the first tutorial
  // is over (each only when that feature is in the world).
  bool CanShowTimedAd();
  bool DeveloperPanelOn();
  void CheckInternet(double time);
  // One walk of the offer choice; true when a line or a part is offered afterwards.
  bool ChooseFastOffer(bool& partChosen);
  void ShowFastOffer(bool partChosen);
  // Buys one level of a line of the given list (the shared road of the five Update* calls).
  void BuyLineLevel(GroupController* group, std::vector<engine::Handle<GroupController>>& list, bool useCam,
                    bool zoom);
  UpgradeItemValues PartRow(LevelPartHandler& part, int32_t id);
  UpgradeItemValues LineRow(GroupController& line, int32_t id);

  // ---- links (cached at creation; may be empty) ----
  engine::Handle<engine::SceneObject> _gameUIObject;  // authored "gameUI"
  engine::Handle<GameUIOperations> _gameUI;
  engine::Handle<PlayerData> _playerData;

  // ---- income ----
  double _playerCoinsPerSeccond = 0.0;
  double _playerCoinsProduction = 0.0;  // production coins since the last income sample
  // Read lazily by the getter (see LoadProductionCache), hence mutable.
  mutable double _playerCoinsProductionCache = 0.0;  // best income rate seen in this location
  mutable TrailingIncome _income;                    // the trailing income average
  mutable bool _productionCacheLoaded = false;
  double _lastIncomeSample = -1.0;  // game time of the last income sample; < 0: none yet
  double _t = 0.0;                           // game time the next income tick is due
  int32_t _tapReward = 1;

  // ---- ads, network ----
  InterstitialTimer _interstitial;
  bool _isInterstitialLoaded = false;
  bool _isInternetEnable = false;
  double _nextInternetCheck = 0.0;  // reachability is read once a second, not every frame

  engine::RoutineHandle _startShowSkipLevelCoroutine;

  // ---- offers ----
  engine::Handle<GroupController> _currentGroup;     // the line offered; kept until bought
  engine::Handle<LevelPartHandler> _currentLevelPart;  // the part offered; kept until bought
  int32_t _randomUpgradesCount = 0;  // throttle for offering lines at or past their maximum
  FastUpdateOffer _shownOffer;
  int32_t _purchaseCount = 0;        // levels bought with coins in this scene
};

}  // namespace game
