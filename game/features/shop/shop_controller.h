// shop_controller.h - the shop: the reward panel, free diamonds for a video, the ticket
// exchange.
//
//   if (auto* shop = FindFeature<RewardDelivery>(world)) shop->OnPurchaseComplete(20, 3, 0, 0, 0, true);
//   ShopController::Instance()->ChangeDiamonds();     // 10 tickets -> 50 diamonds in the panel
//
// The reward panel (popup _popupIDs[1]) hands out a bundle one kind at a time, in the order
// diamonds, wheel spins, time travel minutes, tickets, no-ad tickets; "take" pays the shown
// kind and shows the next, "take all" pays everything. A new bundle adds to what is still
// pending, so nothing delivered is ever overwritten. Pending amounts are saved
// ("shop_PendingRewards"), so a bundle left in the panel is still there after a restart.
// Spins need the wheel (SpinWallet) and minutes need time travel (TimeTravelOperations):
// while that feature is absent its kind is skipped and stays pending. Without a panel to show
// (no stack, or the popup entry is empty) a bundle is paid at once.
//
// Free diamonds: available (the button and the HUD badge show) -> a video -> 30 minutes of
// waiting on the game's clock (the countdown shows; it also runs while the game is closed) ->
// available. The wait's start is saved under "shop_DateOfLastPlayedThird" in the invariant UTC
// form; an unreadable or a future start (the device clock was put back) is logged and the
// wait starts again from now, so a changed clock never pays early. With a rewarded-tasks
// manager the button goes through its SimpleRewardByAd (which pays that feature's record and
// calls OnFreeDiamondsCollect); without one the shop shows the video itself and pays
// `_freeDiamondsReward` diamonds through the panel.
//
// Authored fields (component "ShopController"): "_popupIDs" (default [9, 9]; index 1 is the
// reward panel), "_shopWindow" (window index, default 2), "_purchaseCompletedRewardCountText"
// (label), "_purchaseCompletedImage", "_purchaseCompletedSmallImage" (images),
// "_purchaseItemIcons", "_purchaseItemSmallIcons" (sprite names by picture index 0..5),
// "_freeDiamondsIndicator", "_freeDiamondsButton", "_freeDiamondsCollectButton",
// "_waitingFreeDiamondsButton" (objects), "_waitingFreeDiamondsText" (label), "_takeButton",
// "_takeAllButton", "_exchangeButton" (objects with a Button), "_freeDiamondsReward" (10).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "game/core/feature_operations.h"

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

class ShopController final : public engine::Component, public RewardDelivery {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr std::string_view FreeDiamondsKey = "shop_DateOfLastPlayedThird";
  static constexpr std::string_view PendingKey = "shop_PendingRewards";
  static constexpr std::chrono::seconds kFreeDiamondsWait{30 * 60};
  static constexpr int32_t kExchangeTickets = 10;
  static constexpr int32_t kExchangeDiamonds = 50;

  // The kinds of the panel, in the order they are shown and paid.
  enum class Kind : int32_t { Diamonds = 0, Spins = 1, TimeTravel = 2, Tickets = 3, NoAdTickets = 4 };
  static constexpr int kKindCount = 5;

  // The scene's shop (found on first use, found again after a scene change); null when none.
  static ShopController* Instance();

  // ---- RewardDelivery ----
  void OnPurchaseComplete(int32_t diamonds, int32_t spins, int32_t timeTravelCount, int32_t ticketsCount,
                          int32_t noAdTicketsCount, bool usePopup) override;
  void OnFreeDiamondsCollect() override;

  // ---- the reward panel ----
  // Pays the shown kind; shows the next pending one, or closes the panel when none is left.
  void takeReward();
  // Pays every kind that can be paid now.
  void takeAllReward();
  // Shows the panel for the first kind that can be paid (nothing when none can).
  void SetPurchasePanel();

  // ---- the shop's offers ----
  // 10 tickets -> 50 diamonds in the panel; with fewer tickets nothing happens.
  void ChangeDiamonds();
  // The free-diamonds button.
  void FreeDiamondsByAd();
  // Reads the saved wait and shows the free button or the countdown.
  void CheckFreeButton();
  // The wait is over: the free button and the badge show again.
  void ResetFreeDiamonds();

  // ---- reads (tests, the HUD) ----
  int32_t Pending(Kind kind) const { return _pending[static_cast<size_t>(kind)]; }
  bool FreeDiamondsAvailable() const { return !_waiting; }
  TimePoint FreeDiamondsWaitStart() const { return _lsSecond; }
  // The kind the panel shows now, or nullopt when nothing payable is pending.
  std::optional<Kind> ShownKind() const;

  // ---- authored ----
  std::vector<int> _popupIDs{9, 9};
  int _shopWindow = 2;
  int32_t _freeDiamondsReward = 10;
  std::vector<std::string> _purchaseItemIcons{"diamond", "wheel", "clock", "ticket", "ticket", "noad"};
  std::vector<std::string> _purchaseItemSmallIcons{"diamond", "wheel", "clock", "ticket", "ticket", "noad"};

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;

 private:
  // Paid now, or skipped because its feature is absent.
  bool CanPay(Kind kind) const;
  void Pay(Kind kind);
  bool PanelCanShow() const;
  int PanelPopup() const { return _popupIDs.size() > 1 ? _popupIDs[1] : 9; }
  void ShowFreeState(bool waiting);
  void ShowCountdown(std::chrono::system_clock::duration left);
  void SavePending();
  void LoadPending();
  void Subscribe(const engine::Handle<engine::SceneObject>& object, void (ShopController::*call)());

  // ---- controls ----
  engine::Handle<engine::Label> _purchaseCompletedRewardCountText;
  engine::Handle<engine::Image> _purchaseCompletedImage, _purchaseCompletedSmallImage;
  engine::Handle<engine::SceneObject> _freeDiamondsIndicator, _freeDiamondsButton, _freeDiamondsCollectButton;
  engine::Handle<engine::SceneObject> _waitingFreeDiamondsButton;
  engine::Handle<engine::Label> _waitingFreeDiamondsText;
  engine::Handle<engine::SceneObject> _takeButton, _takeAllButton, _exchangeButton;

  // ---- state ----
  std::array<int32_t, kKindCount> _pending{};  // by Kind; 0 when none
  std::string _savedPending;                   // the text last written to PendingKey
  TimePoint _lsSecond{};                       // start of the free-diamonds wait
  bool _waiting = false;                       // the countdown shows
  bool _adShowing = false;                     // our own free-diamonds video is on screen
  int64_t _shownSecondsLeft = -1;              // the countdown's text is of this many seconds
  std::string _countdown;                      // reused: a frame of countdown allocates nothing
};

}  // namespace game
