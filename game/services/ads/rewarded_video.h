// rewarded_video.h - the one way a feature offers a video for a reward.
//
//   RewardedVideo video;
//   video.placement = "ad_offline1";
//   video.due = [this] { return !_isRewardCollect; };
//   video.showing = &_isVideoShowing;
//   video.onReward = [this, coins] { Pay(coins); };
//   if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo) ...;
//
// What every feature's ad button does the same way:
//   - GameController::isAdWatching is set from the start until the video has ended (or until
//     a no-ad ticket paid, or at once when no video is loaded), whatever the owner does.
//   - A no-ad ticket, when allowed and held, is spent instead of a video and pays at once.
//   - Otherwise the video shows through AdsOperations. Only a video watched to the end pays;
//     a rewarded video paid that way counts once for the ad-watching tasks
//     (RewardedTasks::UpdateAdTask(true)) and logs its placement to analytics (an interstitial
//     only logs). A ticket counts and logs nothing. Every close logs "Rewarded Ad: Closed".
//   - The callbacks reach the owner through a weak handle: a video that ends after the owner
//     was destroyed calls none of them and leaves `showing` alone (and still clears
//     isAdWatching).
// What differs from feature to feature is in RewardedVideo's fields.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "game/core/feature_operations.h"

namespace engine {
class Component;
}

namespace game {

struct RewardedVideo {
  // The row-0 time travel shows an interstitial; only a rewarded video counts for the tasks.
  AdsOperations::AdType type = AdsOperations::AdType::RewardedVideo;
  // A held no-ad ticket may stand in for the video.
  bool ticketStandsIn = true;
  // The analytics design event of a paid video: a fixed name, or one read when the video ends
  // (a boost's name depends on whether it still runs then). Empty: nothing is logged.
  std::variant<std::string, std::function<std::string()>> placement;
  // The owner's own "a video is on screen" mark (a member of it), or null: set right before
  // the video shows, cleared when it ends or closes.
  bool* showing = nullptr;
  // Asked when the video was watched to the end (or the ticket was spent): is the reward still
  // owed? False: nothing is counted, logged or paid. Empty: always.
  std::function<bool()> due;
  // Pays the reward, after the count and the analytics.
  std::function<void()> onReward;
  // Right before the video goes on screen, after `showing` is set (a network may end it
  // inside Show).
  std::function<void()> onShowing;
  // The video went away: closed early, or after its reward (networks report both).
  std::function<void()> onClosed;
};

enum class VideoStart {
  Ticket,   // a no-ad ticket stood in: paid already
  Showing,  // the video is on screen (or ended already)
  NoVideo,  // nothing loaded (or no ads at all): nothing happened, isAdWatching is clear
};

// Starts the video (or spends the ticket) for `owner`, the component the callbacks belong to.
VideoStart WatchRewardedVideo(engine::Component& owner, RewardedVideo video);

}  // namespace game
