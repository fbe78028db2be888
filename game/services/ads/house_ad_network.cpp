// house_ad_network.cpp - loading, showing and counting down the house cards.
#include "game/services/ads/house_ad_network.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/template_library.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/services/ads/veltrano_manager.h"
#include "game/services/localization/localization_manager.h"

namespace game {
namespace {

// Simulates an ad network with cards from the game's own content. Load starts a timed routine that
// draws against the fill rate and marks the unit ready; Show uses up that mark and hands the next
// card to a single view, reused from show to show. The view adds up real time each frame and
// reports the reward and the end through the network to its listener. The network holds the view
// by handle, while the view keeps a raw pointer that the network's destructor must clear. Template
// parts are looked up by path, and a missing picture or label is skipped.
template <class T>
T* Part(engine::SceneObject& root, std::string_view path) {
  engine::SceneObject* object = root.Find(path);
  return object ? object->GetComponent<T>() : nullptr;
}

void Paint(engine::SceneObject& root, std::string_view path, const glm::vec4& colour) {
  if (auto* image = Part<engine::Image>(root, path)) image->SetColor(colour);
}

}  // namespace

// ---- the view ----------------------------------------------------------------------------

void HouseAdView::Begin(HouseAdNetwork* network, const std::string& unitId, AdNetwork::AdType type,
                        const HouseAdCard& card, const HouseAdSettings& settings) {
  network_ = network;
  unitId_ = unitId;
  type_ = type;
  // Card and timings are copied into the view, so a running show does not depend on the network's
  // settings object.
  card_ = card;
  const bool rewarded = type == AdNetwork::AdType::RewardedVideo;
  length_ = rewarded ? settings.rewardedLength : settings.interstitialLength;
  closeDelay_ = settings.closeDelay;
  closeAfterEnd_ = settings.closeAfterEnd;
  elapsed_ = 0.0;
  ended_ = false;
  showing_ = true;
  // The countdown is never negative, so -1 forces the first ShowCountdown to write its text even
  // if the last show ended on the same number.
  shownSeconds_ = -1;
  engine::SceneObject& root = Object();
  Paint(root, "Card/Picture", card.sky);
  Paint(root, "Card/Picture/Sea", card.sea);
  Paint(root, "Card/Picture/Land", card.land);
  Paint(root, "Card/Picture/Sun", card.accent);
  Paint(root, "Card/Picture/Land/Hut", card.accent);
  if (engine::SceneObject* close = root.Find("CloseButton")) close->SetActive(closeDelay_ <= 0.0);
  // Localize reads card_ and ShowCountdown reads type_, so both calls must come after those
  // assignments. The root is activated last, so the card appears already painted and labelled.
  Localize();
  ShowCountdown(static_cast<int>(std::ceil(length_)));
  root.SetActive(true);
}

void HouseAdView::Localize() {
  engine::SceneObject& root = Object();
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  if (auto* title = Part<engine::Label>(root, "Card/Title")) title->SetText(texts.Localize(card_.titleKey));
  if (auto* line = Part<engine::Label>(root, "Card/Line")) line->SetText(texts.Localize(card_.lineKey));
  if (auto* tag = Part<engine::Label>(root, "Card/Tag")) tag->SetText(texts.Localize("HouseAd.Tag"));
}

void HouseAdView::ShowCountdown(int seconds) {
  if (seconds == shownSeconds_) return;
  // The number is stored before the label is looked up, so a template without that label is
  // searched once per number and not every frame.
  shownSeconds_ = seconds;
  auto* label = Part<engine::Label>(Object(), "Countdown/Label");
  if (!label) return;
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const bool rewarded = type_ == AdNetwork::AdType::RewardedVideo;
  if (seconds <= 0)
    label->SetText(texts.Localize(rewarded ? "HouseAd.RewardEarned" : "HouseAd.Done"));
  else
    label->SetText(texts.Localize(rewarded ? "HouseAd.RewardIn" : "HouseAd.Seconds", seconds));
}

void HouseAdView::OnFrame() {
  if (!showing_) return;
  elapsed_ += GetWorld().GetClock().RealDeltaTime();
  // The reader limits closeDelay to the ad's length, but settings given straight to the
  // constructor may exceed it. In that case ended_ brings the button up on the frame after the
  // end.
  if (elapsed_ >= closeDelay_ || ended_)
    if (engine::SceneObject* close = Object().Find("CloseButton"); close && !close->ActiveSelf()) close->SetActive(true);
  // Rounding up keeps the last second visible: for a length of 5, an elapsed 0.1 shows 5 and an
  // elapsed 4.5 shows 1. Zero, which switches to the closing text, appears only when the length
  // has fully run.
  ShowCountdown(static_cast<int>(std::ceil(std::max(0.0, length_ - elapsed_))));
  if (!ended_ && elapsed_ >= length_) {
    // The flag is set before the report, so the reward goes out once per show. The card is still
    // up at that moment; Hidden follows later from Close.
    ended_ = true;
    if (type_ == AdNetwork::AdType::RewardedVideo && network_) network_->Rewarded(unitId_);
  }
  // With the defaults a rewarded video closes by itself at 15 + 3 = 18 seconds, unless the player
  // closes it earlier.
  if (ended_ && elapsed_ >= length_ + closeAfterEnd_) Close();
}

void HouseAdView::Close() {
  if (!showing_) return;
  // Lowering the flag first makes a second Close do nothing, so Hidden is reported once per show.
  // It also frees the view before the listener hears of the end, since the listener may start the
  // next show from that call.
  showing_ = false;
  Object().SetActive(false);
  if (network_) network_->Hidden(unitId_);
}

// ---- the network -------------------------------------------------------------------------

HouseAdNetwork::HouseAdNetwork(engine::World& world) : HouseAdNetwork(world, ReadHouseAdSettings()) {}

HouseAdNetwork::HouseAdNetwork(engine::World& world, HouseAdSettings settings)
    : world_(world), settings_(std::move(settings)) {
  // Settings passed in directly have not been through the reader, so the rule of at least one card
  // is enforced here too.
  if (settings_.cards.empty()) settings_.cards.push_back({"HouseAd.StoneTitle", "HouseAd.StoneLine"});
}

HouseAdNetwork::~HouseAdNetwork() {
  // The load routines use this object's members after their wait, so they must stop before it
  // goes. The view lives in the persistent scene and can outlast the network, hence Forget.
  for (const engine::RoutineHandle& routine : routines_) world_.GetScheduler().Stop(routine);
  if (HouseAdView* view = view_.Get()) view->Forget();
}

void HouseAdNetwork::Initialize(std::string_view, bool, std::function<void()> onInitialized) {
  // Nothing to reach: our own cards are in the content.
  if (onInitialized) onInitialized();
}

void HouseAdNetwork::Load(const std::string& unitId, AdType type) {
  // Show receives only a unit id, so the kind is remembered here. The first kind given for an id
  // stays, even if a later Load names another.
  if (std::none_of(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == unitId; }))
    kinds_.emplace_back(unitId, type);
  VeltranoManager::Helper* helper = VeltranoManager::InstantateHelper(world_);
  // Handles of finished routines are dropped on each load, which keeps the list from growing with
  // every retry.
  std::erase_if(routines_, [this](const engine::RoutineHandle& r) { return !world_.GetScheduler().IsRunning(r); });
  if (engine::RoutineHandle handle = helper->StartRoutine(LoadRoutine(unitId)); world_.GetScheduler().IsRunning(handle))
    routines_.push_back(handle);
}

// The id is taken by value because the routine goes on after its caller has returned; a reference
// could dangle across the wait.
engine::Routine HouseAdNetwork::LoadRoutine(std::string unitId) {
  if (settings_.loadDelay > 0.0) co_await engine::RealSeconds(settings_.loadDelay);
  // With a fill rate of 0.9, a draw of 0.95 finds no ad, while 0.4 or exactly 0.9 loads one.
  if (random_.Value01() > settings_.fillRate) {
    if (listener_) listener_->OnAdLoadFailed(unitId, {true, "no house ad to fill"});
    co_return;
  }
  // A unit is listed once however many loads succeed, so one Show uses up all of them.
  if (std::find(ready_.begin(), ready_.end(), unitId) == ready_.end()) ready_.push_back(unitId);
  if (listener_) listener_->OnAdLoaded(unitId);
}

bool HouseAdNetwork::IsReady(const std::string& unitId) const {
  return std::find(ready_.begin(), ready_.end(), unitId) != ready_.end();
}

HouseAdView* HouseAdNetwork::View() {
  // The view is made on the first show and reused. If its object has since been destroyed, the
  // handle gives null and a new one is built.
  if (HouseAdView* view = view_.Get()) return view;
  engine::SceneObject* root = engine::Instantiate(world_, kTemplate);
  if (!root) {
    engine::Log::Error(fmt::format("HouseAdNetwork: the template \"{}\" could not be made; no house ad shows", kTemplate));
    return nullptr;
  }
  root->SetName("HouseAd");
  world_.MarkPersistent(root);
  auto* view = root->AddComponent<HouseAdView>();
  if (auto* close = Part<engine::Button>(*root, "CloseButton"))
    close->onClick.Subscribe(view->Lifetime(), [handle = view->HandleAs<HouseAdView>()] {
      if (HouseAdView* v = handle.Get()) v->Close();
    });
  view_ = view->HandleAs<HouseAdView>();
  return view;
}

void HouseAdNetwork::Show(const std::string& unitId) {
  const auto ready = std::find(ready_.begin(), ready_.end(), unitId);
  if (ready == ready_.end()) {
    if (listener_) listener_->OnAdDisplayFailed(unitId, {false, "nothing loaded"});
    return;
  }
  HouseAdView* view = View();
  if (!view || view->IsShowing()) {
    if (listener_) listener_->OnAdDisplayFailed(unitId, {false, view ? "another house ad is up" : "no house ad card"});
    return;
  }
  // The unit is used up only after the checks above, so a show refused because another card is up
  // leaves it ready for a later try.
  ready_.erase(ready);
  const auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == unitId; });
  const AdType type = kind == kinds_.end() ? AdType::Interstitial : kind->second;
  // Cards take turns, whichever unit is shown: with three cards, a counter of 4 picks index 1.
  const HouseAdCard& card = settings_.cards[nextCard_ % settings_.cards.size()];
  ++nextCard_;
  view->Begin(this, unitId, type, card, settings_);
  if (listener_) listener_->OnAdDisplayed(unitId);
}

void HouseAdNetwork::Rewarded(const std::string& unitId) {
  if (listener_) listener_->OnAdRewardReceived(unitId);
}

void HouseAdNetwork::Hidden(const std::string& unitId) {
  if (listener_) listener_->OnAdHidden(unitId);
}

}  // namespace game
