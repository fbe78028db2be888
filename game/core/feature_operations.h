// feature_operations.h - what the economy core asks of features that live outside it: the
// tutorial, ads, haptics, production bars, camera focus, analytics, reminders, the review
// prompt, the rewarded tasks and the developer panel.
//
// Each is an interface a feature's component implements; the core finds it in the world the
// way it finds the HUD (GameUIOperations) and skips the call when there is none:
//   if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnTap();
// An absent feature is a null pointer, never a stand-in object, so a location plays headless
// and unguided without any of them. The operations are only those the core calls; a feature
// keeps its own counters and step rules behind them.
//
// FindFeature keeps a weak handle per world: found once, served until its component dies. A
// miss is remembered until a component is attached anywhere or a scene loads, so asking for
// an absent feature every frame costs no search.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

#include "engine/object/single_instance.h"
#include "engine/object/world.h"

namespace game {

class GroupHandler;
class LevelPartHandler;

// ---- tutorial ------------------------------------------------------------------------------

// The guided first steps. The core reports the player's actions; the tutorial decides
// whether a step of its own is waiting for them (nothing happens while it doesn't run).
class TutorialSteps {
 public:
  virtual ~TutorialSteps() = default;

  // The first tutorial is over; timed interstitials hold back until then.
  virtual bool FirstTutorialEnded() const = 0;
  // A purchase from the fast-upgrade button or a row: the overlay fades out for `waitTime` s.
  virtual void DoBackgroundFade(float waitTime) = 0;
  // The island was tapped for coins.
  virtual void OnTap() = 0;
  // A level was bought through the fast-upgrade button.
  virtual void OnFastUpgrade() = 0;
  // A level of an Enviroment line was bought.
  virtual void OnEnviromentUpgrade() = 0;
  // A level part levelled up (its first step has run).
  virtual void OnLevelPartUpgraded(const LevelPartHandler& part) = 0;
  // Every 3 s for the level part a step points at: the step may start once it can be bought.
  virtual void CheckInTutorial(const LevelPartHandler& part) = 0;
  // The collection-speed purchase of a group. True when a step takes it over: the purchase
  // then goes ahead, costing at most the coins held.
  virtual bool TakesCollectionSpeed(const GroupHandler& group) = 0;
  // The developer panel at its creation: true ends the guidance at once (developer mode
  // only), false lets it run; the tutorial's component is enabled exactly when it guides.
  virtual void SetEndTutorial(bool endTutorial) { (void)endTutorial; }
  // The HUD's upgrade list showed tab `tab` (0 Island ... 5 Boosters), or closed.
  virtual void OnUpgradeListShown(int32_t tab) { (void)tab; }
  virtual void OnUpgradeListClosed() {}
  // The second list (research and generation) showed tab `tab`, or closed.
  virtual void OnSecondListTab(int32_t tab) { (void)tab; }
  virtual void OnSecondListClosed() {}
  // Every frame for a hand-collected group marked for the tutorial (from its bar, and from its
  // big row while that shows): a group with a level may start the collection-speed lesson.
  // True while that lesson runs (the row's speed button then stays usable: the guided
  // purchase costs at most the coins held).
  virtual bool OnTutorialGroup(const GroupHandler& group) {
    (void)group;
    return false;
  }
};

// ---- ads -----------------------------------------------------------------------------------

class AdsOperations {
 public:
  enum class AdType : int32_t { Banner = 0, Interstitial = 1, RewardedVideo = 2 };

  virtual ~AdsOperations() = default;
  // An ad of that type can be shown now (false without reachability).
  virtual bool Loaded(AdType type) const = 0;
  // Shows it when loaded, else does nothing (neither callback runs). onCompleted: watched to
  // the end; onClosed: closed early. Either may be empty.
  virtual void Show(AdType type, std::function<void()> onCompleted, std::function<void()> onClosed) = 0;
};

// ---- haptics -------------------------------------------------------------------------------

class HapticsOperations {
 public:
  virtual ~HapticsOperations() = default;
  // Plays the named pattern ("Light", "Selection", ...) unless the player switched haptics off.
  virtual void TriggerTaptic(std::string_view type) = 0;
};

// ---- production bars -----------------------------------------------------------------------

// The bars above hand-collected groups: the payout, the take-reward button, the level skip.
class ProductionBars {
 public:
  virtual ~ProductionBars() = default;
  // The group shows a stage now: create its bar on first use, then show one collection's payout.
  virtual void InstantiateUIInfo(GroupHandler& group) = 0;
  // Collects once at once and restarts the cycle; withEffect false: no flying coins.
  virtual void TakeReward(GroupHandler& group, bool withEffect) = 0;
  // Offers the level skip on the bar of a group that has a level, for `duration` s. False
  // when no bar can offer it; the controller then waits again.
  virtual bool StartShowSkipLevel(float duration) = 0;
};

// ---- camera focus --------------------------------------------------------------------------

class CameraFocus {
 public:
  virtual ~CameraFocus() = default;
  // Flies toward the point (zooming in with needZoom); ignored in the free-camera mode.
  virtual void SetTarget(glm::vec3 targetPosition, bool needZoom) = 0;
  // Flies so that `point` shows in the part of the screen the HUD leaves free, from as far as
  // `offset` is long. Without framing of its own: to point + offset.
  virtual void FocusOn(glm::vec3 point, glm::vec3 offset, bool needZoom) { SetTarget(point + offset, needZoom); }
};

// ---- analytics -----------------------------------------------------------------------------

class AnalyticsEvents {
 public:
  virtual ~AnalyticsEvents() = default;
  // A product-analytics design event by name ("part2").
  virtual void DesignEvent(std::string_view name) = 0;
};

// ---- reminders -----------------------------------------------------------------------------

// The unit of a reminder's delay; the value is its length in seconds.
enum class TimeDelayType : int32_t { Seconds = 1, Minuts = 60, Hours = 3600, Days = 86400, Weeks = 604800 };

// Reminders the device shows while the game is closed (offline earnings, the next daily
// reward, the next free spin schedule theirs when the player leaves).
class NotificationScheduler {
 public:
  virtual ~NotificationScheduler() = default;
  // Schedules `message` delay x timeType seconds from now, unless the player switched
  // reminders off (then nothing happens).
  virtual void AddNotification(std::string_view message, int32_t delay, TimeDelayType timeType) = 0;
  // The settings' push switch: off clears what is scheduled and schedules nothing more.
  virtual void ChangeState(bool isOn) { (void)isOn; }
};

// ---- review prompt, rewarded tasks, developer panel -----------------------------------------

class ReviewPrompt {
 public:
  virtual ~ReviewPrompt() = default;
  // 0 never answered, 1 answered "later" once, 2 or more finished.
  virtual int32_t ReviewQuestionState() const = 0;
};

class RewardedTasks {
 public:
  virtual ~RewardedTasks() = default;
  // An ad was watched to the end: the ad-count tasks make progress (withReward: and pay).
  virtual void UpdateAdTask(bool withReward) = 0;
  // The shop's free-diamonds button: a video (or a no-ad ticket), then the chosen record's
  // plain claim, then the shop hears OnFreeDiamondsCollect.
  virtual void SimpleRewardByAd() = 0;
  // Chooses the task the next claim pays (-1: the free-diamonds record).
  virtual void SetCurrentTask(int32_t id) = 0;
};

class DeveloperPanel {
 public:
  virtual ~DeveloperPanel() = default;
  // The panel is switched on: timed ads and the day and night cycle stay off.
  virtual bool IsOn() const = 0;
};

// ---- battle pass: decorations and music -----------------------------------------------------

// The season's decoration sets and music themes, which the battle pass unlocks and the
// settings choose from. Ids count from 1 (the settings' saved defaults are 1).
class SeasonOptions {
 public:
  virtual ~SeasonOptions() = default;
  // The settings chose decoration set `id`: show its skins where they are unlocked.
  virtual void ChangeAvailbleSkins(int32_t id) = 0;
  // The settings chose music theme `id`: play it once it is unlocked.
  virtual void ChangeAvailbleMusic(int32_t id) = 0;
  virtual int32_t DecorationCount() const = 0;
  virtual bool IsDecorationUnlocked(int32_t id) const = 0;
  virtual int32_t MusicThemeCount() const = 0;
  virtual bool IsMusicThemeUnlocked(int32_t id) const = 0;
};

// ---- hidden objects ------------------------------------------------------------------------

class HiddenObjects {
 public:
  virtual ~HiddenObjects() = default;
  // The developer panel's hook: adds `rewardCount` collected objects' points at once.
  virtual void CollectRewardDeveloper(int32_t rewardCount) = 0;
};

// ---- boosters ------------------------------------------------------------------------------

// The three permanent boosters of a location (offline share, offline hours, coins a tap).
class BoosterLevels {
 public:
  virtual ~BoosterLevels() = default;
  // id 2: the coins a tap pays now; 0 for any other id.
  virtual int32_t GetBooseterInfo(int32_t id) const = 0;
  // maxOfflineTimeLevel: up to level + 1 hours away are paid.
  virtual int32_t OfflineTimeLevel() const = 0;
  // maxOfflineProductionLevel: (level + 1) x 10 % of the income is paid for time away.
  virtual int32_t OfflineProductionLevel() const = 0;
};

// ---- time travel ---------------------------------------------------------------------------

class TimeTravelOperations {
 public:
  virtual ~TimeTravelOperations() = default;
  // A free time travel of `seconds` of production (a reward: wheel, reward panel).
  virtual void TimeBoostSimple(int32_t seconds) = 0;
};

// ---- reward delivery -----------------------------------------------------------------------

// The shop's reward panel: daily rewards, random rewards, the battle pass and the review
// prompt hand their goods over here, and it shows and pays them one kind at a time.
class RewardDelivery {
 public:
  virtual ~RewardDelivery() = default;
  // Adds the bundle to what is pending; usePopup shows the panel, else pays all at once
  // (also when the panel can't show). Amounts of 0 or less add nothing.
  virtual void OnPurchaseComplete(int32_t diamonds, int32_t spins, int32_t timeTravelCount, int32_t ticketsCount,
                                  int32_t noAdTicketsCount, bool usePopup) = 0;
  // The free-diamonds video has paid: the shop starts its 30-minute wait.
  virtual void OnFreeDiamondsCollect() = 0;
};

// ---- spins ---------------------------------------------------------------------------------

class SpinWallet {
 public:
  virtual ~SpinWallet() = default;
  // Free spins granted by a reward; saved at once (at the end of the frame).
  virtual void AddFreeSpins(int32_t count) = 0;
};

// ---- lookup --------------------------------------------------------------------------------

// The world's cached link to the component implementing I.
template <class I>
struct FeatureLink {
  engine::SingleInstance<I> instance;
  uint64_t missAttached = 0;   // the world's attached count when the last search found nothing
  uint64_t missGeneration = 0;
  bool missed = false;
};

template <class I>
I* FindFeature(engine::World& world) {
  auto* link = world.FindService<FeatureLink<I>>();
  if (!link) link = world.SetService(std::make_unique<FeatureLink<I>>());
  if (link->missed && link->missAttached == world.AttachedCount() && link->missGeneration == world.SceneGeneration())
    return nullptr;
  I* found = link->instance.Get(&world);
  link->missed = !found;
  link->missAttached = world.AttachedCount();
  link->missGeneration = world.SceneGeneration();
  return found;
}

}  // namespace game
