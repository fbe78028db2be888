// game_boost_handler.cpp - boosters and double money (see the header for the rules).
#include "game/features/boosters/game_boost_handler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/find_below.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/properties_keys.h"
#include "game/core/upgrade_item_handler.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"

namespace game {

namespace {

// Base prices, scaled by level in GetBooseterPriceReal: the first offline share level costs 10 x
// 375000 = 3750000 coins.
constexpr double kOfflineProductionPrice = 375000.0;
constexpr double kOfflineTimePrice = 500000.0;
constexpr double kProductionOnTapPrice = 500.0;

}  // namespace

// Room for the "mm:ss" text up front, so ShowRemaining can refill the same buffer each second
// without allocating.
GameBoostHandler::GameBoostHandler() { _timerText.reserve(16); }

GameBoostHandler* GameBoostHandler::Instance() {
  static engine::SingleInstance<GameBoostHandler> instance;
  return instance.Get();
}

void GameBoostHandler::Load(engine::Fields& f) {
  const std::vector<int> taps = f.Ints("productionOnTap");
  // The list's length also sets the highest tap level: ten entries give levels 0 to 9.
  productionOnTap.assign(taps.begin(), taps.end());
  // Every tap level is an entry of this list; without one a tap would pay nothing at all.
  if (productionOnTap.empty()) f.Fail("productionOnTap", "needs at least one entry (the coins a tap pays at level 0)");
  // A row's position in this list is its booster id, used throughout: 0 offline share, 1 offline
  // hours, 2 coins a tap.
  f.RefList("_upgradeItemHandlers", _upgradeItemHandlers);
  if (f.Has("_upgradeItemHandlers") && _upgradeItemHandlers.size() != 3)
    f.Fail("_upgradeItemHandlers", "lists the three booster rows (offline share, offline hours, coins a tap)");
  const std::vector<std::string> icons = f.Strings("_rowIcons");
  // Surplus names are ignored, and rows without a name keep their default icon.
  for (size_t i = 0; i < icons.size() && i < _rowIcons.size(); ++i) _rowIcons[i] = icons[i];
  f.Ref("_addMinutesButton", _addMinutesButton);
  f.Ref("_addMinutesAnimator", _addMinutesAnimator);
  f.Ref("_timerObject", _timerObject);
  f.Ref("_timeCountText", _timeCountText);
  f.Ref("_timerCountText", _timerCountText);
}

// ---- lifecycle -----------------------------------------------------------------------------

void GameBoostHandler::OnCreate() {
  // The levels are there before any start: the controller and the offline earnings read them
  // in theirs.
  if (const GameController* game = GameController::Instance()) _locationIndex = game->currentLevelIndex;
  // Needs _locationIndex set above and must come before LoadState, which reads the double-money
  // state through these keys.
  TakeKeys();
  LoadState();
  LocalizeTexts();
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    LocalizeTexts();
    // A language change alters neither state, level nor price, so without clearing this record
    // UpdateBooseterUI would return early and leave the old texts.
    _rowsShown = {};
    for (int32_t id = 0; id < 3; ++id) UpdateBooseterUI(id);
  });
  if (engine::Button* button = _addMinutesButton.Get())
    button->onClick.Subscribe(Lifetime(), [this] { DoubleMoney(); });
  // The rows were made for the upgrade tabs; their buy buttons buy boosters here instead.
  for (int32_t id = 0; id < 3; ++id)
    if (UpgradeItemHandler* row = Row(id)) {
      row->buyAction = [this, id] { UpdateBooseter(id); };
      if (engine::Image* icon = ControlBelow<engine::Image>(row->Object(), "_icon").Get())
        icon->SetSprite(_rowIcons[static_cast<size_t>(id)]);
      // A booster is never locked: it is open, or at its highest level ("MAX").
      if (engine::SceneObject* lock = FindBelow(row->Object(), "lockIcon")) lock->SetActive(false);
    }
}

void GameBoostHandler::OnStart() {
  for (int32_t id = 0; id < 3; ++id) UpdateBooseterUI(id);
  TellHudTapReward();
}

void GameBoostHandler::OnFrame() {
  // The rows follow the wallet while the boost tab shows them (the first row is the sign).
  if (UpgradeItemHandler* first = Row(0); first && first->Object().ActiveInHierarchy())
    for (int32_t id = 0; id < 3; ++id) UpdateBooseterUI(id);
  // Runs whether or not the boost tab is open, so a boost also ends while its timer is out of
  // sight.
  StepDoubleMoney();
}

engine::PreferenceStore& GameBoostHandler::Store() { return UtilityHelper::SaveStore(GetWorld()); }

GameBoostHandler::TimePoint GameBoostHandler::Now() { return TimeManager::Of(GetWorld()).GetCurrentDateTime(); }

// Adds the location to the key, so booster levels and the double-money boost are kept separately
// for each location.
std::string GameBoostHandler::Key(std::string_view base) const { return LocationKey(base, _locationIndex); }

void GameBoostHandler::TakeKeys() {
  _startKey = Key(DoubleMoneyStartKey);
  _runningKey = Key(DoubleMoneyRunningKey);
  _countKey = Key(DoubleMoneyTimeCountKey);
}

// Brings a saved level into 0..highest: a saved 12 with ten tap entries becomes 9. The corrected
// value is logged but not written back; the store changes with the next purchase. The inner max
// keeps the upper bound from falling below 0, as std::clamp needs ordered bounds.
int32_t GameBoostHandler::LoadLevel(std::string_view base, int32_t highest) {
  const std::string key = Key(base);
  const int32_t saved = Store().GetInt(key, 0);
  const int32_t level = std::clamp(saved, 0, std::max(highest, 0));
  if (level != saved)
    engine::Log::Error(fmt::format("Boosters: the saved level {} of \"{}\" is outside 0..{}; {} is used", saved, key,
                                   highest, level));
  return level;
}

void GameBoostHandler::LoadState() {
  engine::PreferenceStore& store = Store();
  maxOfflineTimeLevel = LoadLevel(OfflineTimeLevelKey, kOfflineLevels - 1);
  maxOfflineProductionLevel = LoadLevel(OfflineProductionLevelKey, kOfflineLevels - 1);
  maxProductionOnTapLevel = LoadLevel(ProductionOnTapLevelKey, static_cast<int32_t>(productionOnTap.size()) - 1);

  _moneyBoostTimerStart = store.GetInt(_runningKey, 0) == 1;
  _timeCount = store.GetFloat(_countKey, 0.0f);
  const std::string startText = store.GetString(_startKey, "");
  // Records that some text is stored, readable or not, so that ResetDoubleMoney knows there is
  // something to clear.
  _startSaved = !startText.empty();
  // A running boost with an empty start is not treated as an error here: _startSaved stays false
  // and StepDoubleMoney begins the count at the current time.
  if (std::optional<TimePoint> start = TimeManager::ReadSavedTime(store, _startKey)) {
    _ls = *start;
  } else if (_moneyBoostTimerStart && !startText.empty()) {
    // The start can't be read back: end the boost rather than guess how long it has left.
    engine::Log::Error("Boosters: the double-money start can't be read; the boost is ended");
    _moneyBoostTimerStart = false;
  }
  if (_moneyBoostTimerStart) {
    const float extended = kBoostSeconds + kExtensionSeconds;
    // The negated test also catches NaN, which a plain "<= 0" would let through. A saved 5000
    // becomes 1200 and a saved -4 becomes 300; values in between are kept as they are.
    if (!(_timeCount > 0.0f) || _timeCount > extended) {
      engine::Log::Error(fmt::format("Boosters: the saved boost length {} is not 300 or 1200 s; {} is used", _timeCount,
                                     _timeCount > extended ? extended : kBoostSeconds));
      _timeCount = _timeCount > extended ? extended : kBoostSeconds;
    }
    // At the base length the extension is still on offer; a longer count means it has been used.
    ShowAddMinutes(_timeCount <= kBoostSeconds);
  }
  ShowTimer(_moneyBoostTimerStart);
  // From here on ResetDoubleMoney may write to the store. Before this point it would overwrite a
  // saved boost that had not been read yet.
  _loaded = true;
}

void GameBoostHandler::LocalizeTexts() {
  LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  _addMinutesTexts[0] = texts.Localize(GameTexts::BoostAddMin, 5);
  _addMinutesTexts[1] = texts.Localize(GameTexts::BoostAddMin, 15);
  const size_t shown = _addMinutesShown;
  // 2 stands for no text shown. It gets past the early return in SetAddMinutesText, so the same
  // index is written again in the new language.
  _addMinutesShown = 2;
  if (shown < 2) SetAddMinutesText(shown);
}

void GameBoostHandler::TellHudTapReward() {
  if (GameController* game = GameController::Instance())
    if (GameUIOperations* ui = game->UI()) ui->ClickerInfoUpdate(GetBooseterInfo(2));
}

// ---- boosters ------------------------------------------------------------------------------

UpgradeItemHandler* GameBoostHandler::Row(int32_t id) const {
  // Gives null for an unknown id, a short list or an empty reference; callers skip such a row.
  return id >= 0 && static_cast<size_t>(id) < _upgradeItemHandlers.size() ? _upgradeItemHandlers[static_cast<size_t>(id)].Get()
                                                                           : nullptr;
}

int32_t GameBoostHandler::BooseterLevel(int32_t id) const {
  switch (id) {
    case 0: return maxOfflineProductionLevel;
    case 1: return maxOfflineTimeLevel;
    case 2: return maxProductionOnTapLevel;
    default: return 0;
  }
}

// The highest level is one below the number of levels, so the last level that can be raised is two
// below it. With ten tap entries, level 8 can be raised and level 9 cannot.
bool GameBoostHandler::CanRaiseBooseter(int32_t id) const {
  if (id == 0 || id == 1) return BooseterLevel(id) <= kOfflineLevels - 2;
  if (id == 2) return maxProductionOnTapLevel < static_cast<int32_t>(productionOnTap.size()) - 1;
  return false;
}

// Only the tap booster has a figure here: the coins a tap pays at the current level. Other ids
// give 0.
int32_t GameBoostHandler::GetBooseterInfo(int32_t id) const {
  if (id != 2 || productionOnTap.empty()) return 0;
  const size_t level = static_cast<size_t>(std::clamp(maxProductionOnTapLevel, 0, static_cast<int32_t>(productionOnTap.size()) - 1));
  return productionOnTap[level];
}

double GameBoostHandler::GetBooseterPrice(int32_t id) {
  switch (id) {
    case 0: return kOfflineProductionPrice;
    case 1: return kOfflineTimePrice;
    case 2: return kProductionOnTapPrice;
    default: return 0.0;
  }
}

// Price of the next level, worked out from the current one. The offline share costs 3750000 at
// level 0 and 7500000 at level 1. The tap booster also scales with its present pay: at level 2
// with 4 coins a tap it is 4 x 500 x 15 = 30000.
double GameBoostHandler::GetBooseterPriceReal(int32_t id) const {
  const double level = BooseterLevel(id);
  if (id == 0 || id == 1) return (10.0 * level + 10.0) * GetBooseterPrice(id);
  if (id == 2) return GetBooseterInfo(2) * GetBooseterPrice(2) * (5.0 * level + 5.0);
  return 0.0;
}

// The price a row displays and UpdateBooseter charges. It differs from the real price only for the
// tap booster during its tutorial step, when the player can't afford it, so that the step can be
// completed.
double GameBoostHandler::GetBooseterPriceShown(int32_t id) {
  const double price = GetBooseterPriceReal(id);
  const TutorialController* tutorial = TutorialController::Instance();
  if (id != 2 || !tutorial || !tutorial->InMainStep(TutorialController::kBoosterStep)) return price;
  const GameController* game = GameController::Instance();
  if (!game || game->CanUseCoins(price)) return price;
  // Taken once and then held, so the price does not follow the wallet from frame to frame. A
  // wallet of 1234.7 coins gives 1234; below one coin the price is still 1.
  if (_priceProtected <= 0.0) _priceProtected = std::max(1.0, std::floor(game->playerCoins()));
  return _priceProtected;
}

// Buys one level: checks, payment, level, save, then display. Everything that can refuse comes
// before the first change, so a refused purchase leaves coins, level and tutorial as they were.
void GameBoostHandler::UpdateBooseter(int32_t id) {
  if (id < 0 || id > 2 || !CanRaiseBooseter(id)) return;
  GameController* game = GameController::Instance();
  TutorialController* tutorial = TutorialController::Instance();
  const bool guided = id == 2 && tutorial && tutorial->InMainStep(TutorialController::kBoosterStep);
  // Read before the tutorial moves on and before the level rises, since both feed into the price;
  // read later, the charge could differ from what the row showed.
  const double price = GetBooseterPriceShown(id);
  if (!game || !game->CanUseCoins(price)) return;
  if (guided) {
    _priceProtected = 0.0;
    tutorial->CheckMainStep(false);
  }
  game->UpdateCoins(-price, true);
  int32_t* level = id == 0 ? &maxOfflineProductionLevel : id == 1 ? &maxOfflineTimeLevel : &maxProductionOnTapLevel;
  ++*level;
  const std::string_view base = id == 0 ? OfflineProductionLevelKey : id == 1 ? OfflineTimeLevelKey : ProductionOnTapLevelKey;
  Store().SetInt(Key(base), *level);
  EventCounters::Of(GetWorld()).Add("boostersBought");
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  // Only the bought row is refreshed here. The others pick up the smaller wallet in OnFrame while
  // the tab is open.
  UpdateBooseterUI(id);
  if (id == 2) TellHudTapReward();
}

void GameBoostHandler::UpdateBooseterUI(int32_t id) {
  if (id < 0 || id > 2) return;
  UpgradeItemHandler* row = Row(id);
  if (!row) return;
  const GameController* game = GameController::Instance();
  const double price = GetBooseterPriceShown(id);
  // 3 is the highest level reached, 2 can be bought now, 1 is too expensive at the moment.
  const int32_t state = !CanRaiseBooseter(id) ? 3 : (game && game->CanUseCoins(price)) ? 2 : 1;
  const int32_t level = BooseterLevel(id);
  // Most frames nothing changed: the texts are built only when the row would show another.
  RowShown& shown = _rowsShown[static_cast<size_t>(id)];
  if (shown.state == state && shown.level == level && shown.price == price) return;
  shown = {state, level, price};
  LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  std::string title, description;
  int32_t highest = kOfflineLevels - 1;
  switch (id) {
    case 0:
      // Level 3 reads as 40 percent here, and as "04:00:00" in the hours row below.
      title = texts.Localize(GameTexts::BoosterOfflineAtomLimitDescription, 10 * level + 10);
      description = texts.Localize(GameTexts::BoosterLimit, 10 * level + 10) + "%";
      break;
    case 1:
      title = texts.Localize(GameTexts::BoosterOfflineTimeLimitDescription, 10 * level + 10);
      description = texts.Localize(GameTexts::BoosterLimit, fmt::format("{:02}", level + 1)) + ":00:00";
      break;
    default:
      title = texts.Localize(GameTexts::BoosterProductionLimitDescription, 5 * level + 5);
      description = texts.Localize(GameTexts::BoosterProductionLimit, fmt::format("{:02}", GetBooseterInfo(2)));
      // At least 1, so a list with a single tap entry does not hand the row a highest level of 0.
      highest = std::max(static_cast<int32_t>(productionOnTap.size()) - 1, 1);
      break;
  }
  row->UpdateCurrentInfoUpdate(state, price, title, description, level, highest);
  // A hidden row takes the texts but not the state; it is filled again once it shows.
  if (!row->Object().ActiveInHierarchy()) shown = {};
}

// ---- double money --------------------------------------------------------------------------

void GameBoostHandler::DoubleMoney() {
  if (!CanAddMinutes()) return;
  GameController* game = GameController::Instance();
  // One video at a time: a press while another is being watched is dropped.
  if (!game || game->isAdWatching) return;
  RewardedVideo video;
  // The name follows what the video buys when it ends: the boost may have run out meanwhile.
  video.placement = [this] { return std::string(ExtendsBoost() ? "ad_doubleMoney15" : "ad_doubleMoney5"); };
  // The boost is granted only from this callback; starting the video changes nothing.
  video.onReward = [this] { OnAdSuccesedDoubleMoney(); };
  WatchRewardedVideo(*this, std::move(video));
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
}

// True while a boost of the base length runs, and false once the extension has made it longer. The
// video's placement name and its reward both ask this, so they use the same rule.
bool GameBoostHandler::ExtendsBoost() const { return _moneyBoostTimerStart && _timeCount <= kBoostSeconds; }

void GameBoostHandler::OnAdSuccesedDoubleMoney() {
  const bool extension = ExtendsBoost();
  EventCounters::Of(GetWorld()).Add("doubleMoneyRuns");
  if (extension) {
    // The start stays put and only the length grows, so the time left is kept: 100 s into a 300 s
    // boost, 200 s left become 1100 s.
    _timeCount += kExtensionSeconds;
    ShowAddMinutes(false);
  } else {
    _timeCount = kBoostSeconds;
    _moneyBoostTimerStart = true;
    SaveStart(Now());
  }
  SaveBoost();
  ShowTimer(true);
  // Applies the doubled income and fills in the remaining time at once instead of on the next
  // frame.
  StepDoubleMoney();
}

// The time left is worked out from the saved start, not counted down by frames, so a boost also
// runs on while the game is closed. When it reaches zero the code falls through to the reset
// within the same call.
void GameBoostHandler::StepDoubleMoney() {
  if (_moneyBoostTimerStart) {
    // Lets the reset run again when this boost ends.
    _resetHeld = false;
    const TimePoint now = Now();
    // Started "in the future": the device clock was moved back. Counting from now keeps the
    // boost at most its length, instead of doubling income for as long as the clock is off.
    if (!_startSaved || _ls > now) SaveStart(now);
    // The income is refreshed only when the flag flips, not on each frame of the boost.
    if (GameController* game = GameController::Instance(); game && !game->doubleMoney) {
      game->doubleMoney = true;
      game->UpdateCoinsPerSeccond(0.0);
    }
    SetAddMinutesText(1);
    // Cut to whole seconds: 12.9 s into a 300 s boost counts as 12, leaving 288, shown as "04:48".
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - _ls).count();
    _moneyBoostTime = _timeCount - static_cast<float>(elapsed);
    // Held at zero for a boost that ended long ago while the game was closed, which would
    // otherwise show a negative time.
    ShowRemaining(static_cast<int32_t>(std::max(_moneyBoostTime, 0.0f)));
    if (_moneyBoostTime > 0.0f) return;
  }
  if (!_resetHeld) ResetDoubleMoney();
}

// Keeps the start in memory and the stored one in step; set both through here.
void GameBoostHandler::SaveStart(TimePoint start) {
  _ls = start;
  TimeManager::WriteSavedTime(Store(), _startKey, _ls);
  _startSaved = true;
}

void GameBoostHandler::ResetDoubleMoney() {
  // Runs every frame while no boost runs, so each step only acts on a change: the save keys
  // and the income display are left alone once they hold the reset state.
  _moneyBoostTimerStart = false;
  _moneyBoostTime = 0.0f;
  if (GameController* game = GameController::Instance(); game && game->doubleMoney) {
    game->doubleMoney = false;
    game->UpdateCoinsPerSeccond(0.0);
  }
  // Back to the base length, the value a fresh boost begins with.
  _timeCount = kBoostSeconds;
  if (_loaded) {
    // Empty text is how LoadState recognises that no start is saved.
    if (_startSaved) Store().SetString(_startKey, "");
    _startSaved = false;
    SaveBoost();
    // Stops StepDoubleMoney from calling the reset again until another boost has run. It is set
    // only after loading, so an earlier reset does not count as done.
    _resetHeld = true;
  }
  ShowAddMinutes(true);
  ShowTimer(false);
  SetAddMinutesText(0);
}

// Writes only values that differ from the stored ones. The HasKey tests make sure a missing key is
// created, and the -1 defaults match neither flag.
void GameBoostHandler::SaveBoost() {
  engine::PreferenceStore& store = Store();
  const int32_t flag = _moneyBoostTimerStart ? 1 : 0;
  if (!store.HasKey(_runningKey) || store.GetInt(_runningKey, -1) != flag) store.SetInt(_runningKey, flag);
  if (!store.HasKey(_countKey) || store.GetFloat(_countKey, -1.0f) != _timeCount) store.SetFloat(_countKey, _timeCount);
}

void GameBoostHandler::ShowTimer(bool show) {
  if (engine::SceneObject* timer = _timerObject.Get())
    if (timer->ActiveSelf() != show) timer->SetActive(show);
  // Forgets the last time shown, so the next boost writes its text even if it begins on the same
  // second count.
  if (!show) _shownSeconds = -1;
}

void GameBoostHandler::ShowAddMinutes(bool show) {
  // With an animator the button's visibility is left entirely to it, even if it lacks the state;
  // switching the object on and off is only the fallback.
  if (engine::Animator* animator = _addMinutesAnimator.Get()) {
    const std::string_view state = show ? "Show" : "Hide";
    if (animator->HasState(state) && !animator->IsInState(state)) animator->Play(state);
    return;
  }
  if (engine::Button* button = _addMinutesButton.Get())
    if (button->Object().ActiveSelf() != show) button->Object().SetActive(show);
}

// Index 0 is the 5 minute text and 1 the 15 minute text. Repeats return early, so the step can
// call this every frame.
void GameBoostHandler::SetAddMinutesText(size_t index) {
  if (_addMinutesShown == index) return;
  _addMinutesShown = index;
  if (engine::Label* label = _timeCountText.Get()) label->SetText(_addMinutesTexts[index]);
}

void GameBoostHandler::ShowRemaining(int32_t seconds) {
  // Called each frame of a boost, but the text is built only when the second changes: 300 gives
  // "05:00" and 1200 gives "20:00".
  if (seconds == _shownSeconds) return;
  _shownSeconds = seconds;
  engine::Label* label = _timerCountText.Get();
  if (!label) return;
  _timerText.clear();
  fmt::format_to(std::back_inserter(_timerText), "{:02}:{:02}", seconds / 60, seconds % 60);
  label->SetText(_timerText);
}

}  // namespace game
