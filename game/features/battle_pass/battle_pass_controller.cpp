// battle_pass_controller.cpp - points, the two tracks, claims, the random reward, previews,
// decorations and music themes.
#include "game/features/battle_pass/battle_pass_controller.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/features/battle_pass/battle_pass_item_ui.h"
#include "game/features/hidden_objects/hiden_object_controller.h"
#include "game/features/skins/skin_events.h"
#include "game/features/skins/skin_handler.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// Runs a reward ladder: points open steps on a free and a premium track, and past the last step a
// repeating random reward takes over. Load reads the authored tracks, OnStart adds the saved
// progress and builds one row per step, and UpdateBattlePassUI then turns the point count and item
// flags into row states, bars and the badge. A press goes through GetRewrad, which locks the item,
// to ClaimRoutine, which waits, pays and refreshes. Collected skin and music items also decide
// which decorations and themes can be picked.
constexpr glm::vec4 kGold{254.0f / 255.0f, 218.0f / 255.0f, 10.0f / 255.0f, 1.0f};
constexpr glm::vec4 kWhite{1.0f};
constexpr float kBadgeEvery = 1.0f;  // seconds between looks at the HUD badge

constexpr float kBarTime = 1.5f;     // seconds the bars and the list take to a new value

// Moves a bar's fill to `to` over kBarTime (a bar already there is left alone).
void AnimateFill(engine::World& world, engine::Image* image, float to) {
  if (!image) return;
  engine::TweenManager& tweens = engine::TweenManager::Of(world);
  // The old tween goes before the comparison: a bar that happens to stand at `to` while still
  // moving to an earlier target would otherwise be carried past it.
  tweens.KillTarget(image);
  if (std::abs(image->FillAmount() - to) < 1e-4f) return;
  tweens.FillTo(image, [image] { return image->FillAmount(); }, [image](float value) { image->SetFillAmount(value); }, to,
                kBarTime);
}

void SetIfChanged(engine::PreferenceStore& store, std::string_view key, int32_t value) {
  // Skips the write when the stored value already matches. The fallback of value + 1 differs from
  // value, so a read that falls back leads to a write and not to a false match.
  if (!store.HasKey(key) || store.GetInt(key, value + 1) != value) store.SetInt(key, value);
}

}  // namespace

// ---- records -----------------------------------------------------------------------------------

std::string BattlePassItem::SaveKey() const {
  // A premium item with saveName "palm" and rewardCount 3 is kept under
  // "palm.battlepass.premium.3". Changing any of the three parts changes the key, and the item
  // then reads as not collected.
  return fmt::format("{}.battlepass.{}.{}", saveName, premium ? "premium" : "simple", rewardCount);
}

void BattlePassItem::Load(engine::Fields& f) {
  // Clamped before the cast so that authored data can't produce a kind PayItem has no case for: 9
  // becomes 7.
  rewardType = static_cast<RewardType>(std::clamp(f.Int("rewardType", 0), 0, 7));
  rewardCount = f.Int("rewardCount", rewardCount);
  saveName = f.String("saveName", saveName);
  displayedText = f.String("displayedText", displayedText);
  icon = f.String("icon", icon);
}

void BattlePassRandomReward::Load(engine::Fields& f) {
  icon = f.String("icon", icon);
  name = f.String("name", name);
  textColor = f.Color("textColor", textColor);
  minRewardCount = f.Int("minRewardCount", minRewardCount);
  // The minimum is read first because it is the floor for the maximum: an authored 5 and 2 becomes
  // 5..5, never a reversed range.
  maxRewardCount = std::max(minRewardCount, f.Int("maxRewardCount", maxRewardCount));
}

// ---- start -----------------------------------------------------------------------------------

BattlePassController* BattlePassController::Instance() {
  static engine::SingleInstance<BattlePassController> instance;
  return instance.Get();
}

void BattlePassController::Load(engine::Fields& f) {
  f.LoadRecords("_simpleBattlePassItems", _simpleBattlePassItems);
  f.LoadRecords("_premiumBattlePassItems", _premiumBattlePassItems);
  // The flag comes from the list the record stands in, not from the record. SaveKey and GetRewrad
  // depend on it to pick the right key and the right track.
  for (BattlePassItem& item : _premiumBattlePassItems) item.premium = true;
  // At least 1, because the bars, the scroll position and GetPointForFlyIcon divide by it.
  _allRewardPointCost = std::max(1, f.Int("_allRewardPointCost", _allRewardPointCost));
  _randomRewardPointCost = std::max(1, f.Int("_randomRewardPointCost", _randomRewardPointCost));
  _rewardPopupID = f.Int("_rewardPopupID", _rewardPopupID);
  _descriptionPopupID = f.Int("_descriptionPopupID", _descriptionPopupID);
  _previewPopupID = f.Int("_previewPopupID", _previewPopupID);
  f.LoadRecords("_randomRewardItems", _randomRewardItems);
  // Without the field the built-in theme list stays; an authored list replaces it as a whole.
  if (f.Has("_musicThemes")) _musicThemes = f.Strings("_musicThemes");
  _stepTemplate = f.String("_stepTemplate", _stepTemplate);
  f.Ref("_stepList", _stepList);
  f.Ref("_scrollRect", _scrollRect);
  f.RefList("_uiPanels", _uiPanels);
  f.Ref("_rewardedIcon", _rewardedIcon);
  f.Ref("_rewardedCountText", _rewardedCountText);
  f.Ref("_descriptionIcon", _descriptionIcon);
  f.Ref("_descriptionText", _descriptionText);
  f.Ref("_randomRewardIcon", _randomRewardIcon);
  f.Ref("_randomRewardCountText", _randomRewardCountText);
  f.Ref("_randomRewardProgressSlider", _randomRewardProgressSlider);
  f.Ref("_currentRandomCoinsCount", _currentRandomCoinsCount);
  f.Ref("_currentCoinsCount", _currentCoinsCount);
  f.Ref("_collectRandomRewardButton", _collectRandomRewardButton);
  f.Ref("_previewBackButton", _previewBackButton);
  f.Ref("_rewardPopupButton", _rewardPopupButton);
  f.Ref("_descriptionPopupButton", _descriptionPopupButton);
  f.Ref("_indicator", _indicator);
}

void BattlePassController::OnCreate() {
  const auto bind = [this](const engine::Handle<engine::SceneObject>& object, auto call) {
    engine::SceneObject* o = object.Get();
    // A reference that is empty or has no Button is skipped, so a scene may leave out some of
    // these controls. The subscription is tied to the controller's lifetime, as the callbacks
    // capture `this`.
    if (engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr)
      button->onClick.Subscribe(Lifetime(), call);
  };
  bind(_collectRandomRewardButton, [this] { GetRandomReward(); });
  // A new language: every text of the window again (the rows follow on their own).
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    UpdateRandomRewardUI();
    UpdateBattlePassUI();
  });
  bind(_previewBackButton, [this] { ChangePreview(false); });
  // The popups' own buttons only close them: the claim pays when its routine says so.
  bind(_rewardPopupButton, [this] {
    if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_rewardPopupID);
  });
  bind(_descriptionPopupButton, [this] {
    if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_descriptionPopupID);
  });
}

void BattlePassController::OnStart() {
  // The report lists the season's counters from the start, also while they are 0.
  EventCounters::Of(GetWorld()).Add("battlePassClaims", 0);
  EventCounters::Of(GetWorld()).Add("skinChanges", 0);
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // A negative saved count is treated as 0, which keeps the step arithmetic at or above the first
  // step.
  _coinsCount = std::max(0, store.GetInt(CoinsKey, 0));
  _mainMaxProgress = 0;
  // The collected flags have to be in before the refresh, which derives the row states from them,
  // and before the theme check at the end, which looks for collected music items.
  for (std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (BattlePassItem& item : *track) item.isCollected = store.GetInt(item.SaveKey(), 0) == 1;
  // The ladder ends with the longer track.
  _mainMaxProgress = StepCount() * _allRewardPointCost;
  // The order matters: the rows must exist before UpdateBattlePassUI can fill them, and the random
  // offer must be loaded before its button and slider are set.
  BuildSteps();
  LoadRandomReward();
  UpdateBattlePassUI();
  const int32_t theme = store.GetInt(MusicThemeKey, 1);
  // A saved theme whose reward isn't collected, or that is out of range, falls back to theme 1.
  // PlayTheme checks the range again, so an empty theme list plays nothing.
  PlayTheme(IsMusicThemeUnlocked(theme) ? theme : 1);
}

int32_t BattlePassController::StepCount() const {
  // Tracks of 10 and 8 items make 10 steps; the last two rows then have no cell on the shorter
  // side.
  return static_cast<int32_t>(std::max(_simpleBattlePassItems.size(), _premiumBattlePassItems.size()));
}

// One row per step: the free reward left, the step's marker and points in the middle, the
// premium reward right.
void BattlePassController::BuildSteps() {
  if (_stepsBuilt) return;
  // Set before anything can fail, so a missing list or template is reported once and not tried
  // again. Claims and points work without rows, as the refresh goes through handles and skips
  // empty ones.
  _stepsBuilt = true;
  engine::SceneObject* list = _stepList.Get();
  if (!list) {
    engine::Log::Info("BattlePass: no step list in this scene; the rewards are kept without rows");
    return;
  }
  for (int32_t step = 0; step < StepCount(); ++step) {
    engine::SceneObject* row = engine::Instantiate(GetWorld(), _stepTemplate, list);
    if (!row) {
      engine::Log::Error(fmt::format("BattlePass: the step template \"{}\" can't be made", _stepTemplate));
      return;
    }
    row->SetName(fmt::format("Step{}", step + 1));
    // Kept in step order: UpdateBattlePassUI and GetPointForFlyIcon use the position in this list
    // as the step index.
    _steps.push_back(row->GetHandle());
    if (engine::SceneObject* points = row->Find("Marker/Points"))
      if (auto* label = points->GetComponent<engine::Label>()) label->SetText(std::to_string((step + 1) * _allRewardPointCost));
    const auto fill = [&](const char* cellName, std::vector<BattlePassItem>& track) {
      engine::SceneObject* cell = row->Find(cellName);
      if (!cell) return;
      BattlePassItemUI* ui = cell->GetComponent<BattlePassItemUI>();
      if (!ui || step >= static_cast<int32_t>(track.size())) {
        cell->SetActive(false);  // the shorter track has nothing here
        return;
      }
      BattlePassItem& item = track[static_cast<size_t>(step)];
      // The item keeps a handle to its cell, which is how later refreshes and claims reach the
      // row. The cell in turn gets the item by reference, so the tracks must not be resized after
      // this.
      item.battlePassItemUI = ui->HandleAs<BattlePassItemUI>();
      ui->Init(*this, item, step);
    };
    fill("Free", _simpleBattlePassItems);
    fill("Premium", _premiumBattlePassItems);
  }
}

// ---- points and the bar ----------------------------------------------------------------------

void BattlePassController::AddCoins(int32_t count) {
  // Only the count changes here. The rows and bars follow at the next UpdateBattlePassUI, the
  // badge at its next timed look.
  if (count <= 0) return;
  // Points only grow; a sum past the integer range stays at its top.
  _coinsCount = static_cast<int32_t>(std::min<int64_t>(int64_t{_coinsCount} + count, INT32_MAX));
}

// Gives 3 for collected, 2 for claimable and 1 for not reached yet. Index 0 needs one full step of
// points: at a cost of 100, 250 points make indexes 0 and 1 claimable, and index 2 needs 300. The
// product is taken in 64 bits so that a high step can't overflow.
int32_t BattlePassController::ItemState(const BattlePassItem& item, int32_t index) const {
  if (item.isCollected) return 3;
  return int64_t{_coinsCount} < int64_t{_allRewardPointCost} * (index + 1) ? 1 : 2;
}

void BattlePassController::UpdateBattlePassUI() {
  const int32_t steps = StepCount();
  // Each step's marker is gold once reached, and its bar segment (the line down to the next
  // marker) fills with the points made within the step.
  for (int32_t i = 0; i < static_cast<int32_t>(_steps.size()); ++i) {
    engine::SceneObject* row = _steps[static_cast<size_t>(i)].Get();
    if (!row) continue;
    // With a cost of 100 and 250 points, the third row has reach 300 and its bar fills to (250 -
    // 200) / 100 = 0.5. The rows before it clamp to 1 and the ones after it to 0.
    const int64_t reach = int64_t{_allRewardPointCost} * (i + 1);
    if (engine::SceneObject* marker = row->Find("Marker"))
      if (auto* image = marker->GetComponent<engine::Image>()) image->SetColor(_coinsCount >= reach ? kGold : kWhite);
    if (engine::SceneObject* bar = row->Find("Bar/Fill"))
      AnimateFill(GetWorld(), bar->GetComponent<engine::Image>(),
                  std::clamp(static_cast<float>(_coinsCount - (reach - _allRewardPointCost)) / _allRewardPointCost, 0.0f, 1.0f));
  }
  for (std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (size_t k = 0; k < track->size(); ++k) {
      BattlePassItem& item = (*track)[k];
      if (BattlePassItemUI* ui = item.battlePassItemUI.Get()) {
        ui->SetEnable(ItemState(item, static_cast<int32_t>(k)));
        // Set after the state, because ItemState knows nothing of a running claim and still says 2
        // while the popup is up.
        ui->SetClaiming(item.isClaiming);
      }
    }
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  // Past the end the counter changes its goal from the ladder's length to the random reward's
  // target, and only then does the slider leave 0. At 1200 points with a target of 1500 it stands
  // at 0.8.
  const bool pastEnd = _coinsCount >= _mainMaxProgress;
  const int32_t target = RandomRewardTarget();
  if (engine::Label* label = _currentCoinsCount.Get())
    label->SetText(texts.Localize("BattlePass.Points", _coinsCount));
  if (engine::Label* label = _currentRandomCoinsCount.Get())
    label->SetText(pastEnd ? fmt::format("{} / {}", _coinsCount, target) : fmt::format("{} / {}", _coinsCount, _mainMaxProgress));
  AnimateFill(GetWorld(), _randomRewardProgressSlider.Get(),
              pastEnd && target > 0 ? std::min(1.0f, static_cast<float>(_coinsCount) / target) : 0.0f);
  if (engine::SceneObject* button = _collectRandomRewardButton.Get()) {
    const bool ready = RandomRewardReady();
    // The object is switched only on a real change, so a refresh that changes nothing doesn't
    // touch its active state.
    if (button->ActiveSelf() != ready) button->SetActive(ready);
  }
  // Show the step being worked on near the top of the list.
  if (engine::ScrollView* scroll = _scrollRect.Get(); scroll && steps > 1) {
    // Position 1 is the start of the list and 0 its end. With a cost of 100, 11 steps and 350
    // points, reached is 2.5 and the list moves to 1 - 2.5 / 10 = 0.75. Taking off one step keeps
    // the last reached row in view above the current one.
    const float reached = std::clamp(static_cast<float>(_coinsCount) / _allRewardPointCost - 1.0f, 0.0f, static_cast<float>(steps - 1));
    engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
    // The player or an earlier refresh may have left a tween running on this list; two at once
    // would pull it to different positions.
    tweens.KillTarget(scroll);
    tweens.Float(scroll, [scroll] { return scroll->NormalizedPosition(); },
                 [scroll](float position) { scroll->SetNormalizedPosition(position); },
                 1.0f - reached / static_cast<float>(steps - 1), kBarTime);
  }
  RefreshBadge();
}

glm::vec2 BattlePassController::GetPointForFlyIcon() const {
  if (_steps.empty()) return glm::vec2(0.0f);
  // Picks the marker the points are working toward: 250 points at a cost of 100 give index 2, the
  // third row. Past the ladder's end it stays on the last row. Without rows or a marker the result
  // is (0, 0).
  const int32_t k = std::clamp(_coinsCount / _allRewardPointCost, 0, static_cast<int32_t>(_steps.size()) - 1);
  engine::SceneObject* row = _steps[static_cast<size_t>(k)].Get();
  engine::SceneObject* marker = row ? row->Find("Marker") : nullptr;
  const engine::UiTransform* rect = marker ? engine::UiTransform::Find(*marker) : nullptr;
  return rect ? rect->ScreenPosition() : glm::vec2(0.0f);
}

BattlePassItem* BattlePassController::Item(bool premium, int32_t index) {
  std::vector<BattlePassItem>& track = premium ? _premiumBattlePassItems : _simpleBattlePassItems;
  // The pointer leads into the track itself, which is what GetRewrad needs to work out the index.
  // An index outside the track gives null.
  return index >= 0 && index < static_cast<int32_t>(track.size()) ? &track[static_cast<size_t>(index)] : nullptr;
}

bool BattlePassController::AnyClaimReady() const {
  for (const std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (size_t k = 0; k < track->size(); ++k)
      if (!(*track)[k].isClaiming && ItemState((*track)[k], static_cast<int32_t>(k)) == 2) return true;
  // The random reward counts too, so the badge can stay on after both tracks are fully collected.
  return RandomRewardReady();
}

void BattlePassController::RefreshBadge() {
  engine::SceneObject* badge = _indicator.Get();
  if (!badge) return;
  const HidenObjectController* gifts = HidenObjectController::Instance();
  // The badge also covers the hidden-object gifts, whose state changes without a call to this
  // controller. That is why OnLateFrame looks again on a timer.
  const bool show = AnyClaimReady() || (gifts && gifts->AnyExchangeReady());
  if (badge->ActiveSelf() != show) badge->SetActive(show);
}

void BattlePassController::OnLateFrame() {
  _badgeCheck -= GetWorld().GetClock().DeltaTime();
  if (_badgeCheck > 0.0f) return;
  // Restarts at the full second instead of adding to the remainder, so a long frame leads to one
  // look and not to several in a row.
  _badgeCheck = kBadgeEvery;
  RefreshBadge();
}

// ---- claims ----------------------------------------------------------------------------------

void BattlePassController::GetRewrad(BattlePassItem* item) {
  // The claiming flag stops a second press during the wait, when isCollected is still false and
  // the reward could otherwise be paid twice.
  if (!item || item->isCollected || item->isClaiming) return;
  const std::vector<BattlePassItem>& track = item->premium ? _premiumBattlePassItems : _simpleBattlePassItems;
  // The index comes from the item's place in memory, so the pointer must lead into the track its
  // premium flag names, as the ones from Item do. A copy of an item won't work here.
  const int32_t index = static_cast<int32_t>(item - track.data());
  if (index < 0 || index >= static_cast<int32_t>(track.size()) || ItemState(*item, index) != 2) return;
  // From the press on the row is inert: the routine below is the only claim.
  item->isClaiming = true;
  if (BattlePassItemUI* ui = item->battlePassItemUI.Get()) ui->SetClaiming(true);
  StartRoutine(ClaimRoutine(item));
}

engine::Routine BattlePassController::ClaimRoutine(BattlePassItem* item) {
  UIPanelsController* panels = UIPanelsController::Instance();
  // The popup is filled before it is shown, so it never appears with the previous reward's icon or
  // count.
  if (engine::Image* icon = _rewardedIcon.Get()) icon->SetSprite(item->icon);
  if (engine::Label* title = _rewardedCountText.Get())
    title->SetText(LocalizationManager::Of(GetWorld()).Localize(item->displayedText, item->rewardCount));
  if (panels) panels->ShowPopup(_rewardPopupID);
  // Nothing is paid or saved until this wait is over. The item pointer is used again afterwards,
  // so the tracks must keep their storage while a claim runs.
  co_await engine::Seconds(kClaimTime);
  PayItem(*item);
  // Cleared whether or not the payment went through: a paid item is now collected, an unpaid one
  // can be pressed again.
  item->isClaiming = false;
  // The panels are looked up again because the instance from before the wait may be gone by now.
  if ((panels = UIPanelsController::Instance())) panels->ClosePopup(_rewardPopupID);
  UpdateBattlePassUI();
}

void BattlePassController::PayItem(BattlePassItem& item) {
  RewardDelivery* shop = FindFeature<RewardDelivery>(GetWorld());
  const int32_t n = item.rewardCount;
  // The arguments are amounts in the fixed order diamonds, spins, minutes, tickets, no-ad tickets,
  // with one of them set per reward. The result says whether there was a panel to pay through.
  const auto deliver = [&](int32_t diamonds, int32_t spins, int32_t minutes, int32_t tickets, int32_t noAds) {
    if (shop) shop->OnPurchaseComplete(diamonds, spins, minutes, tickets, noAds, false);
    else engine::Log::Error("BattlePass: no reward panel in this scene; the reward is not paid");
    return shop != nullptr;
  };
  // Stays true for the kinds that don't go through the panel; their signals give no answer that
  // could report a failure.
  bool paid = true;
  switch (item.rewardType) {
    case RewardType::diamonds: paid = deliver(n, 0, 0, 0, 0); break;
    case RewardType::tickets: paid = deliver(0, 0, 0, n, 0); break;
    case RewardType::noAdTickets: paid = deliver(0, 0, 0, 0, n); break;
    case RewardType::spins: paid = deliver(0, n, 0, 0, 0); break;
    case RewardType::timetravel: paid = deliver(0, 0, n, 0, 0); break;
    case RewardType::skin: SkinEvents::Of(GetWorld()).OnSkinChange.Raise(item.saveName, n, true); break;
    case RewardType::music: SkinEvents::Of(GetWorld()).OnMusicChange.Raise(item.saveName, n, true); break;
    case RewardType::scene:
      engine::Log::Error(fmt::format("BattlePass: \"{}\" is a scene reward, which pays nothing", item.saveName));
      break;
  }
  // Unpaid (no panel to pay through) stays claimable: nothing the player earned is lost.
  if (!paid) return;
  // Marked and saved only after the delivery. This flag also unlocks the matching decoration or
  // music theme, through IsDecorationUnlocked and IsMusicThemeUnlocked.
  item.isCollected = true;
  UtilityHelper::SaveStore(GetWorld()).SetInt(item.SaveKey(), 1);
  EventCounters::Of(GetWorld()).Add("battlePassClaims");
  if (auto* audio = GetWorld().FindService<engine::AudioSystem>()) audio->PlayEffect("reward");
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Success");
}

// ---- the random reward -----------------------------------------------------------------------

void BattlePassController::LoadRandomReward() {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  _isRandomRewardCollect = store.GetInt(RandomCollectKey, 0) == 1;
  _randomRewardShowCount = std::max(0, store.GetInt(RandomIdKey, 0));
  _randomRewardType = store.GetInt(RandomTypeKey, 0);
  _randomRewardCount = store.GetInt(RandomCountKey, 0);
  if (_randomRewardItems.empty()) return;
  // A count of 0 means no offer was ever made. SetRandomReward raises it to at least 1, so a later
  // start takes the path below and keeps the saved offer.
  if (_randomRewardShowCount == 0) {
    SetRandomReward();
    return;
  }
  // The offer stands as it was rolled; only one that no longer fits the authored kinds is
  // rolled again.
  const bool kindFits = _randomRewardType >= 0 && _randomRewardType < static_cast<int32_t>(_randomRewardItems.size());
  if (!kindFits) {
    engine::Log::Error(fmt::format("BattlePass: saved random reward kind {} is unknown; a new one is offered", _randomRewardType));
    // Only the kind and the amount are replaced. The show count stays, as this is still the same
    // offer in the sequence.
    _randomRewardType = engine::Random::Default().Range(0, static_cast<int>(_randomRewardItems.size()));
    RollRandomAmount();
  } else {
    const BattlePassRandomReward& kind = _randomRewardItems[static_cast<size_t>(_randomRewardType)];
    // Both ends are allowed: with 5..10, saved amounts of 5 and 10 stand, while 4 or 11 is rolled
    // again. This catches authored limits that changed after the offer was saved.
    if (_randomRewardCount < kind.minRewardCount || _randomRewardCount > kind.maxRewardCount) {
      engine::Log::Error(fmt::format("BattlePass: saved random reward amount {} is outside {}..{}; rolled again",
                                     _randomRewardCount, kind.minRewardCount, kind.maxRewardCount));
      RollRandomAmount();
    }
  }
  UpdateRandomRewardUI();
}

void BattlePassController::RollRandomAmount() {
  // The kind must already be a valid index; both callers check or roll it first.
  const BattlePassRandomReward& kind = _randomRewardItems[static_cast<size_t>(_randomRewardType)];
  // Equal limits skip the generator and give the minimum, so it is never asked for an empty range.
  _randomRewardCount = kind.maxRewardCount > kind.minRewardCount
                           ? engine::Random::Default().Range(kind.minRewardCount, kind.maxRewardCount)
                           : kind.minRewardCount;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // Saved at once, so a restart shows the same offer and can't be used to roll a better one.
  SetIfChanged(store, RandomTypeKey, _randomRewardType);
  SetIfChanged(store, RandomCountKey, _randomRewardCount);
}

void BattlePassController::SetRandomReward() {
  if (_randomRewardItems.empty()) return;
  _isRandomRewardCollect = false;
  // Counts the offers made, the current one included. The kind and amount are saved by
  // RollRandomAmount, this count and the cleared collect flag at the end.
  ++_randomRewardShowCount;
  _randomRewardType = engine::Random::Default().Range(0, static_cast<int>(_randomRewardItems.size()));
  RollRandomAmount();
  UpdateRandomRewardUI();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  SetIfChanged(store, RandomCollectKey, 0);
  SetIfChanged(store, RandomIdKey, _randomRewardShowCount);
}

void BattlePassController::UpdateRandomRewardUI() {
  // Also covers an empty list of kinds, where no index is valid and the controls keep what they
  // show.
  if (_randomRewardType < 0 || _randomRewardType >= static_cast<int32_t>(_randomRewardItems.size())) return;
  const BattlePassRandomReward& kind = _randomRewardItems[static_cast<size_t>(_randomRewardType)];
  if (engine::Image* icon = _randomRewardIcon.Get()) icon->SetSprite(kind.icon);
  if (engine::Label* label = _randomRewardCountText.Get()) {
    // Time travel is paid in minutes, so it shows minutes.
    label->SetText(_randomRewardType == TimeTravel
                       ? LocalizationManager::Of(GetWorld()).Localize("BattlePass.Minutes", _randomRewardCount)
                       : std::to_string(_randomRewardCount));
    label->SetColor(kind.textColor);
  }
}

bool BattlePassController::RandomRewardReady() const {
  // Both limits have to be met: the ladder must be finished even if the target is lower, and
  // without authored kinds the reward is never ready.
  return !_randomRewardItems.empty() && _coinsCount >= _mainMaxProgress && _coinsCount >= RandomRewardTarget();
}

void BattlePassController::GetRandomReward() {
  if (!RandomRewardReady()) return;
  RewardDelivery* shop = FindFeature<RewardDelivery>(GetWorld());
  // Leaves before anything changes, so the offer stays as it is and can be claimed once a panel is
  // there.
  if (!shop) {
    engine::Log::Error("BattlePass: no reward panel in this scene; the random reward waits");
    return;
  }
  const int32_t n = _randomRewardCount;
  switch (_randomRewardType) {
    case TimeTravel: shop->OnPurchaseComplete(0, 0, n, 0, 0, true); break;
    case Diamonds: shop->OnPurchaseComplete(n, 0, 0, 0, 0, true); break;
    case Spins: shop->OnPurchaseComplete(0, n, 0, 0, 0, true); break;
    case Tickets: shop->OnPurchaseComplete(0, 0, 0, n, 0, true); break;
    default: engine::Log::Error(fmt::format("BattlePass: random reward kind {} pays nothing", _randomRewardType)); break;
  }
  EventCounters::Of(GetWorld()).Add("battlePassClaims");
  // Comes after the payment, because it overwrites the kind and amount just paid. The refresh
  // follows so that the button and slider are judged against the new offer.
  SetRandomReward();
  UpdateBattlePassUI();
}

// ---- descriptions and previews -----------------------------------------------------------------

void BattlePassController::ShowRewardDescription(std::string_view title, std::string_view icon) {
  if (engine::Image* image = _descriptionIcon.Get()) image->SetSprite(icon);
  if (engine::Label* label = _descriptionText.Get()) label->SetText(title);
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_descriptionPopupID);
}

void BattlePassController::PreviewSkin(const BattlePassItem& item) {
  // Only skins can be tried on, and a collected one needs no preview.
  if (item.rewardType != RewardType::skin || item.isCollected) return;
  // The last argument is false for a look that is only shown, here and when the preview ends; a
  // claim or a choice raises the signal with true.
  SkinEvents::Of(GetWorld()).OnSkinChange.Raise(item.saveName, item.rewardCount, false);
  ChangePreview(true);
}

void BattlePassController::ChangePreview(bool show) {
  // A repeated call does nothing, so closing without an open preview neither closes the popup nor
  // raises the skin signals.
  if (_inPreview == show) return;
  _inPreview = show;
  for (const auto& handle : _uiPanels) {
    engine::SceneObject* object = handle.Get();
    if (!object) continue;
    auto* group = object->GetComponent<engine::OpacityGroup>();
    // The panels are hidden through their opacity and stay active. A group is added on first need,
    // and input is switched off along with it, as a panel at alpha 0 could otherwise still take
    // the touches meant for the scene.
    if (!group) group = object->AddComponent<engine::OpacityGroup>();
    group->SetAlpha(show ? 0.0f : 1.0f);
    group->SetInteractable(!show);
    group->SetBlocksInput(!show);
  }
  UIPanelsController* panels = UIPanelsController::Instance();
  if (panels) {
    if (show) panels->ShowPopup(_previewPopupID);
    else panels->ClosePopup(_previewPopupID);
  }
  if (show) return;
  // The preview is over: every holder goes back to the look the player chose.
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // Goes through all skin names and not just the previewed one, so it doesn't have to remember
  // what was tried on. A name with no saved choice goes back to 0, the starting look.
  for (const std::string& name : SkinNames())
    SkinEvents::Of(GetWorld()).OnSkinChange.Raise(name, store.GetInt(SkinHandler::CurrentSkinKey(name), 0), false);
}

// ---- season options ----------------------------------------------------------------------------

std::vector<std::string> BattlePassController::SkinNames() const {
  // The set removes repeats, so a skin that appears in several steps or in both tracks gets one
  // signal per change. The names come out sorted.
  std::set<std::string> names;
  for (const std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (const BattlePassItem& item : *track)
      if (item.rewardType == RewardType::skin) names.insert(item.saveName);
  return {names.begin(), names.end()};
}

int32_t BattlePassController::DecorationCount() const {
  int32_t variants = 0;
  for (const std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (const BattlePassItem& item : *track)
      if (item.rewardType == RewardType::skin) variants = std::max(variants, item.rewardCount);
  // One more than the highest skin number, because the starting look counts as set 1: with skin
  // rewards up to 4 the ids run from 1 to 5. Without skin rewards only set 1 is left.
  return variants + 1;
}

bool BattlePassController::IsDecorationUnlocked(int32_t id) const {
  // Set ids are one above the skin numbers: collecting a skin item with rewardCount 3 unlocks set
  // 4. Set 1 is the starting look and needs no reward.
  if (id == 1) return true;
  for (const std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (const BattlePassItem& item : *track)
      if (item.rewardType == RewardType::skin && item.isCollected && item.rewardCount == id - 1) return true;
  return false;
}

void BattlePassController::ChangeAvailbleSkins(int32_t id) {
  if (id < 1 || id > DecorationCount() || !IsDecorationUnlocked(id)) {
    engine::Log::Info(fmt::format("BattlePass: decoration set {} is not unlocked; the island keeps its look", id));
    return;
  }
  // Takes the one off again, so set 4 raises skin number 3 and set 1 raises 0. The number goes to
  // every skin name, whichever item unlocked the set.
  for (const std::string& name : SkinNames()) SkinEvents::Of(GetWorld()).OnSkinChange.Raise(name, id - 1, true);
}

bool BattlePassController::IsMusicThemeUnlocked(int32_t id) const {
  // The range comes first, so theme 1 is open only if there is a theme at all, and a reward can't
  // unlock one beyond the list.
  if (id < 1 || id > MusicThemeCount()) return false;
  if (id == 1) return true;
  for (const std::vector<BattlePassItem>* track : {&_simpleBattlePassItems, &_premiumBattlePassItems})
    for (const BattlePassItem& item : *track)
      if (item.rewardType == RewardType::music && item.isCollected && item.rewardCount == id) return true;
  return false;
}

void BattlePassController::ChangeAvailbleMusic(int32_t id) {
  if (!IsMusicThemeUnlocked(id)) {
    engine::Log::Info(fmt::format("BattlePass: music theme {} is locked; the current one plays on", id));
    return;
  }
  PlayTheme(id);
}

void BattlePassController::PlayTheme(int32_t id) {
  if (id < 1 || id > MusicThemeCount()) return;
  // The choice is remembered even without an audio system, which only means that nothing is heard.
  _currentMusicTheme = id;
  if (engine::AudioSystem* audio = GetWorld().FindService<engine::AudioSystem>())
    audio->PlayMusic(_musicThemes[static_cast<size_t>(id - 1)]);
}

}  // namespace game
