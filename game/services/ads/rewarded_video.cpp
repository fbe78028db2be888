// rewarded_video.cpp - the ad button's dance, once for every feature.
#include "game/services/ads/rewarded_video.h"

#include <memory>
#include <utility>

#include "engine/log/log.h"
#include "engine/object/component.h"
#include "game/core/game_controller.h"

namespace game {
namespace {

// Runs one offer of a video for a reward, from the button press to the payout. WatchRewardedVideo
// first tries to spend a no-ad ticket, which pays inside the call, and otherwise hands
// AdsOperations two callbacks, one for the reward and one for the close. Ticket and video meet in
// Pay, which asks whether the reward is still owed. The controller's isAdWatching flag is raised
// before either is tried and lowered by each path that ends the offer.
void SetWatching(bool watching) {
  if (GameController* game = GameController::Instance()) game->isAdWatching = watching;
}

std::string PlacementName(const RewardedVideo& video) {
  if (const auto* name = std::get_if<std::string>(&video.placement)) return *name;
  const auto& atEnd = std::get<std::function<std::string()>>(video.placement);
  return atEnd ? atEnd() : std::string();
}

// The reward of a finished video or a spent ticket; `watched` false: the ticket's, which
// counts and logs nothing.
void Pay(engine::Component& owner, const RewardedVideo& video, bool watched) {
  // Both marks come down before `due` is asked, so an offer whose reward is no longer owed doesn't
  // leave them set.
  SetWatching(false);
  if (video.showing) *video.showing = false;
  if (video.due && !video.due()) return;
  if (watched) {
    engine::World& world = owner.GetWorld();
    if (video.type == AdsOperations::AdType::RewardedVideo)
      if (RewardedTasks* tasks = FindFeature<RewardedTasks>(world)) tasks->UpdateAdTask(true);
    if (const std::string name = PlacementName(video); !name.empty())
      if (AnalyticsEvents* analytics = FindFeature<AnalyticsEvents>(world)) analytics->DesignEvent(name);
  }
  if (video.onReward) video.onReward();
}

}  // namespace

VideoStart WatchRewardedVideo(engine::Component& owner, RewardedVideo video) {
  GameController* game = GameController::Instance();
  SetWatching(true);
  if (video.ticketStandsIn && game && game->CanUseNoAdTickets(1)) {
    // The count drops before the reward callback runs, so whatever `onReward` reads already has
    // the ticket spent.
    game->UpdateNoAdTickets(-1);
    Pay(owner, video, false);
    return VideoStart::Ticket;
  }
  AdsOperations* ads = FindFeature<AdsOperations>(owner.GetWorld());
  if (!ads || !ads->Loaded(video.type)) {
    SetWatching(false);
    return VideoStart::NoVideo;
  }
  // Set before Show, as the callbacks may run inside it: a later write of true would undo their
  // clear.
  if (video.showing) *video.showing = true;
  if (video.onShowing) video.onShowing();
  // Both ends share the one copy of the feature's callbacks; the owner may be gone by then.
  const auto shared = std::make_shared<const RewardedVideo>(std::move(video));
  const engine::Handle<engine::Component> self = engine::HandleTo(&owner);
  const AdsOperations::AdType type = shared->type;
  ads->Show(
      type,
      [self, shared] {
        if (engine::Component* alive = self.Get()) {
          Pay(*alive, *shared, true);
        } else {
          SetWatching(false);
        }
      },
      [self, shared] {
        SetWatching(false);
        engine::Log::Info("Rewarded Ad: Closed");
        if (!self) return;
        if (shared->showing) *shared->showing = false;
        if (shared->onClosed) shared->onClosed();
      });
  return VideoStart::Showing;
}

}  // namespace game
