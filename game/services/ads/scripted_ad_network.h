// scripted_ad_network.h - an ad network whose every answer the test chooses.
//
//   auto network = std::make_unique<ScriptedAdNetwork>();
//   ScriptedAdNetwork* script = network.get();        // the mediation owns the network
//   script->loads = {ScriptedAdNetwork::LoadAnswer::NoFill, ScriptedAdNetwork::LoadAnswer::Fill};
//   script->nextShow = ScriptedAdNetwork::ShowOutcome::ClosedEarly;
//   ... mediation.Show(...) ...
//   script->SendHidden(unit);                         // a repeated event, as a real SDK may send
//
// Loads are answered inside the Load call unless `holdLoads` is set: then AnswerLoads()
// answers the waiting ones. Each answer takes the next entry of `loads` (Fill when none is
// left). A show plays `nextShow` inside the Show call unless `holdShows` is set: the ad then
// stays "on screen" (displayed) until FinishShow(outcome). Initialize answers at once unless
// `holdInitialize` is set (then FinishInitialize()).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/services/ads/ad_network.h"

namespace game {

class ScriptedAdNetwork final : public AdNetwork {
 public:
  enum class LoadAnswer { Fill, NoFill, Error };
  enum class ShowOutcome { WatchedToEnd, ClosedEarly, DisplayFails };

  // ---- the script ----
  std::deque<LoadAnswer> loads;               // answers of the next loads, in order; then Fill
  ShowOutcome nextShow = ShowOutcome::WatchedToEnd;   // how every show goes
  bool holdLoads = false;
  bool holdShows = false;
  bool holdInitialize = false;

  // ---- what the mediation did ----
  int initializeCalls = 0;
  std::string sdkKey;                   // as given to Initialize
  bool hasUserConsent = false;          // as given to Initialize
  std::vector<std::string> loadRequests;  // unit ids, in order
  std::vector<std::string> showRequests;

  void AnswerLoads();
  void FinishInitialize();
  // Ends the show on screen (see holdShows).
  void FinishShow(ShowOutcome outcome);
  bool IsShowing() const { return !showing_.empty(); }

  // Events as the network would send them (repeated or late ones, for the one-shot tests).
  void SendHidden(const std::string& unitId);
  void SendReward(const std::string& unitId);
  void SendLoaded(const std::string& unitId);

  // ---- AdNetwork ----
  void Initialize(std::string_view key, bool consent, std::function<void()> onInitialized) override;
  void SetListener(AdNetworkListener* listener) override { listener_ = listener; }
  void Load(const std::string& unitId, AdType type) override;
  bool IsReady(const std::string& unitId) const override;
  void Show(const std::string& unitId) override;

 private:
  void Answer(const std::string& unitId);
  void Play(const std::string& unitId, ShowOutcome outcome);

  AdNetworkListener* listener_ = nullptr;
  std::function<void()> onInitialized_;
  std::map<std::string, AdType> types_;  // every unit asked for, with its kind
  std::map<std::string, bool> ready_;
  std::vector<std::string> waiting_;     // held loads
  std::string showing_;                  // the unit of the held show
};

}  // namespace game
