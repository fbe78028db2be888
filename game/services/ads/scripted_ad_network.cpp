// scripted_ad_network.cpp - the test network.
#include "game/services/ads/scripted_ad_network.h"

namespace game {

// Plays an ad network from a script: Load and Show note the request, then tell the listener what
// the test has chosen. Load leads to Answer, which keeps the ready_ map that IsReady and Show
// read; Show leads to Play, which sends the reward and the close. With a hold flag set, the unit
// or the callback waits in a member until AnswerLoads, FinishShow or FinishInitialize takes it up.
void ScriptedAdNetwork::Initialize(std::string_view key, bool consent, std::function<void()> onInitialized) {
  ++initializeCalls;
  sdkKey = std::string(key);
  hasUserConsent = consent;
  onInitialized_ = std::move(onInitialized);
  if (!holdInitialize) FinishInitialize();
}

void ScriptedAdNetwork::FinishInitialize() {
  // Taken out before the call, so a second FinishInitialize does nothing, and a callback that
  // calls Initialize again doesn't have its new one wiped.
  std::function<void()> call = std::move(onInitialized_);
  onInitialized_ = nullptr;
  if (call) call();
}

void ScriptedAdNetwork::Load(const std::string& unitId, AdType type) {
  loadRequests.push_back(unitId);
  types_[unitId] = type;
  if (holdLoads) {
    waiting_.push_back(unitId);
    return;
  }
  Answer(unitId);
}

void ScriptedAdNetwork::AnswerLoads() {
  std::vector<std::string> due;
  // Swapped out first: a listener that loads again from inside an answer adds to the fresh
  // waiting_, not to the list being walked.
  due.swap(waiting_);
  for (const std::string& unit : due) Answer(unit);
}

void ScriptedAdNetwork::Answer(const std::string& unitId) {
  const LoadAnswer answer = loads.empty() ? LoadAnswer::Fill : loads.front();
  if (!loads.empty()) loads.pop_front();
  if (answer == LoadAnswer::Fill) {
    ready_[unitId] = true;
    if (listener_) listener_->OnAdLoaded(unitId);
    return;
  }
  ready_[unitId] = false;
  if (listener_)
    listener_->OnAdLoadFailed(unitId, {answer == LoadAnswer::NoFill, answer == LoadAnswer::NoFill ? "no fill" : "scripted error"});
}

bool ScriptedAdNetwork::IsReady(const std::string& unitId) const {
  const auto found = ready_.find(unitId);
  return found != ready_.end() && found->second;
}

void ScriptedAdNetwork::Show(const std::string& unitId) {
  showRequests.push_back(unitId);
  if (!IsReady(unitId)) {
    if (listener_) listener_->OnAdDisplayFailed(unitId, {false, "nothing loaded"});
    return;
  }
  // A fill serves one show, even one that fails to display; the next needs the unit marked ready
  // again.
  ready_[unitId] = false;
  if (nextShow == ShowOutcome::DisplayFails) {
    if (listener_) listener_->OnAdDisplayFailed(unitId, {false, "scripted display failure"});
    return;
  }
  if (listener_) listener_->OnAdDisplayed(unitId);
  if (holdShows) {
    showing_ = unitId;
    return;
  }
  Play(unitId, nextShow);
}

void ScriptedAdNetwork::FinishShow(ShowOutcome outcome) {
  const std::string unit = showing_;
  // Cleared before Play, so the listener's callbacks find IsShowing false and may start another
  // held show.
  showing_.clear();
  if (!unit.empty()) Play(unit, outcome);
}

void ScriptedAdNetwork::Play(const std::string& unitId, ShowOutcome outcome) {
  if (!listener_) return;
  if (outcome == ShowOutcome::DisplayFails) {
    listener_->OnAdDisplayFailed(unitId, {false, "scripted display failure"});
    return;
  }
  const auto type = types_.find(unitId);
  // The reward goes out before the close; an interstitial watched to the end sends the close
  // alone.
  if (outcome == ShowOutcome::WatchedToEnd && type != types_.end() && type->second == AdType::RewardedVideo)
    listener_->OnAdRewardReceived(unitId);
  listener_->OnAdHidden(unitId);
}

void ScriptedAdNetwork::SendHidden(const std::string& unitId) {
  if (listener_) listener_->OnAdHidden(unitId);
}
void ScriptedAdNetwork::SendReward(const std::string& unitId) {
  if (listener_) listener_->OnAdRewardReceived(unitId);
}
void ScriptedAdNetwork::SendLoaded(const std::string& unitId) {
  ready_[unitId] = true;
  if (listener_) listener_->OnAdLoaded(unitId);
}

}  // namespace game
