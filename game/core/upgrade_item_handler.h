// upgrade_item_handler.h - one row of the upgrade lists: a level part or a group line.
//
//   row->SetCurrentInfoUpdate(info, stateId, level, nextLevel, income, price, lockText, 0.0f);
//   row->UpdateCurrentInfoUpdate(stateId, level, nextLevel, income, price, lockText, seconds);
//   if (row->CanBuy()) badge->SetActive(true);
//
// The HUD makes rows from a template and hands them their values; the row shows them and buys
// on press, then once a frame while the buy button stays held (the wallet and the controller
// decide; a refused frame shakes the button with "NoMoney"). State codes follow the level
// parts' and lines': 0 locked, 1 open, 2 can level, 3 finished, 4 bought but locked. The state
// shows as the row animator's trigger (Close, Disable, Open), as the income text's colour and,
// so it is never colour alone, as the lock text (0, 4) or "MAX" (3).
//
// Controls are found by name below the row's object when it is created: "_buyButton" (a
// Button with an Animator: trigger "Normal", trigger "Disabled", bool "DisabledBool", state
// "NoMoney" on its second layer), "buyedIcon", "_icon", "_name", "_coinsPerSecondUpgradable",
// "_priceUpgradable", "_currentLevel", "_levelSlider". Any of them may be missing; the row then
// skips what it would show there. The row's own Animator plays "NewLevel" on its second layer
// when a purchase reaches the level it was heading for.
//
// Authored field: "priceType" (0 coins, 1 diamonds; anything else never enables the button).
// Texts are rebuilt in strings the row keeps, so a refresh that changes nothing allocates
// nothing; a language change sets the name and the income text again.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/signal/signal.h"
#include "game/core/group_settings.h"

namespace engine {
class Animator;
class Button;
class Image;
class Label;
class Slider;
}  // namespace engine

namespace game {

class GameController;
class GroupController;
class LevelPartHandler;

class UpgradeItemHandler : public engine::Component {
 public:
  // The income text's colour by state code (red locked, grey open, gold can level / finished).
  static glm::vec4 StateColor(int32_t stateId);

  // ---- set by the HUD ----
  LevelItemType levelItemType = LevelItemType::Animals;
  engine::Handle<LevelPartHandler> levelPartHandler;  // level part rows
  engine::Handle<GroupController> groupController;    // line rows
  int32_t id = 0;                                      // place within its tab
  int32_t priceType = 0;                               // 0 coins, 1 diamonds
  bool BuyButtonDown = false;                          // the buy button is held
  // Set by a feature that fills the row itself (the boosters): a purchase calls it instead of
  // the controller's level purchase.
  std::function<void()> buyAction;

  // First fill of a row of the upgrade tabs.
  void SetCurrentInfoUpdate(const GroupInfo& info, int32_t stateId, int32_t currentlevel, int32_t nextVisualLevel,
                            double coinsPerSecond, double price, std::string_view description,
                            float coinsProductionTime);
  // First fill of a row of the second list (treasures): no income text.
  void SetCurrentInfoUpdate(const GroupInfo& info, int32_t stateId, int32_t currentlevel, int32_t nextVisualLevel,
                            double price, std::string_view description);
  // Refresh with new values (a list refresh).
  void UpdateCurrentInfoUpdate(int32_t stateId, int32_t currentlevel, int32_t nextVisualLevel, double coinsPerSecond,
                               double price, std::string_view description, float coinsProductionTime);
  // Refresh with free texts (boosters, treasure upgrades).
  void UpdateCurrentInfoUpdate(int32_t stateId, double price, std::string_view title, std::string_view description,
                               int32_t level, int32_t maxLevel);

  // Buys once (or shakes "NoMoney" when the button is disabled).
  void UpdateItem();
  void UpdateBuyButton();
  void UpdateBuyButton(bool disable);
  // The buy button is disabled: the player can't pay, or the state is 3 or 4.
  bool IsDisable() const;
  // Worth a badge on its tab.
  bool CanBuy() const;

  // ---- what the row shows (tests, the bot) ----
  int32_t StateId() const { return _stateId; }
  double Price() const { return _price; }
  int32_t Level() const { return _level; }
  int32_t MaxLevel() const { return _maxLevel; }
  const std::string& IncomeText() const { return _incomeText; }
  const std::string& PriceText() const { return _priceText; }
  // Times the buy button played "NoMoney" (a refused press).
  int32_t NoMoneyCount() const { return _noMoneyCount; }
  // Times the row played "NewLevel".
  int32_t NewLevelCount() const { return _newLevelCount; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnDisable() override;
  void OnFocus(bool focused) override;

 private:
  void FindControls();
  GameController* Controller() const;
  // The row and its buy button can show state changes (active and on screen).
  bool Showable() const;
  void ApplyName();
  void ApplyIncome();
  void ApplyPrice();
  void ApplyLevel(int32_t currentlevel, int32_t nextVisualLevel);
  // Step 6 of a fill: the state's trigger, colour and texts.
  void ApplyState(int32_t stateId, bool withIncome);
  void SetIncomeLabel(std::string_view text, int32_t stateId);
  void SubscribeLanguage();
  void TriggerRow(std::string_view trigger);

  // ---- controls ----
  engine::Handle<engine::Button> _buyButton;
  engine::Handle<engine::SceneObject> buyedIcon;
  engine::Handle<engine::SceneObject> _lockIcon;  // shown on locked rows (states 0 and 4)
  engine::Handle<engine::Animator> _animator;
  engine::Handle<engine::Animator> _selfAnimatorBuyButton;
  engine::Handle<engine::Image> _icon;
  engine::Handle<engine::Label> _name;
  engine::Handle<engine::Label> _coinsPerSecondUpgradable;
  engine::Handle<engine::Label> _priceUpgradable;
  engine::Handle<engine::Label> _currentLevel;
  engine::Handle<engine::Slider> _levelSlider;
  bool _controlsFound = false;

  // ---- last values ----
  double _price = 0.0;
  int32_t _level = 0;
  int32_t _maxLevel = 0;
  int32_t _stateId = 0;
  bool _currenUpdatebleItem = false;  // bought from just now: the next refresh may play NewLevel
  std::string _nameKey;               // the info's name key
  std::string _description;           // the lock text of the last fill
  double _coinsPerSecond = 0.0;       // the income of the last fill
  float _coinsProductionTime = 0.0f;  // seconds a collection of the last fill; 0 automatic
  bool _hasIncome = true;             // false for second-list rows (no income text)
  bool _freeTexts = false;            // filled by the free-text refresh (boosters)
  bool _languageSubscribed = false;
  uint64_t _pressFrame = ~0ull;       // the frame whose press already bought

  // ---- reusable text ----
  std::string _incomeText, _priceText, _levelText, _number, _seconds;
  int32_t _noMoneyCount = 0;
  int32_t _newLevelCount = 0;
};

}  // namespace game
