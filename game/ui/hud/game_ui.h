// game_ui.h - the location's heads-up display: wallet counters, income, year, day and night
// dial, the upgrade tabs and their rows, the second list, the fast-upgrade panel, tap popups
// and flying coins.
//
//   GameUI* hud = GameUI::Instance();        // the scene's HUD, or null
//   hud->FlyCoin();                          // a coin arcs from the pointer to the counter
//   hud->ChangeCurrentNavigationButton(2);   // the Animals tab
//
// The HUD owns no amounts: the game controller changes the wallet and tells the HUD the old
// value and the change (GameUIOperations); the controller's offer and list operations hand it
// ready row values. Other features call FlyCoin, FlyDiamond, ChangeMultilipeInfo and
// UpdateOfflineReward, and reach the panel stack through PanelsController().
//
// Controls are found by name below the HUD's object when it is created (the names scripts and
// tests press): "coinsCount", "coinsPerSeccound", "coinsPerSeccoundMultiliper",
// "diamondsCount", "ticketsCount", "noAdTicketsCount", "_yearSlider", "_yearCount",
// "_dayTimeSlider", "clikerIcon" (its click is the controller's tap reward) with
// "currentClickerCoins", "_upgradesNavigationButtons/0".."/5", "_indicators/0".."/5",
// "_currentStateNavigationButton", "_scrollRect", the row containers "_openItemsList",
// "_disableItemsList", "_buyedList", "_closeItemsList", the second list
// "SecondUpgrades" with "_secondUpgradesNavigationButtons/0","/1", "_secondUpgradeList",
// "_upgradeBigList", "_indicator", the boost tab's authored rows below "upgradesListBoosts",
// and the fast panel "FastUpgrade" with "_fastUpgradeButton",
// "_iconUpgradable", "_nameUpgradable", "_coinsPerSecondUpgradable", "_priceUpgradable",
// "_currentLevel", "_levelSlider"; "NotSavingNotice", "_freeCameraUI", "FlyingIcons".
// Missing controls are skipped (a test HUD may carry only the part it looks at).
//
// Counters count up: a change animates the label from the old value to the new one over 2 s
// (ease-out-quart) in double precision, so amounts far beyond 2^24 (and up to 1e300) show
// right. A new change restarts from the value the caller passes. Text is built in strings the
// HUD keeps: a frame where no text changes allocates nothing, and neither does a counter step.
//
// Authored fields (component "GameUI"): "_needSorting" (rows move into state containers),
// "_upgradeItemPrefab" (default "ui/UpgradeRow"), "_upgradeBigItemPrefab" ("ui/UpgradeBigRow"),
// "_researchItemPrefab", "_generationItemPrefab" (second-list rows; "ui/UpgradeRow",
// "ui/UpgradeBigRow"), "coinPrefab" ("ui/FlyCoin"), "diamondPrefab" ("ui/FlyDiamond"),
// "popupText" ("ui/TapPopup"), "_clickableItemUIPrefab" ("ui/ClickableMarker"),
// "_uiPanelsController" (the panel stack's object).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/game_ui_operations.h"
#include "game/ui/hud/year_text.h"

namespace engine {
class Animator;
class Button;
class Image;
class Label;
class OpacityGroup;
class ScrollView;
class Slider;
class UiTransform;
}  // namespace engine

namespace game {

class FastUpgradeItem;
class UIPanelsController;
class UpgradeBigItemHandler;
class UpgradeItemHandler;

// A label that counts from one amount to another (double precision, ease-out-quart).
struct CountUp {
  double from = 0.0, to = 0.0;
  float elapsed = 0.0f, duration = 0.0f;
  bool running = false;

  void Start(double start, double target, float seconds);
  // The value after `dt` more seconds; running turns false at the end.
  double Step(float dt);
};

class GameUI : public engine::Component, public GameUIOperations {
 public:
  static constexpr int kTabCount = 6;          // Island, Humans, Animals, Enviroment, Buildings, boosts
  static constexpr float kCountSeconds = 2.0f;  // a counter's count up
  static constexpr float kBadgeEvery = 3.0f;    // badges are looked at this often
  static constexpr float kTabScrollSeconds = 0.2f;
  static constexpr float kFlySeconds = 0.7f;    // a flying coin's arc

  // The scene's HUD (found on first use, found again after a scene change); null when none.
  static GameUI* Instance();

  // ---- authored ----
  bool _needSorting = true;
  std::string _upgradeItemPrefab = "ui/UpgradeRow";
  std::string _upgradeBigItemPrefab = "ui/UpgradeBigRow";
  std::string _researchItemPrefab = "ui/UpgradeRow";
  std::string _generationItemPrefab = "ui/UpgradeBigRow";
  std::string coinPrefab = "ui/FlyCoin";
  std::string diamondPrefab = "ui/FlyDiamond";
  std::string popupText = "ui/TapPopup";
  engine::Handle<engine::SceneObject> _uiPanelsController;

  // ---- GameUIOperations ----
  void UpdateCoins(double current, double added) override;
  void UpdateDiamonds(int32_t current, int32_t added) override;
  void UpdateTickets(int32_t current, int32_t added) override;
  void UpdateNoAdTickets(int32_t current, int32_t added) override;
  void UpdateCoinsPerSeccound(double current, double added) override;
  void UpdateCoinsPerSeccoundMuliliper(std::string_view current, bool enable) override;
  void UpdateYear(float value, float maxValue) override;
  void DoDayTimeSlider(float delay, bool isDay) override;
  void PopupAdd(int32_t score) override;
  void ClickerInfoUpdate(int32_t score) override;
  void ChangeCurrentFastUpdate(const FastUpdateOffer& offer) override;
  void NullFastUpdate() override;
  void CheckFastUpdate(double current, double added) override;
  void ClickFastUpgrade() override;
  void AddUpgradeItem(const UpgradeItemValues& row) override;
  void UpgradeUpgradedbleItem(const UpgradeItemValues& row) override;
  void SetClickableItems(bool active) override;
  // A random-reward target (a chest, the boat): while one is active the free-camera button
  // shows, and in the free-camera mode a marker points at each active one.
  void AddRandomRewardTarget(engine::SceneObject& target);
  void CloseUpgradeList() override;
  void CloseAllPanels() override;
  UpgradeBigItemHandler* InstantateNewUpgradeBigItem() override;

  // ---- effects ----
  void FlyCoin();
  void FlyDiamond();
  void ChangeMultilipeInfo(int32_t count, int32_t multilipe);
  void UpdateOfflineReward(std::string_view time, double rewardCount);

  // ---- rows ----
  // A row of the second list: typeId 0 research, 1 generation; others are ignored.
  void AddUpgradeItem(int32_t typeId, int32_t id, const GroupInfo& info, int32_t stateId, int32_t currentlevel,
                      int32_t maxLevel, int32_t price, std::string_view description);
  // Moves the row into the container of its state (only with sorting on and a state 0..4).
  void ChangeItemState(engine::SceneObject& item, int32_t stateId);

  // ---- tabs ----
  void ChangeCurrentNavigationButton(int32_t id);
  void ChangeCurrentUpdatesList();
  void ChangeCurrentUpdatesList(int32_t id);
  void ChangeSecondCurrentNavigationButton(int32_t id);
  void ChangeCurrentSecondUpdatesList(int32_t id);
  void CloseSecondUpgradeList() {}
  void UpdateIndicators();
  void UpdateSecondIndicators();

  // ---- reads (tests, the bot) ----
  int32_t CurrentTab() const { return _currentUpgradeNavButton; }
  const std::vector<UpgradeItemHandler*>& RowsOf(int32_t tab) const { return _rows[static_cast<size_t>(tab)]; }
  UpgradeItemHandler* Row(int32_t tab, int32_t id) const;
  const std::vector<UpgradeBigItemHandler*>& BigRows() const { return _bigRows; }
  float SavedScroll(int32_t tab) const { return _scrollbarDirections[static_cast<size_t>(tab)]; }
  double FastUpgradePrice() const { return _currentFastUpgradeItemPrice; }
  // The value the coin counter shows now (mid count, or the last target).
  double ShownCoins() const { return _shownCoins; }
  UIPanelsController* PanelsController() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnFrame() override;

 private:
  void FindControls();
  void BuildAgeTexts();
  void WriteCoins(double value);
  void SetCount(engine::Label* label, int32_t value);
  void FlyIcon(const std::string& templateName, engine::SceneObject* target, const char* sound);
  void StepFlights(float dt);
  void PlayAnimator(engine::Animator* animator, std::string_view state, int layer = -1);
  void Sound(std::string_view effect);
  engine::SceneObject* RowParent(int32_t stateId) const;
  void ShowResearchTabWhenUsed();
  void ShowTabRows(int32_t id);
  void WatchRowsForSound();
  void WatchRandomRewardTargets();

  // ---- controls ----
  engine::Handle<engine::Label> coinsCount, coinsPerSeccound, coinsPerSeccoundMultiliper;
  engine::Handle<engine::Animator> coinAnimator, diamondAnimator;
  engine::Handle<engine::Label> diamondsCount, ticketsCount, noAdTicketsCount;
  engine::Handle<engine::Slider> _yearSlider;
  engine::Handle<engine::Label> _yearCount;
  engine::Handle<engine::Image> _dayTimeSlider;
  engine::Handle<engine::SceneObject> _freeCameraUI, coinPrefabParent, clikerIcon, _notSavingNotice;
  engine::Handle<engine::Label> currentClickerCoins;
  std::array<engine::Handle<engine::Button>, kTabCount> _upgradesNavigationButtons;
  std::array<engine::Handle<engine::Animator>, kTabCount> _tabAnimators;
  std::array<engine::Handle<engine::SceneObject>, kTabCount> _indicators;
  engine::Handle<engine::Image> _currentStateNavigationButton;
  engine::Handle<engine::ScrollView> _scrollRect;
  engine::Handle<engine::SceneObject> _buyedList, _openItemsList, _disableItemsList, _closeItemsList;
  engine::Handle<engine::SceneObject> _secondUpgrades, _secondUpgradeList, _upgradeBigList, _indicator;
  std::array<engine::Handle<engine::Button>, 2> _secondUpgradesNavigationButtons;
  std::array<engine::Handle<engine::Animator>, 2> _secondTabAnimators;
  engine::Handle<engine::Image> _secondCurrentStateNavigationButton;
  engine::Handle<engine::Button> _fastUpgradeButton;
  engine::Handle<engine::Animator> _fastUpgradeAnimator, _fastButtonAnimator;
  engine::Handle<engine::Image> _iconUpgradable;
  engine::Handle<engine::Label> _nameUpgradable, _coinsPerSecondUpgradable, _priceUpgradable, _currentLevel;
  engine::Handle<engine::Slider> _levelSlider;
  engine::Handle<FastUpgradeItem> _fastUpgradeItem;
  std::vector<engine::Handle<engine::OpacityGroup>> _uiPanels;  // hidden in the free-camera mode
  std::vector<engine::Handle<engine::SceneObject>> _clickableItems;  // one marker per target, in order
  std::vector<engine::Handle<engine::SceneObject>> _randomRewardTargets;
  std::string _clickableItemUIPrefab = "ui/ClickableMarker";
  bool _clickableItemsShown = false;  // the free-camera mode is on
  bool _controlsFound = false;
  uint64_t _panelCloseSubscription = 0, _internetSubscription = 0;  // while enabled

  // ---- rows ----
  std::array<std::vector<UpgradeItemHandler*>, kTabCount> _rows;  // by tab; rows live with the scene
  std::array<std::vector<engine::Handle<engine::SceneObject>>, kTabCount> _rowObjects;
  std::vector<UpgradeItemHandler*> upgradesListResearch;
  std::vector<engine::Handle<engine::SceneObject>> _researchObjects;
  std::vector<UpgradeBigItemHandler*> _bigRows;  // upgradesListGeneration
  std::vector<engine::Handle<engine::SceneObject>> _bigRowObjects;
  std::vector<int32_t> _newLevelsHeard;  // per row of _allRows: NewLevelCount already sounded
  std::vector<engine::Handle<UpgradeItemHandler>> _allRows;

  // ---- state ----
  int32_t _currentUpdatebleNavigationList = 0;
  double _currentFastUpgradeItemPrice = 0.0;
  int32_t _currentUpgradeNavButton = 0;
  int32_t _secondCurrentUpdatebleNavigationList = 0;
  int32_t _secondCurrentUpgradeNavButton = 0;
  std::array<float, kTabCount> _scrollbarDirections{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  CountUp _coinCount;
  // Icons on their way to a counter, stepped by the frame: a fixed list, so a payout's coin
  // costs no allocation once the pool holds its icons. More at once than it holds: the
  // oldest lands early.
  struct Flight {
    engine::Handle<engine::SceneObject> icon;
    engine::Handle<engine::Animator> bounce;  // the counter's, played on landing
    glm::vec2 start{0.0f}, control{0.0f}, end{0.0f};
    float time = 0.0f;       // seconds flown
    const char* sound = "";  // played on landing
    bool flying = false;
  };
  std::array<Flight, 24> _flights;
  void StepFlight(Flight& flight, float dt);
  double _shownCoins = 0.0;
  int32_t _locationIndex = 1;
  AgeTexts _ages;
  std::string _fastNameKey;       // the offer's name key as shown (a new key is translated)
  int32_t _fastLevelShown = -1;   // the offer's level as shown
  float _saveCheck = 0.0f;        // seconds to the next look at the save store

  // ---- reusable text (capacity reserved at creation) ----
  std::string _coinsString, _incomeString, _yearString, _countString, _currentClickerCoinsString;
  std::string _nameUpgradableString, _currentLevelString, _fastIncomeString, _fastPriceString, _number;
  std::string _diamondsMultilipeString, _diamondsMultiliperString;
  std::string _secText, _lvlText;  // localized "sec" and "Lvl"
};

}  // namespace game
