// upgrade_item_handler.cpp - one row of the upgrade lists.
#include "game/core/upgrade_item_handler.h"

#include "engine/anim/animator.h"
#include "engine/object/scene_object.h"
#include "game/core/find_below.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_transform.h"
#include "game/core/convert_big_number.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/group_controller.h"
#include "game/core/level_part_handler.h"
#include "game/core/short_scale_string.h"
#include "game/services/localization/localization_manager.h"

namespace game {

namespace {

// The buy button's animator layer that carries "NoMoney" (it returns to "Normal" by itself).
constexpr int kFeedbackLayer = 0;
// The row animator's layer that carries "NewLevel".
constexpr int kRowEffectLayer = 1;

}  // namespace

// Red marks the locked states 0 and 4, grey state 1, and gold everything else, which includes the
// open state 2 and the finished state 3. Channels are given as bytes over 255, so 227 becomes
// about 0.89.
glm::vec4 UpgradeItemHandler::StateColor(int32_t stateId) {
  switch (stateId) {
    case 0:
    case 4: return {227.0f / 255.0f, 42.0f / 255.0f, 47.0f / 255.0f, 1.0f};
    case 1: return {185.0f / 255.0f, 185.0f / 255.0f, 185.0f / 255.0f, 1.0f};
    default: return {244.0f / 255.0f, 192.0f / 255.0f, 28.0f / 255.0f, 1.0f};
  }
}

// The value selects the currency: 0 is paid in coins, 1 in diamonds.
void UpgradeItemHandler::Load(engine::Fields& fields) { priceType = fields.Int("priceType", priceType); }

void UpgradeItemHandler::OnCreate() { FindControls(); }

void UpgradeItemHandler::FindControls() {
  // Each fill method calls this first, so it does not matter whether a fill or OnCreate comes
  // earlier. Running the body twice would subscribe the button twice and buy twice per press.
  if (_controlsFound) return;
  _controlsFound = true;
  engine::SceneObject& root = Object();
  _buyButton = ControlBelow<engine::Button>(root, "_buyButton");
  _selfAnimatorBuyButton = ControlBelow<engine::Animator>(root, "_buyButton");
  if (engine::SceneObject* bought = FindBelow(root, "buyedIcon")) buyedIcon = bought->GetHandle();
  if (engine::SceneObject* lock = FindBelow(root, "lockIcon")) _lockIcon = lock->GetHandle();
  // This animator belongs to the row itself and plays the state triggers and "NewLevel"; the
  // button's animator above handles only the button's look.
  if (auto* animator = root.GetComponent<engine::Animator>()) _animator = animator->HandleAs<engine::Animator>();
  _icon = ControlBelow<engine::Image>(root, "_icon");
  _name = ControlBelow<engine::Label>(root, "_name");
  _coinsPerSecondUpgradable = ControlBelow<engine::Label>(root, "_coinsPerSecondUpgradable");
  _priceUpgradable = ControlBelow<engine::Label>(root, "_priceUpgradable");
  _currentLevel = ControlBelow<engine::Label>(root, "_currentLevel");
  _levelSlider = ControlBelow<engine::Slider>(root, "_levelSlider");
  if (engine::Button* button = _buyButton.Get()) {
    button->onPress.Subscribe(Lifetime(), [this] {
      BuyButtonDown = true;
      EventCounters::Of(GetWorld()).Add("rowPresses");
      // The press itself buys, so a tap shorter than a frame still buys once; holding on
      // buys from the next frame on.
      engine::Button* pressed = _buyButton.Get();
      if (pressed && pressed->IsInteractable()) {
        // The frame number keeps OnFrame from buying again in the frame of the press: a press in
        // frame 100 buys at once, and the held button buys next in frame 101.
        _pressFrame = GetWorld().GetClock().FrameCount();
        UpdateItem();
      }
    });
    button->onRelease.Subscribe(Lifetime(), [this] { BuyButtonDown = false; });
  }
}

GameController* UpgradeItemHandler::Controller() const { return GameController::Instance(); }

bool UpgradeItemHandler::Showable() const { return Object().ActiveInHierarchy(); }

// ---- buying --------------------------------------------------------------------------------

bool UpgradeItemHandler::IsDisable() const {
  // canPay stays false without a controller and for price types other than 0 and 1, so such rows
  // count as disabled. The diamond price is cut to a whole number by the cast, 12.9 to 12, the
  // same way ApplyPrice shows it.
  const GameController* game = Controller();
  bool canPay = false;
  if (game) {
    if (priceType == 0) canPay = game->CanUseCoins(_price);
    else if (priceType == 1) canPay = game->CanUseDiamonds(static_cast<int32_t>(_price));
  }
  return !canPay || _stateId == 3 || _stateId == 4;
}

bool UpgradeItemHandler::CanBuy() const {
  const GameController* game = Controller();
  // Other price types are answered here, before the controller, the price or the state is looked
  // at.
  if (priceType != 0 && priceType != 1) return true;
  if (!game) return false;
  const bool canPay = priceType == 0 ? game->CanUseCoins(_price) : game->CanUseDiamonds(static_cast<int32_t>(_price));
  return canPay && (_stateId == 1 || _stateId == 2);
}

// The answer depends on _price and _stateId as they are now, so a fill stores the new price before
// calling this.
void UpgradeItemHandler::UpdateBuyButton() { UpdateBuyButton(IsDisable()); }

// Only the animator is changed; the button's interactable flag is left alone. A press on a greyed
// button can therefore still reach UpdateItem, which answers it with "NoMoney".
void UpgradeItemHandler::UpdateBuyButton(bool disable) {
  engine::Button* button = _buyButton.Get();
  if (!button || !button->Object().ActiveInHierarchy() || !Showable()) return;
  if (engine::Animator* animator = _selfAnimatorBuyButton.Get()) {
    // Only a change is passed on: the flag and the trigger are the same every frame otherwise.
    if (animator->GetBool("DisabledBool") != disable) {
      // Clearing the trigger on enable keeps an unused "Disabled" from firing after the button is
      // enabled again.
      if (disable) animator->SetTrigger("Disabled");
      else animator->ResetTrigger("Disabled");
      animator->SetBool("DisabledBool", disable);
    }
  }
}

// A held button buys once per frame, and UpdateItem checks the price anew each time. A released
// one is sent back to its normal look.
void UpgradeItemHandler::OnFrame() {
  engine::Button* button = _buyButton.Get();
  if (!BuyButtonDown) {
    // "NoMoney" is left to finish by itself, and a disabled button keeps its grey look; any other
    // state gets the "Normal" trigger.
    if (engine::Animator* animator = _selfAnimatorBuyButton.Get())
      if (!animator->IsInState("Normal", 0) && !animator->IsInState("NoMoney", 0) && !animator->GetBool("DisabledBool"))
        animator->SetTrigger("Normal");
  } else if (button && button->IsInteractable() && GetWorld().GetClock().FrameCount() != _pressFrame) {
    UpdateItem();
  }
  // The balance can change without a refill of the row, so an open row checks every frame whether
  // it can be paid for.
  if (_stateId == 2) UpdateBuyButton();
}

// A row hidden while pressed may not get its release; without this it would go on buying once
// shown again.
void UpgradeItemHandler::OnDisable() { BuyButtonDown = false; }

// Losing focus can swallow the release as well, so the hold ends here too.
void UpgradeItemHandler::OnFocus(bool focused) {
  if (!focused) BuyButtonDown = false;
}

void UpgradeItemHandler::UpdateItem() {
  // The check is repeated here because both callers, the press and the held frames, look only at
  // the button's interactable flag.
  if (IsDisable()) {
    engine::Button* button = _buyButton.Get();
    if (button && button->Object().ActiveInHierarchy() && Showable()) {
      if (engine::Animator* animator = _selfAnimatorBuyButton.Get()) animator->Play("NoMoney", kFeedbackLayer);
      ++_noMoneyCount;
    }
    return;
  }
  GameController* game = Controller();
  // While canUpdate is false the purchase is dropped silently, with no "NoMoney" feedback, since
  // money is not the reason.
  if (!game || !game->canUpdate) return;
  // A row with its own buyAction skips everything below: the haptics, the controller's purchase,
  // the camera and the "NewLevel" mark.
  if (buyAction) {
    buyAction();
    return;
  }
  // Set before the purchase, so that a refill arriving during the calls below already knows it
  // follows a purchase and may play "NewLevel".
  _currenUpdatebleItem = true;
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  // The camera flies to what is bought when it is new to the island or reaches a new stage.
  const bool useCam = levelItemType == LevelItemType::Island || _level == 0 || _level + 1 == _maxLevel;
  const int32_t kind = static_cast<int32_t>(levelItemType);
  game->UpdateItem(kind, levelPartHandler.Get(), groupController.Get(), useCam);
  game->CheckAvailbleFastUpdate();
  game->UpdateUpdatesList(kind);
  // useCam was worked out before the purchase, while _level still held the old level: at level 9
  // heading for 10, 9 + 1 == 10 and the panels close; at level 8 they stay open.
  if (useCam) {
    if (GameUIOperations* ui = game->UI()) {
      ui->CloseAllPanels();
      ui->CloseUpgradeList();
    }
  }
}

// ---- texts ---------------------------------------------------------------------------------

void UpgradeItemHandler::ApplyName() {
  // The key is kept instead of the text, so the language subscription can look the name up again.
  if (engine::Label* name = _name.Get()) name->SetText(LocalizationManager::Of(GetWorld()).Localize(_nameKey));
}

void UpgradeItemHandler::ApplyIncome() {
  // The language subscription calls this for every row it serves, including those filled without
  // an income.
  if (!_hasIncome) return;
  ShortScaleString::parseDouble(_number, _coinsPerSecond, 2, 1000, true);
  const std::string sec = LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainSec);
  _incomeText.assign(_number);
  _incomeText += '/';
  // The time goes between the slash and the localized word. With time 0 it is left out: an income
  // of 1234.5 gives "1.23K/" followed directly by the word.
  if (_coinsProductionTime != 0.0f) {
    _incomeText += ConvertBigNumberToString(_seconds, _coinsProductionTime);
    _incomeText += ' ';
  }
  // The text is completed even for locked rows, because ApplyState needs it ready when the row
  // moves to state 1, 2 or 3.
  _incomeText += sec;
  // Locked rows show the lock text in its place (state 0 and 4).
  if (_stateId == 0 || _stateId == 4) SetIncomeLabel(_description, _stateId);
  else SetIncomeLabel(_incomeText, _stateId);
}

// The colour follows the state passed in and not _stateId, so text and colour always change as a
// pair.
void UpgradeItemHandler::SetIncomeLabel(std::string_view text, int32_t stateId) {
  if (engine::Label* income = _coinsPerSecondUpgradable.Get()) {
    income->SetText(text);
    income->SetColor(StateColor(stateId));
  }
}

void UpgradeItemHandler::ApplyPrice() {
  if (priceType == 1) {
    // Diamonds are whole.
    _priceText.assign(ConvertBigNumberToString(_number, static_cast<int32_t>(_price)));
  } else {
    // Digits are cut, not rounded, so the label can show less than the real price: 1999 appears as
    // "1.99K". Payment checks use _price, not this text.
    _priceText.assign(ShortScaleString::parseDouble(_number, _price, 2, 1000, true));
  }
  if (engine::Label* price = _priceUpgradable.Get()) price->SetText(_priceText);
}

void UpgradeItemHandler::ApplyLevel(int32_t currentlevel, int32_t nextVisualLevel) {
  if (engine::Slider* slider = _levelSlider.Get()) {
    // The maximum set here is read back by the next UpdateCurrentInfoUpdate as the level the row
    // was heading for.
    slider->SetRange(0.0f, static_cast<float>(nextVisualLevel));
    slider->SetValueWithoutNotify(static_cast<float>(currentlevel));
  }
  // Both numbers are kept even if the row has no slider or label: UpdateItem uses them for the
  // camera choice, and the language subscription to rewrite the level text.
  _level = currentlevel;
  _maxLevel = nextVisualLevel;
  if (engine::Label* level = _currentLevel.Get()) {
    _levelText = LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainLvL);
    _levelText += ' ';
    _levelText += std::to_string(currentlevel);
    level->SetText(_levelText);
  }
}

// Row animators may lack some of the triggers; a missing one is skipped.
void UpgradeItemHandler::TriggerRow(std::string_view trigger) {
  if (engine::Animator* animator = _animator.Get())
    if (animator->HasParameter(trigger)) animator->SetTrigger(trigger);
}

// Shows the icons, button, animation and texts of a state. It overwrites parts of what ApplyIncome
// and ApplyPrice wrote, so the fills call it last. withIncome false leaves the income label
// untouched.
void UpgradeItemHandler::ApplyState(int32_t stateId, bool withIncome) {
  if (!Showable()) return;  // a hidden row keeps its state until it is refreshed on screen
  _stateId = stateId;
  // A state is never told by colour alone: a lock on locked rows, a tick on finished ones.
  if (engine::SceneObject* bought = buyedIcon.Get()) bought->SetActive(stateId == 3);
  if (engine::SceneObject* lock = _lockIcon.Get()) lock->SetActive(stateId == 0 || stateId == 4);
  // A finished row hides its button only if it has a tick to show instead; without one the button
  // stays, disabled.
  if (engine::Button* button = _buyButton.Get()) button->Object().SetActive(stateId != 3 || !buyedIcon);
  switch (stateId) {
    case 0:
      TriggerRow("Close");
      if (withIncome) SetIncomeLabel(_description, 0);
      break;
    case 1:
      TriggerRow("Disable");
      if (withIncome) SetIncomeLabel(_incomeText, 1);
      break;
    case 2:
      TriggerRow("Open");
      if (withIncome) SetIncomeLabel(_incomeText, 2);
      break;
    case 3:
      TriggerRow("Open");
      if (withIncome) SetIncomeLabel(_incomeText, 3);
      // The word replaces the number ApplyPrice has just written, so ApplyPrice must not run after
      // this within a fill.
      _priceText = LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainMAX);
      if (engine::Label* price = _priceUpgradable.Get()) price->SetText(_priceText);
      // The fill's earlier UpdateBuyButton call still saw the previous _stateId, so the disabled
      // look is forced here.
      UpdateBuyButton(true);
      break;
    case 4:
      TriggerRow("Open");
      if (withIncome) SetIncomeLabel(_description, 4);
      // Forced for the same reason as in state 3: the row may have been judged affordable under
      // its old state.
      UpdateBuyButton(true);
      break;
    default: break;
  }
}

void UpgradeItemHandler::SubscribeLanguage() {
  // Fills can come many times; one subscription is enough, and more would repeat every rewrite on
  // a language change.
  if (_languageSubscribed) return;
  _languageSubscribed = true;
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    ApplyName();
    ApplyIncome();
    ApplyLevel(_level, _maxLevel);
    // Only the finished state puts a localized word in the price label; the other states show a
    // number there.
    if (_stateId == 3) ApplyState(3, _hasIncome);
  });
}

// ---- fills ---------------------------------------------------------------------------------

void UpgradeItemHandler::SetCurrentInfoUpdate(const GroupInfo& info, int32_t stateId, int32_t currentlevel,
                                              int32_t nextVisualLevel, double coinsPerSecond, double price,
                                              std::string_view description, float coinsProductionTime) {
  FindControls();
  _price = price;
  levelItemType = info.levelItemType;
  if (engine::Image* icon = _icon.Get()) icon->SetSprite(info.icon);
  _nameKey = info.name;
  ApplyName();
  _hasIncome = true;
  _coinsPerSecond = coinsPerSecond;
  _coinsProductionTime = coinsProductionTime;
  _description.assign(description);
  // This still uses the previous _stateId for colour and text choice; ApplyState at the end writes
  // the label again for the new state.
  ApplyIncome();
  SubscribeLanguage();
  ApplyPrice();
  ApplyLevel(currentlevel, nextVisualLevel);
  UpdateBuyButton();
  ApplyState(stateId, true);
}

void UpgradeItemHandler::SetCurrentInfoUpdate(const GroupInfo& info, int32_t stateId, int32_t currentlevel,
                                              int32_t nextVisualLevel, double price, std::string_view description) {
  FindControls();
  _price = price;
  levelItemType = info.levelItemType;
  if (engine::Image* icon = _icon.Get()) icon->SetSprite(info.icon);
  _nameKey = info.name;
  ApplyName();
  // With no income, ApplyIncome returns at once, so a later language change leaves the income
  // label alone.
  _hasIncome = false;
  _description.assign(description);
  SubscribeLanguage();
  ApplyPrice();
  ApplyLevel(currentlevel, nextVisualLevel);
  UpdateBuyButton();
  if (!Showable()) return;
  // A finished row with a tick takes a shorter way: the button is hidden, so neither the "MAX"
  // text nor the disabled look is set.
  if (stateId == 3 && buyedIcon) {
    _stateId = 3;
    TriggerRow("Open");
    buyedIcon.Get()->SetActive(true);
    if (engine::Button* button = _buyButton.Get()) button->Object().SetActive(false);
    return;
  }
  ApplyState(stateId, false);
}

void UpgradeItemHandler::UpdateCurrentInfoUpdate(int32_t stateId, int32_t currentlevel, int32_t nextVisualLevel,
                                                 double coinsPerSecond, double price, std::string_view description,
                                                 float coinsProductionTime) {
  // This refresh leaves the icon, name key and levelItemType as they are, so they must come from
  // an earlier SetCurrentInfoUpdate.
  FindControls();
  _price = price;
  // Same values as shown: nothing to write, nothing to allocate.
  const bool incomeChanged = coinsPerSecond != _coinsPerSecond || coinsProductionTime != _coinsProductionTime ||
                             description != _description || stateId != _stateId;
  // The stored values are replaced only after the comparison above, which needs the old ones.
  _coinsPerSecond = coinsPerSecond;
  _coinsProductionTime = coinsProductionTime;
  if (description != _description) _description.assign(description);
  if (incomeChanged || _incomeText.empty()) ApplyIncome();
  ApplyPrice();
  // The purchase reached the level this row was heading for.
  if (_currenUpdatebleItem && _levelSlider && static_cast<int32_t>(_levelSlider.Get()->MaxValue()) == currentlevel) {
    // The slider still has its old maximum because ApplyLevel runs later. If it was heading for 10
    // and currentlevel is now 10, the effect plays; at 9 it does not.
    if (engine::Animator* animator = _animator.Get())
      if (animator->HasState("NewLevel", kRowEffectLayer)) animator->Play("NewLevel", kRowEffectLayer);
    ++_newLevelCount;
  }
  if (currentlevel != _level || nextVisualLevel != _maxLevel || _levelText.empty())
    ApplyLevel(currentlevel, nextVisualLevel);
  UpdateBuyButton();
  // Cleared on every refresh, whether or not the level was reached, so one purchase plays
  // "NewLevel" at most once.
  _currenUpdatebleItem = false;
  ApplyState(stateId, true);
}

void UpgradeItemHandler::UpdateCurrentInfoUpdate(int32_t stateId, double price, std::string_view title,
                                                 std::string_view description, int32_t level, int32_t maxLevel) {
  FindControls();
  _price = price;
  _freeTexts = true;
  _hasIncome = false;
  // Title and description arrive as finished text and go straight to the labels. They are not
  // stored and no language subscription is made here, so the caller has to pass them again after a
  // language change.
  if (engine::Label* name = _name.Get()) name->SetText(title);
  if (engine::Label* income = _coinsPerSecondUpgradable.Get()) income->SetText(description);
  ApplyPrice();
  ApplyLevel(level, maxLevel);
  UpdateBuyButton();
  _currenUpdatebleItem = false;
  // A hidden row gets its texts but keeps its old state until a refresh finds it on screen.
  if (!Showable()) return;
  _stateId = stateId;
  // Only the row trigger is chosen here; unlike ApplyState, the tick, the lock and the button's
  // visibility are not touched, and state 4 gets no trigger.
  switch (stateId) {
    case 0: TriggerRow("Close"); break;
    case 1: TriggerRow("Disable"); break;
    case 2: TriggerRow("Open"); break;
    case 3:
      TriggerRow("Open");
      // Written after ApplyPrice, so the word replaces the number in the price label.
      _priceText = LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainMAX);
      if (engine::Label* priceLabel = _priceUpgradable.Get()) priceLabel->SetText(_priceText);
      UpdateBuyButton(true);
      break;
    default: break;
  }
}

}  // namespace game
