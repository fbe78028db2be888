// shop_controller.cpp - reward panel, free diamonds, exchange.
#include "game/features/shop/shop_controller.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/short_scale_string.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {

// Picture index of each kind (index 3 is not used by the panel's kinds).
constexpr std::array<size_t, ShopController::kKindCount> kPictureOfKind{0, 1, 2, 4, 5};

// Adds in 64 bits so the sum can't wrap, then stops at the int32 maximum: 2147483640 plus 20 gives
// 2147483647. A negative b counts as 0, so an amount can't shrink here: 5 and -3 give 5.
int32_t AddClamped(int32_t a, int32_t b) {
  const int64_t sum = static_cast<int64_t>(a) + std::max<int32_t>(b, 0);
  return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

// An unset or vanished object is passed over, so a scene may leave out the badge or a button.
void SetShown(const engine::Handle<engine::SceneObject>& object, bool shown) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

ShopController* ShopController::Instance() {
  static engine::SingleInstance<ShopController> instance;
  return instance.Get();
}

// Every field is optional. The lists are replaced only when the scene names them, and the numbers
// pass their own current value as the fallback, so an absent field keeps the default from the
// header.
void ShopController::Load(engine::Fields& f) {
  if (f.Has("_popupIDs")) _popupIDs = f.Ints("_popupIDs");
  _shopWindow = f.Int("_shopWindow", _shopWindow);
  _freeDiamondsReward = f.Int("_freeDiamondsReward", _freeDiamondsReward);
  if (f.Has("_purchaseItemIcons")) _purchaseItemIcons = f.Strings("_purchaseItemIcons");
  if (f.Has("_purchaseItemSmallIcons")) _purchaseItemSmallIcons = f.Strings("_purchaseItemSmallIcons");
  f.Ref("_purchaseCompletedRewardCountText", _purchaseCompletedRewardCountText);
  f.Ref("_purchaseCompletedImage", _purchaseCompletedImage);
  f.Ref("_purchaseCompletedSmallImage", _purchaseCompletedSmallImage);
  f.Ref("_freeDiamondsIndicator", _freeDiamondsIndicator);
  f.Ref("_freeDiamondsButton", _freeDiamondsButton);
  f.Ref("_freeDiamondsCollectButton", _freeDiamondsCollectButton);
  f.Ref("_waitingFreeDiamondsButton", _waitingFreeDiamondsButton);
  f.Ref("_waitingFreeDiamondsText", _waitingFreeDiamondsText);
  f.Ref("_takeButton", _takeButton);
  f.Ref("_takeAllButton", _takeAllButton);
  f.Ref("_exchangeButton", _exchangeButton);
}

// Binds one button to one method. An object that is missing or has no Button is skipped without a
// log line. The lambda holds a bare `this`, so the subscription is tied to Lifetime().
void ShopController::Subscribe(const engine::Handle<engine::SceneObject>& object, void (ShopController::*call)()) {
  engine::SceneObject* o = object.Get();
  engine::Button* button = o ? o->GetComponent<engine::Button>() : nullptr;
  if (button) button->onClick.Subscribe(Lifetime(), [this, call] { (this->*call)(); });
}

void ShopController::OnCreate() {
  // The countdown text "00:29:59" takes 8 characters, so the reserved room covers it and
  // ShowCountdown can refill the same string each second.
  _countdown.reserve(20);
  Subscribe(_takeButton, &ShopController::takeReward);
  Subscribe(_takeAllButton, &ShopController::takeAllReward);
  Subscribe(_exchangeButton, &ShopController::ChangeDiamonds);
  Subscribe(_freeDiamondsButton, &ShopController::FreeDiamondsByAd);
}

void ShopController::OnStart() {
  // The saved wait is read before the first OnFrame, which needs _waiting and _lsSecond to be
  // right. The pending amounts must be loaded before ShownKind is asked below.
  CheckFreeButton();
  LoadPending();
  // A bundle left in the panel last time is offered again.
  if (ShownKind()) SetPurchasePanel();
}

void ShopController::OnFocus(bool focused) {
  // The wait is measured from a saved start and not counted down, so time spent in the background
  // is included. Reading it again on return also catches a device clock that was put back
  // meanwhile.
  if (focused) CheckFreeButton();
}

// ---- the reward panel ------------------------------------------------------------------------

void ShopController::OnPurchaseComplete(int32_t diamonds, int32_t spins, int32_t timeTravelCount,
                                        int32_t ticketsCount, int32_t noAdTicketsCount, bool usePopup) {
  // The array must follow the order of Kind, because its index is used as the kind everywhere
  // else. A call with (20, 3, 0, 0, 0) adds 20 diamonds and 3 spins.
  const std::array<int32_t, kKindCount> bundle{diamonds, spins, timeTravelCount, ticketsCount, noAdTicketsCount};
  bool any = false;
  for (size_t kind = 0; kind < bundle.size(); ++kind) {
    // Zero and negative amounts are ignored. A bundle with nothing above zero leaves at the check
    // after the loop: it isn't counted, saved or shown.
    if (bundle[kind] <= 0) continue;
    _pending[kind] = AddClamped(_pending[kind], bundle[kind]);
    any = true;
  }
  if (!any) return;
  EventCounters::Of(GetWorld()).Add("shopBundles");
  // Saved before anything is shown or paid, so closing the game while the panel is open keeps the
  // bundle.
  SavePending();
  // The direct way out is takeAllReward, which also pays amounts still pending from earlier
  // bundles, not just this one.
  if (usePopup && PanelCanShow())
    SetPurchasePanel();
  else
    takeAllReward();
}

// The shown kind is worked out from _pending on every call and not stored, so it can't disagree
// with the amounts. With {0, 3, 0, 10, 0} and no SpinWallet the spins are skipped and Tickets is
// returned.
std::optional<ShopController::Kind> ShopController::ShownKind() const {
  for (int kind = 0; kind < kKindCount; ++kind)
    if (_pending[static_cast<size_t>(kind)] > 0 && CanPay(static_cast<Kind>(kind))) return static_cast<Kind>(kind);
  return std::nullopt;
}

// The index is checked against both ends of the popup list before it is used, and the entry must
// still have a live panel. On false OnPurchaseComplete pays at once, and OnFrame doesn't try to
// reopen the panel.
bool ShopController::PanelCanShow() const {
  const UIPanelsController* panels = UIPanelsController::Instance();
  const int id = PanelPopup();
  return panels && id >= 0 && id < static_cast<int>(panels->Popups().size()) &&
         panels->Popups()[static_cast<size_t>(id)].panel.Get();
}

void ShopController::SetPurchasePanel() {
  const std::optional<Kind> kind = ShownKind();
  if (!kind) return;
  // The popup is opened only when it isn't up yet. When takeReward moves on to the next kind, just
  // the amount and the pictures change in the open panel.
  if (UIPanelsController* panels = UIPanelsController::Instance())
    if (!panels->IsPopupShown(PanelPopup())) panels->ShowPopup(PanelPopup());
  // The picture is not the kind's own number: Tickets is kind 3 but uses picture 4, and
  // NoAdTickets is kind 4 but uses picture 5.
  const size_t picture = kPictureOfKind[static_cast<size_t>(*kind)];
  if (engine::Label* label = _purchaseCompletedRewardCountText.Get()) {
    std::string number;
    ShortScaleString::parseInt(number, Pending(*kind), 1, 10000, true);
    label->SetText(fmt::format("+{}", number));
  }
  // An authored icon list may be shorter than the picture index; the image then keeps the sprite
  // it has.
  if (engine::Image* image = _purchaseCompletedImage.Get(); image && picture < _purchaseItemIcons.size())
    image->SetSprite(_purchaseItemIcons[picture]);
  if (engine::Image* image = _purchaseCompletedSmallImage.Get(); image && picture < _purchaseItemSmallIcons.size())
    image->SetSprite(_purchaseItemSmallIcons[picture]);
}

// Pays, saves, then decides what to show. With 20 diamonds and 3 spins pending, the first call
// pays 20, saves "0,3,0,0,0" and shows +3; the second pays the spins, removes the saved key and
// closes the popup. ShownKind is asked again after the payment because Pay has set the amount to
// zero.
void ShopController::takeReward() {
  const std::optional<Kind> kind = ShownKind();
  if (kind) Pay(*kind);
  SavePending();
  if (ShownKind()) {
    SetPurchasePanel();
    return;
  }
  if (UIPanelsController* panels = UIPanelsController::Instance())
    if (panels->IsPopupShown(PanelPopup())) panels->ClosePopup(PanelPopup());
}

// Kinds whose feature is absent keep their amounts in _pending and in the saved text, but the
// popup closes all the same. OnFrame won't reopen it for them, since ShownKind skips them too.
void ShopController::takeAllReward() {
  for (int kind = 0; kind < kKindCount; ++kind)
    if (_pending[static_cast<size_t>(kind)] > 0 && CanPay(static_cast<Kind>(kind))) Pay(static_cast<Kind>(kind));
  SavePending();
  if (UIPanelsController* panels = UIPanelsController::Instance())
    if (panels->IsPopupShown(PanelPopup())) panels->ClosePopup(PanelPopup());
}

// Must stay in step with Pay, which uses the same objects without a null check. The default covers
// diamonds, tickets and no-ad tickets, which all go through GameController. A new kind with its
// own feature needs a case in both.
bool ShopController::CanPay(Kind kind) const {
  engine::World& world = GetWorld();
  switch (kind) {
    case Kind::Spins:
      return FindFeature<SpinWallet>(world) != nullptr;
    case Kind::TimeTravel:
      return FindFeature<TimeTravelOperations>(world) != nullptr;
    default:
      return GameController::Instance() != nullptr;
  }
}

// Call it only after CanPay has said yes for the kind. Saving is left to the callers, so
// takeAllReward writes once for the whole bundle.
void ShopController::Pay(Kind kind) {
  int32_t& amount = _pending[static_cast<size_t>(kind)];
  if (amount <= 0) return;
  const int32_t paid = amount;
  // Cleared before the payout, so a call that comes back here while the payout runs finds 0 and
  // can't pay the same amount twice.
  amount = 0;
  engine::World& world = GetWorld();
  GameController* game = GameController::Instance();
  switch (kind) {
    case Kind::Diamonds:
      game->UpdateDiamonds(paid);
      if (GameUI* hud = GameUI::Instance()) hud->FlyDiamond();
      break;
    case Kind::Spins:
      FindFeature<SpinWallet>(world)->AddFreeSpins(paid);
      break;
    // 30 minutes become 1800 seconds. The product is made in 64 bits; 35791394 minutes is the
    // largest count that still fits in int32 seconds.
    case Kind::TimeTravel:
      // Minutes of production; a huge count stops at the longest travel seconds can say.
      FindFeature<TimeTravelOperations>(world)->TimeBoostSimple(
          static_cast<int32_t>(std::min<int64_t>(int64_t{paid} * 60, std::numeric_limits<int32_t>::max())));
      break;
    case Kind::Tickets:
      game->UpdateTickets(paid);
      break;
    case Kind::NoAdTickets:
      game->UpdateNoAdTickets(paid);
      break;
  }
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->PlayAudioClip("reward", 1.0f);
  if (auto* haptics = FindFeature<HapticsOperations>(world)) haptics->TriggerTaptic("Success");
}

// ---- saving what is pending ------------------------------------------------------------------

void ShopController::SavePending() {
  // One number per kind, in the order of Kind, joined by commas: 20 diamonds and 3 spins give
  // "20,3,0,0,0". LoadPending expects exactly this form, so the two must change together.
  std::string text;
  bool any = false;
  for (size_t kind = 0; kind < _pending.size(); ++kind) {
    if (kind) text += ',';
    text += std::to_string(_pending[kind]);
    any = any || _pending[kind] > 0;
  }
  // With nothing pending there is no text to keep, and the key is deleted below instead of storing
  // five zeros.
  if (!any) text.clear();
  // Callers save freely, even when nothing changed; the comparison with the last text keeps the
  // store from being written for nothing.
  if (text == _savedPending) return;
  _savedPending = text;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (text.empty())
    store.DeleteKey(PendingKey);
  else
    store.SetString(PendingKey, text);
}

void ShopController::LoadPending() {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (!store.HasKey(PendingKey)) return;
  const std::string text = store.GetString(PendingKey, "");
  // The numbers are parsed into a separate array and reach _pending only when the whole text is
  // good, so a damaged text can't deliver part of a bundle.
  std::array<int32_t, kKindCount> read{};
  const char* at = text.data();
  const char* end = text.data() + text.size();
  bool good = true;
  for (size_t kind = 0; kind < read.size() && good; ++kind) {
    const auto [next, error] = std::from_chars(at, end, read[kind]);
    // Each number must parse, be zero or more, and be followed by a comma, except the last, which
    // must end the text. "20,3" fails at the second number because the text ends there; a sixth
    // number fails because the fifth isn't at the end.
    good = error == std::errc() && read[kind] >= 0 && (kind + 1 == read.size() ? next == end : next != end && *next == ',');
    at = next + 1;
  }
  if (!good) {
    engine::Log::Error(fmt::format("Shop: pending rewards \"{}\" can't be read; nothing is pending", text));
    return;
  }
  for (size_t kind = 0; kind < read.size(); ++kind) _pending[kind] = AddClamped(_pending[kind], read[kind]);
  _savedPending = text;
}

// ---- exchange --------------------------------------------------------------------------------

void ShopController::ChangeDiamonds() {
  GameController* game = GameController::Instance();
  // Checked before the tickets are taken, so an exchange can't be half done: without a game or
  // enough tickets nothing is changed.
  if (!game || !game->CanUseTickets(kExchangeTickets)) return;
  game->UpdateTickets(-kExchangeTickets);
  EventCounters::Of(GetWorld()).Add("ticketExchanges");
  // The diamonds take the same way as a bought bundle, so they are added to what is pending and
  // saved before the panel shows.
  OnPurchaseComplete(kExchangeDiamonds, 0, 0, 0, 0, true);
}

// ---- free diamonds ---------------------------------------------------------------------------

void ShopController::FreeDiamondsByAd() {
  // A tap during the wait or while the shop's own video is up does nothing. The video is given the
  // address of _adShowing for this purpose.
  if (_waiting || _adShowing) return;
  engine::World& world = GetWorld();
  if (RewardedTasks* tasks = FindFeature<RewardedTasks>(world)) {
    tasks->SetCurrentTask(-1);
    tasks->SimpleRewardByAd();
    return;
  }
  // No tasks manager: the shop runs the video and pays its own record.
  GameController* game = GameController::Instance();
  // The diamonds are paid through GameController, so without one no video is started.
  if (!game) return;
  RewardedVideo video;
  video.placement = "ad_free_diamonds";
  video.showing = &_adShowing;
  // Both the diamonds and the wait hang on the reward, so a video that brings none leaves the
  // offer available.
  video.onReward = [this] {
    OnPurchaseComplete(_freeDiamondsReward, 0, 0, 0, 0, true);
    OnFreeDiamondsCollect();
  };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo)
    engine::Log::Info("Shop: no rewarded video to show for the free diamonds");
}

// Starts the wait in memory and in the store at the same moment, so a restart goes on from the
// same start. Collected at 12:00, the offer is back at 12:30.
void ShopController::OnFreeDiamondsCollect() {
  EventCounters::Of(GetWorld()).Add("freeDiamonds");
  _lsSecond = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  TimeManager::WriteSavedTime(UtilityHelper::SaveStore(GetWorld()), FreeDiamondsKey, _lsSecond);
  ShowFreeState(true);
}

void ShopController::CheckFreeButton() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  // ReadSavedTime gives no time both for an absent and for an unreadable text. Only the absent one
  // means the offer is free, so the raw text is looked at separately.
  const bool saved = !store.GetString(FreeDiamondsKey, "").empty();
  const std::optional<TimePoint> start = TimeManager::ReadSavedTime(store, FreeDiamondsKey);
  if (!saved) {
    engine::Log::Info("Second Data Initialization");
    _lsSecond = now;
    ShowFreeState(false);
    return;
  }
  if (!start || *start > now) {
    // Unreadable, or the device clock was put back: the wait starts again, so nothing pays
    // on a guess.
    if (start) engine::Log::Info("Shop: the free-diamonds wait starts in the future; it starts again now");
    _lsSecond = now;
    TimeManager::WriteSavedTime(store, FreeDiamondsKey, _lsSecond);
  } else {
    // The wait may be long over by now. The countdown state is set anyway, and the next OnFrame
    // finds no time left and calls ResetFreeDiamonds.
    _lsSecond = *start;
  }
  ShowFreeState(true);
}

// The saved start is cleared together with the flag. Left in place, it would make CheckFreeButton
// show the countdown again on the next focus until a frame ended it.
void ShopController::ResetFreeDiamonds() {
  ShowFreeState(false);
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (!store.GetString(FreeDiamondsKey, "").empty()) store.SetString(FreeDiamondsKey, "");
}

// Sets the flag and the three objects together, so the button, the badge and the countdown can't
// contradict each other. The -1 matches no real count, so the next ShowCountdown writes its text.
void ShopController::ShowFreeState(bool waiting) {
  _waiting = waiting;
  _shownSecondsLeft = -1;
  SetShown(_freeDiamondsButton, !waiting);
  SetShown(_waitingFreeDiamondsButton, waiting);
  SetShown(_freeDiamondsIndicator, !waiting);
}

void ShopController::OnFrame() {
  // A panel whose close was still playing when a new bundle came is shown again.
  if (ShownKind() && PanelCanShow())
    if (UIPanelsController* panels = UIPanelsController::Instance(); !panels->IsPopupShown(PanelPopup()))
      SetPurchasePanel();
  if (!_waiting) return;
  // The tutorial's shop step hands out free diamonds even while the player's own wait runs.
  if (const TutorialController* tutorial = TutorialController::Instance();
      tutorial && tutorial->InMainStep(TutorialController::kShopStep)) {
    // Only the display changes here. The saved start stays in the store, so a later
    // CheckFreeButton takes up the player's own wait again.
    ShowFreeState(false);
    return;
  }
  const TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  // Started at 12:00:00 and asked at 12:10:00, this leaves 20 minutes. Exactly zero already counts
  // as over.
  const auto left = kFreeDiamondsWait - (now - _lsSecond);
  if (left <= decltype(left)::zero()) {
    ResetFreeDiamonds();
    return;
  }
  ShowCountdown(left);
}

void ShopController::ShowCountdown(std::chrono::system_clock::duration left) {
  // Whole seconds, rounded down, so 59.9 seconds shows as 59 and the last second reads 00:00:00.
  // The text is rebuilt only when this number changes, not every frame.
  const int64_t seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count();
  if (seconds == _shownSecondsLeft) return;
  _shownSecondsLeft = seconds;
  engine::Label* label = _waitingFreeDiamondsText.Get();
  if (!label) return;
  _countdown.clear();
  // 1205 seconds give "00:20:05": no hours, 20 minutes, 5 seconds.
  fmt::format_to(std::back_inserter(_countdown), "{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
  label->SetText(_countdown);
}

}  // namespace game
