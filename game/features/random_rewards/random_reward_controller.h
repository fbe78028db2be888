// random_reward_controller.h - the island's two small surprises: coin bubbles and the surprise box.
//
// Coin bubbles: up to maxCount tap targets float over random island points (_targetPositions
// whose objects are active). A tap pays two or three seconds of the current income; an
// untapped bubble goes after 10 s; a new one is tried every _minTime.._maxTime seconds. A
// point is not used again until 10 s after its bubble went.
//
// The surprise box: after _minTimeRandomReward.._maxTimeRandomReward seconds (10 more for
// every earlier appearance in this run) the HUD's "SurpriseBoxButton" shows for up to 40 s.
// Pressing it opens window 15 with a random reward (time travel minutes, diamonds, spins or
// tickets) that a rewarded video (or a no-ad ticket) pays. The reward counts as taken only
// when the video was watched to the end: closing it early, or no video to show, leaves the
// offer standing. After _randomRewardCollectCountMax boxes the button rests for 12 hours,
// counted on the game clock from the last box (also while the game is closed).
//
//   RandomRewardController* rewards = RandomRewardController::Instance();
//   rewards->ShowRandomReward();   // the HUD button
//   rewards->GetRewardByAd();      // the window's video button
//
// Rewards go to the shop's reward panel (RewardDelivery) when there is one; otherwise they
// are paid at once, and a kind nobody here can pay (spins without a wheel) is not drawn.
//
// Saved keys (L the decimal location index, always appended):
//   "randomRewardCollectCount" L              boxes taken in the current period
//   "randomreward_DateOfLastPlayedSecond" L   start of the period (UTC text, see TimeManager);
//                                             unreadable: logged, the period starts now
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/time/routine.h"
#include "game/features/clock/time_manager.h"

namespace engine {
class Image;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

class RandomRewardUIHandler;

// One reward the surprise box can offer; its place in the list is its kind.
struct RandomRewardItem {
  std::string icon;             // sprite name
  std::string name;             // localization key of the reward's name
  glm::vec4 textColor{1.0f};    // colour of the amount
  int32_t minRewardCount = 1;
  int32_t maxRewardCount = 1;   // exclusive, unless equal to the minimum
};

class RandomRewardController : public engine::Component {
 public:
  enum RewardKind : int32_t { TimeTravel = 0, Diamonds = 1, Spins = 2, Tickets = 3 };

  static constexpr double kBubbleLife = 10.0;        // seconds an untapped bubble stays
  static constexpr double kPointRest = 10.0;         // seconds a point rests after its bubble
  static constexpr double kIconShowTime = 40.0;      // seconds the box button stays offered
  static constexpr double kIconExtraWait = 10.0;     // more wait per earlier appearance
  static constexpr double kCooldownSeconds = 12.0 * 3600.0;
  static constexpr std::string_view CollectCountKey = "randomRewardCollectCount";
  static constexpr std::string_view CooldownKey = "randomreward_DateOfLastPlayedSecond";

  static RandomRewardController* Instance();

  // ---- authored tuning ----
  int32_t maxCount = 3;
  int32_t currentCount = 0;  // bubbles shown now
  int32_t _randomRewardCollectCountMax = 5;
  float _minTimeRandomReward = 90.0f, _maxTimeRandomReward = 120.0f;
  float _offset = 2.0f;      // world units above the point at which a bubble floats
  float _minTime = 5.0f, _maxTime = 10.0f;
  std::string collectRewardPrefab = "ui/CoinBubble";
  std::vector<RandomRewardItem> _randomRewardItems;

  // ---- operations ----
  void ShowRandomReward();
  void GetRewardByAd();
  void TakeReward(RandomRewardUIHandler& collectReward);
  void ResetRandomReward(RandomRewardUIHandler& collectReward);
  // An active island point not in use or resting, or null.
  engine::SceneObject* GetRandomTarget();
  void PrewarmBubbles();
  const std::vector<engine::Handle<engine::SceneObject>>& targetPositions() const { return _targetPositions; }
  // The video was watched (or a no-ad ticket spent): the surprise box pays `rewardCount`.
  void OnAdSuccesed(int32_t rewardCount);

  // ---- what is on show (tests, the bot) ----
  bool IconShown() const;
  bool CanUseRandomReward() const { return _canUseRandomReward; }
  bool IsRewardCollect() const { return _isRewardCollect; }
  int32_t RewardType() const { return _randomRewardType; }
  int32_t RewardCount() const { return _randomRewardCount; }
  int32_t CollectCount() const { return _randomRewardCollectCount; }
  int32_t ShowCount() const { return _randomRewardShowCount; }
  const std::vector<engine::Handle<RandomRewardUIHandler>>& Bubbles() const { return _collectRewards; }
  // Seconds until the icon routine next shows the button (-1 when none waits).
  double IconWaitLeft() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  engine::Routine BubbleRoutine(double wait);
  engine::Routine IconRoutine(double wait);
  engine::Routine ReleasePoint(engine::Handle<engine::SceneObject> point);
  void StartBubbleRoutine();
  void StartIconRoutine();
  void ResetRandomRewardIcon();
  void SetIconShown(bool shown);
  double NextIconWait();
  void Grant(int32_t kind, int32_t count);
  bool CanDeliver(int32_t kind);
  void SaveCount();
  std::string LocationKey(std::string_view base) const;
  engine::SceneObject* BubbleParent();

  // ---- authored references ----
  engine::Handle<engine::SceneObject> randomRewardIcon;  // the HUD's SurpriseBoxButton
  engine::Handle<engine::Image> _rewardIcon;
  engine::Handle<engine::Label> _rewardCount, _rewardCountDescription;
  engine::Handle<engine::SceneObject> _videoButton;      // the window's video button
  engine::Handle<engine::SceneObject> _bubbleParent;     // where bubbles go (the island labels)
  std::vector<engine::Handle<engine::SceneObject>> _targetPositions;

  // ---- run time ----
  std::vector<engine::Handle<engine::SceneObject>> _lastPositions;
  std::vector<engine::SceneObject*> _candidates;  // GetRandomTarget's list, kept for its buffer
  std::vector<engine::Handle<RandomRewardUIHandler>> _collectRewards;
  engine::RoutineHandle _showRandomReward;
  double _iconWakeTime = -1.0;   // game time the icon routine wakes, -1 when none waits
  bool _canUseRandomReward = true;
  bool _isRewardCollect = true;  // nothing on offer until the window is opened
  bool _adPending = false;       // a video for the box is on screen
  int32_t _randomRewardCount = 0, _randomRewardType = 0;
  int32_t _randomRewardShowCount = 0, _randomRewardCollectCount = 0;
  int32_t _locationIndex = 1;
  TimeManager::TimePoint _ls{};
  float _iconPulse = 0.0f;
};

}  // namespace game
