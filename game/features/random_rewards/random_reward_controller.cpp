// random_reward_controller.cpp - coin bubbles, the surprise box and its rest period.
#include "game/features/random_rewards/random_reward_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"
#include "game/core/utility_helper.h"
#include "game/features/random_rewards/random_reward_ui_handler.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/world/ssc_script.h"

namespace game {

namespace {
constexpr int kSurpriseBoxWindow = 15;
constexpr float kPulseSpeed = 3.0f;    // radians a second of the button's gentle pulse
// At this depth the button's scale runs between 0.94 and 1.06, and at 3 radians a second one full
// pulse takes about 2.1 s.
constexpr float kPulseDepth = 0.06f;   // the pulse's share of the button's size
}  // namespace

RandomRewardController* RandomRewardController::Instance() {
  static engine::SingleInstance<RandomRewardController> instance;
  return instance.Get();
}

// The member's present value goes in as the second argument of each tuning read, so an absent
// field keeps the header's default. The item list is appended to, not replaced.
void RandomRewardController::Load(engine::Fields& f) {
  maxCount = f.Int("maxCount", maxCount);
  _randomRewardCollectCountMax = f.Int("_randomRewardCollectCountMax", _randomRewardCollectCountMax);
  _minTimeRandomReward = f.Float("_minTimeRandomReward", _minTimeRandomReward);
  _maxTimeRandomReward = f.Float("_maxTimeRandomReward", _maxTimeRandomReward);
  _offset = f.Float("_offset", _offset);
  _minTime = f.Float("_minTime", _minTime);
  _maxTime = f.Float("_maxTime", _maxTime);
  collectRewardPrefab = f.String("collectRewardPrefab", collectRewardPrefab);
  // The order of the records matters: the index a record gets here is the kind that CanDeliver and
  // Grant switch on, so records must follow RewardKind.
  for (engine::Fields& item : f.Records("_randomRewardItems")) {
    RandomRewardItem record;
    record.icon = item.String("icon");
    record.name = item.String("name");
    record.textColor = item.Color("textColor", record.textColor);
    record.minRewardCount = item.Int("minRewardCount", 1);
    // The minimum has to be read first, since it is the fallback for the maximum. A record with
    // just minRewardCount 5 ends up with 5 and 5, which ShowRandomReward treats as a fixed amount.
    record.maxRewardCount = item.Int("maxRewardCount", record.minRewardCount);
    _randomRewardItems.push_back(std::move(record));
  }
  f.Ref("randomRewardIcon", randomRewardIcon);
  f.Ref("_rewardIcon", _rewardIcon);
  f.Ref("_rewardCount", _rewardCount);
  f.Ref("_rewardCountDescription", _rewardCountDescription);
  f.Ref("_videoButton", _videoButton);
  f.Ref("_bubbleParent", _bubbleParent);
  f.RefList("_targetPositions", _targetPositions);
}

// Gives each location its own period: for location 2 the count is kept under
// "randomRewardCollectCount2". The key depends on _locationIndex, so OnStart sets that before it
// touches the store.
std::string RandomRewardController::LocationKey(std::string_view base) const {
  return std::string(base) + std::to_string(_locationIndex);
}

// ---- start -----------------------------------------------------------------------------------

void RandomRewardController::OnStart() {
  // Comes before the reads below because both saved keys contain the index. Without a game
  // controller the index stays 1.
  if (GameController* game = GameController::Instance()) _locationIndex = game->currentLevelIndex;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const TimeManager::TimePoint now = TimeManager::Of(GetWorld()).GetCurrentDateTime();
  // A start in the past is taken as it is, however old. If it is over 12 hours old and the count
  // is at its maximum, the first OnFrame ends the rest.
  if (auto saved = TimeManager::ReadSavedTime(store, LocationKey(CooldownKey)); saved && *saved <= now) {
    _ls = *saved;
  } else if (saved) {
    // A start in the future: the clock was set back. The rest counts from now, never longer.
    engine::Log::Info("Surprise box: the saved rest start " + TimeManager::FormatUtc(*saved) +
                      " is ahead of the clock; the rest counts from now");
    // The corrected start is written back as well. Otherwise the next launch would meet the same
    // future time and begin the rest over again.
    _ls = now;
    TimeManager::WriteSavedTime(store, LocationKey(CooldownKey), now);
  } else {
    // Absent, or unreadable (ReadSavedTime logged it): the period starts now.
    engine::Log::Info("First Data Initialization");
    _ls = now;
    TimeManager::WriteSavedTime(store, LocationKey(CooldownKey), now);
  }
  // A negative saved count is read as 0.
  _randomRewardCollectCount = std::max(0, store.GetInt(LocationKey(CollectCountKey), 0));
  // The saved count, not a flag, is what carries a rest over a restart. OnFrame lifts it once 12
  // hours have passed since _ls.
  if (_randomRewardCollectCount >= _randomRewardCollectCountMax) _canUseRandomReward = false;

  SetIconShown(false);
  if (engine::SceneObject* button = _videoButton.Get())
    if (auto* control = button->GetComponent<engine::Button>())
      control->onClick.Subscribe(Lifetime(), [this] { GetRewardByAd(); });
  if (engine::SceneObject* icon = randomRewardIcon.Get())
    if (auto* control = icon->GetComponent<engine::Button>())
      control->onClick.Subscribe(Lifetime(), [this] { ShowRandomReward(); });

  // Runs before the first bubble routine starts, so the reserved lists and parked bubbles are
  // there when it wakes.
  PrewarmBubbles();
  StartBubbleRoutine();
  StartIconRoutine();
}

// ---- coin bubbles ----------------------------------------------------------------------------

void RandomRewardController::StartBubbleRoutine() {
  StartRoutine(BubbleRoutine(engine::Random::Default().Range(_minTime, _maxTime)));
}

// One routine makes one attempt, then starts its successor while there is room. With maxCount 3
// the chain stops at the third bubble, and ResetRandomReward starts it again when a bubble goes. A
// bubble that goes while the chain still runs adds a second waiting routine, so several can wait
// at once.
engine::Routine RandomRewardController::BubbleRoutine(double wait) {
  co_await engine::Seconds(wait);
  // Checked after the wait, not before it: another routine may have put up the last allowed bubble
  // meanwhile. This test is what keeps currentCount within maxCount.
  if (currentCount >= maxCount) co_return;
  engine::SceneObject* point = GetRandomTarget();
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  // With no free point, no pool or a failed spawn the attempt is simply skipped, and the last line
  // tries again after a new wait.
  if (point && pool) {
    if (engine::SceneObject* bubble = pool->Spawn(collectRewardPrefab, BubbleParent())) {
      auto* handler = bubble->GetComponent<RandomRewardUIHandler>();
      if (!handler) {
        engine::Log::Error("Coin bubble template " + collectRewardPrefab + " has no RandomRewardUIHandler");
        // A copy without the handler could not be tracked or removed later, so it goes straight
        // back and is not counted.
        pool->Despawn(bubble);
      } else {
        ++currentCount;
        // The point is blocked from the moment its bubble appears. ReleasePoint takes it off the
        // list after the bubble has gone and the rest is over.
        _lastPositions.push_back(point->GetHandle());
        // The id is the list's size before the bubble is added, so the third bubble up gets 2.
        // Removal goes by the handler's address and not by this number.
        handler->id = static_cast<int32_t>(_collectRewards.size());
        handler->uiPoint = point->GetHandle();
        handler->randomRewardController = HandleAs<RandomRewardController>();
        _collectRewards.push_back(handler->HandleAs<RandomRewardUIHandler>());
      }
    }
  }
  if (currentCount < maxCount || !point) StartBubbleRoutine();
}

// The bubbles are made while the location loads: a bubble showing up later in play takes a
// parked copy instead of building one in the middle of a frame.
void RandomRewardController::PrewarmBubbles() {
  // The lists grow to their size now too (points rest a while after their bubble went).
  const size_t most = static_cast<size_t>(std::max(0, maxCount));
  _collectRewards.reserve(most);
  // Twice the maximum leaves room for a point under every bubble and as many again still resting:
  // 6 entries for maxCount 3.
  _lastPositions.reserve(2 * most);
  _candidates.reserve(_targetPositions.size());
  {
    // And the routines' frames: a bubble's routine starts the next before it ends, and every
    // bubble that goes starts one more and rests its point. Made and dropped unstarted, their
    // memory waits in the frame pool.
    std::vector<engine::Routine> frames;
    for (size_t i = 0; i < 2 * most + 1; ++i) {
      frames.push_back(BubbleRoutine(0.0));
      frames.push_back(ReleasePoint({}));
    }
  }
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  if (!pool || collectRewardPrefab.empty()) return;
  std::vector<engine::SceneObject*> made;
  for (size_t parked = pool->ParkedCount(collectRewardPrefab); parked + made.size() < most;) {
    engine::SceneObject* bubble = pool->Spawn(collectRewardPrefab, BubbleParent());
    // The loop ends by the growth of `made`, so without this exit a failing spawn would repeat
    // forever.
    if (!bubble) break;
    made.push_back(bubble);
  }
  // The copies are given back after the loop. Returned one at a time inside it, the same parked
  // copy could be handed out again and no further ones built.
  for (engine::SceneObject* bubble : made) pool->Despawn(bubble);
}

engine::SceneObject* RandomRewardController::BubbleParent() {
  if (engine::SceneObject* parent = _bubbleParent.Get()) return parent;
  return &Object();
}

// Collects the points that are active, parents included, and absent from _lastPositions, then
// draws one with equal chance. Null means that none is free just now, which BubbleRoutine answers
// with another wait.
engine::SceneObject* RandomRewardController::GetRandomTarget() {
  std::vector<engine::SceneObject*>& candidates = _candidates;
  candidates.clear();
  for (const auto& handle : _targetPositions) {
    engine::SceneObject* point = handle.Get();
    if (!point || !point->ActiveInHierarchy()) continue;
    const bool resting = std::any_of(_lastPositions.begin(), _lastPositions.end(),
                                     [point](const auto& used) { return used.Get() == point; });
    if (!resting) candidates.push_back(point);
  }
  if (candidates.empty()) return nullptr;
  return candidates[engine::Random::Default().Range(0, static_cast<int>(candidates.size()))];
}

// Pays for a tap but leaves the bubble in place; taking it off the list and freeing its point is
// the work of ResetRandomReward.
void RandomRewardController::TakeReward(RandomRewardUIHandler&) {
  GameController* game = GameController::Instance();
  if (!game) return;
  // The range's upper end is exclusive, so the factor is 2 or 3. An income of 12.7 a second times
  // 3 gives 38.1, paid as 38. A result under one coin rounds to 0 and pays nothing, though the
  // coin still flies and the tap still counts.
  const double coins = std::floor(game->playerCoinsPerSeccond() * engine::Random::Default().Range(2, 4));
  if (coins > 0.0) game->UpdateCoins(coins, true);
  if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
  EventCounters::Of(GetWorld()).Add("coinBubbles");
}

// Can be called twice for one bubble: the second call no longer finds it in the list and returns,
// so the count drops once and one successor starts.
void RandomRewardController::ResetRandomReward(RandomRewardUIHandler& collectReward) {
  const auto found = std::find_if(_collectRewards.begin(), _collectRewards.end(),
                                  [&](const auto& handle) { return handle.Get() == &collectReward; });
  if (found == _collectRewards.end()) return;  // removed already
  _collectRewards.erase(found);
  currentCount = std::max(0, currentCount - 1);
  if (engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>()) pool->Despawn(&collectReward.Object());
  // Needed because the chain of bubble routines ends when the maximum is reached; without this no
  // bubble would replace the one that went.
  StartBubbleRoutine();
  StartRoutine(ReleasePoint(collectReward.uiPoint));
}

// The handle is taken by value so that the routine holds its own copy through the wait. A
// reference into the bubble could change when the pool hands that bubble out again.
engine::Routine RandomRewardController::ReleasePoint(engine::Handle<engine::SceneObject> point) {
  co_await engine::Seconds(kPointRest);
  const auto found = std::find_if(_lastPositions.begin(), _lastPositions.end(),
                                  [&](const auto& used) { return used.Get() == point.Get(); });
  if (found != _lastPositions.end()) _lastPositions.erase(found);
}

// ---- the surprise box button ---------------------------------------------------------------

double RandomRewardController::NextIconWait() {
  // With the default 90 to 120 s, the wait after three appearances is 120 to 150 s. The appearance
  // count is not saved, so a new run starts from the short wait.
  return engine::Random::Default().Range(_minTimeRandomReward, _maxTimeRandomReward) +
         _randomRewardShowCount * kIconExtraWait;
}

// Stopping the old routine first keeps a single icon routine alive. IconRoutine gets here itself
// through ResetRandomRewardIcon, and the handle stopped is then its own, so that call must stay
// its last step.
void RandomRewardController::StartIconRoutine() {
  StopRoutine(_showRandomReward);
  _showRandomReward = StartRoutine(IconRoutine(NextIconWait()));
}

engine::Routine RandomRewardController::IconRoutine(double wait) {
  _iconWakeTime = GetWorld().GetClock().Time() + wait;
  co_await engine::Seconds(wait);
  // From here on no wait is pending. OnFrame reads -1 together with a hidden button as the sign
  // that the routine may have ended in a rest.
  _iconWakeTime = -1.0;
  if (!_canUseRandomReward) co_return;  // resting: the end of the rest starts a new wait
  // Counted before the next wait is drawn, so the first appearance already lengthens the second
  // wait by 10 s.
  ++_randomRewardShowCount;
  SetIconShown(true);
  co_await engine::Seconds(kIconShowTime);
  ResetRandomRewardIcon();
}

double RandomRewardController::IconWaitLeft() const {
  // The clamp covers the moment when the wake time has passed but the routine has not resumed yet;
  // a negative result is kept for "none waits".
  return _iconWakeTime < 0.0 ? -1.0 : std::max(0.0, _iconWakeTime - GetWorld().GetClock().Time());
}

void RandomRewardController::ResetRandomRewardIcon() {
  SetIconShown(false);
  StartIconRoutine();
}

void RandomRewardController::SetIconShown(bool shown) {
  if (engine::SceneObject* icon = randomRewardIcon.Get()) {
    if (icon->ActiveSelf() != shown) icon->SetActive(shown);
    // Puts the size back, since the pulse may have been cut off at any point. With the phase at 0
    // the next showing starts at scale 1 without a jump.
    icon->SetLocalScale(1.0f);
  }
  _iconPulse = 0.0f;
}

bool RandomRewardController::IconShown() const {
  const engine::SceneObject* icon = randomRewardIcon.Get();
  return icon && icon->ActiveSelf();
}

void RandomRewardController::ShowRandomReward() {
  SetIconShown(false);  // the icon routine goes on and starts the next wait when its 40 s end
  if (_randomRewardItems.empty()) return;
  std::vector<int32_t> kinds;
  // Kinds that could not be paid are left out before the draw, so the player is not offered one
  // and the remaining kinds share the chance equally.
  for (int32_t kind = 0; kind < static_cast<int32_t>(_randomRewardItems.size()); ++kind)
    if (CanDeliver(kind)) kinds.push_back(kind);
  if (kinds.empty()) return;
  engine::Random& random = engine::Random::Default();
  _randomRewardType = kinds[random.Range(0, static_cast<int>(kinds.size()))];
  const RandomRewardItem& item = _randomRewardItems[_randomRewardType];
  // Random's upper end is exclusive: 5 and 10 give 5 to 9. A maximum at or below the minimum would
  // be an empty range, so the minimum is used.
  _randomRewardCount = item.maxRewardCount <= item.minRewardCount ? item.minRewardCount
                                                                  : random.Range(item.minRewardCount, item.maxRewardCount);
  // Opens the offer: until this is false GetRewardByAd returns at once. OnAdSuccesed sets it back.
  _isRewardCollect = false;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ChangeWindow(kSurpriseBoxWindow);

  LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const std::string amount = _randomRewardType == TimeTravel ? texts.Localize("Shop.Min", _randomRewardCount)
                                                             : std::to_string(_randomRewardCount);
  if (engine::Image* icon = _rewardIcon.Get()) icon->SetSprite(item.icon);
  if (engine::Label* count = _rewardCount.Get()) {
    count->SetText(amount);
    count->SetColor(item.textColor);
  }
  if (engine::Label* description = _rewardCountDescription.Get())
    description->SetText(texts.Localize("SurpriseBox.Description", amount, texts.Localize(item.name)));
}

// Without the reward panel a kind is paid here, and only if someone here can pay it.
bool RandomRewardController::CanDeliver(int32_t kind) {
  if (FindFeature<RewardDelivery>(GetWorld())) return true;
  if (kind == Spins) return FindFeature<SpinWallet>(GetWorld()) != nullptr;
  // These kinds have a way to be paid in Grant without the panel. Time travel counts even without
  // a time machine, because Grant turns it into coins.
  return kind >= TimeTravel && kind <= Tickets;
}

// ---- the video -------------------------------------------------------------------------------

void RandomRewardController::GetRewardByAd() {
  GameController* game = GameController::Instance();
  // A press does nothing when the offer is already paid, a video is still on screen, or there is
  // no game to pay into.
  if (_isRewardCollect || _adPending || !game) return;
  // Copied into the callback, so the video pays the amount on offer at the press even if
  // _randomRewardCount changes while it plays.
  const int32_t count = _randomRewardCount;
  RewardedVideo video;
  video.placement = "ad_randomReward1";
  video.showing = &_adPending;
  video.due = [this] { return !_isRewardCollect; };  // a repeated completion pays nothing more
  video.onReward = [this, count] { OnAdSuccesed(count); };
  if (WatchRewardedVideo(*this, std::move(video)) == VideoStart::NoVideo) {
    // No video to show: nothing happens and the offer stays for a later press.
    engine::Log::Info("Rewarded Ad: not loaded");
  }
}

void RandomRewardController::OnAdSuccesed(int32_t rewardCount) {
  // Set before anything else, since the video's `due` test reads it to turn down a second
  // completion.
  _isRewardCollect = true;
  engine::World& world = GetWorld();
  EventHandler::Of(world).OnSurpriseBoxEvent();
  EventCounters::Of(world).Add("surpriseBoxes");
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->CloseAllWindows();
  ++_randomRewardCollectCount;
  SaveCount();
  Grant(_randomRewardType, rewardCount);
  // With a maximum of 5, the fifth box starts the rest. Its start is saved along with the count,
  // so a restart picks the rest up where it stands. The icon routine is left running and ends by
  // itself at its next wake.
  if (_randomRewardCollectCount >= _randomRewardCollectCountMax) {
    _canUseRandomReward = false;
    _ls = TimeManager::Of(world).GetCurrentDateTime();
    TimeManager::WriteSavedTime(UtilityHelper::SaveStore(world), LocationKey(CooldownKey), _ls);
  }
}

void RandomRewardController::Grant(int32_t kind, int32_t count) {
  // A count of zero or less, or a kind outside the enum, pays nothing.
  if (count <= 0 || kind < TimeTravel || kind > Tickets) return;
  engine::World& world = GetWorld();
  if (RewardDelivery* delivery = FindFeature<RewardDelivery>(world)) {
    // The count goes into the one slot of its kind and the others get 0: three spins are passed as
    // 0, 3, 0, 0.
    delivery->OnPurchaseComplete(kind == Diamonds ? count : 0, kind == Spins ? count : 0,
                                 kind == TimeTravel ? count : 0, kind == Tickets ? count : 0, 0, true);
    return;
  }
  GameController* game = GameController::Instance();
  GameUI* hud = GameUI::Instance();
  switch (kind) {
    case TimeTravel:
      // The count is in minutes and both branches work in seconds: 30 minutes is a boost of 1800
      // s, or, at 100 coins a second, 180000 coins.
      if (TimeTravelOperations* travel = FindFeature<TimeTravelOperations>(world)) {
        travel->TimeBoostSimple(count * 60);
      } else if (game) {
        // No time machine here: the same minutes of income, paid as coins.
        game->UpdateCoins(game->GetProductionCoinsPerSecond(false) * count * 60.0, false);
        if (hud) hud->FlyCoin();
      }
      break;
    case Diamonds:
      if (game) game->UpdateDiamonds(count);
      if (hud) hud->FlyDiamond();
      break;
    case Spins:
      // Without a wallet nothing is paid, which is why CanDeliver keeps spins out of the draw in
      // that case.
      if (SpinWallet* spins = FindFeature<SpinWallet>(world)) spins->AddFreeSpins(count);
      break;
    case Tickets:
      if (game) game->UpdateTickets(count);
      break;
  }
}

void RandomRewardController::SaveCount() {
  UtilityHelper::SaveStore(GetWorld()).SetInt(LocationKey(CollectCountKey), _randomRewardCollectCount);
}

// ---- each frame ----------------------------------------------------------------------------

void RandomRewardController::OnFrame() {
  if (engine::SceneObject* icon = randomRewardIcon.Get(); icon && icon->ActiveSelf()) {
    // The phase grows by frame time, so the pulse keeps its speed at any frame rate.
    _iconPulse += GetWorld().GetClock().DeltaTime() * kPulseSpeed;
    icon->SetLocalScale(1.0f + kPulseDepth * std::sin(_iconPulse));
  }
  // Below the maximum no rest is running, and the clock is not consulted.
  if (_randomRewardCollectCount < _randomRewardCollectCountMax) return;
  // The rest counts from the last box on the game clock: time spent before this scene, or in
  // another location, neither shortens nor lengthens it.
  const auto elapsed = TimeManager::Of(GetWorld()).GetCurrentDateTime() - _ls;
  if (elapsed < std::chrono::seconds(static_cast<int64_t>(kCooldownSeconds))) return;
  _canUseRandomReward = true;
  _randomRewardCollectCount = 0;
  SaveCount();
  // The icon routine ends if it wakes during the rest, and then a new one is needed here. If it is
  // still waiting, or the button is showing, it carries on by itself, and a restart would throw
  // away its progress.
  if (_iconWakeTime < 0.0 && !IconShown()) StartIconRoutine();
}

}  // namespace game
