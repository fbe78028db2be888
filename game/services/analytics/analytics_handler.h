// analytics_handler.h - design and attribution events, the play-time and ad milestones, and
// the optional sign-in. One per run (made in the start-up scene, it outlives every location).
//
//   if (AnalyticsEvents* analytics = FindFeature<AnalyticsEvents>(world)) analytics->DesignEvent("part2");
//   AnalyticsHandler::Instance(world)->SocialLogin();
//
// Nothing is recorded or sent unless the player's stored consent allows analytics
// ("GPDR_AnalyticsAllowed", 1 by default). Each event is one JSON line in
// <save folder>/analytics.jsonl (event_log.h) and, when the settings name a collector, goes
// there in batches (event_uploader.h). Settings (content/settings/analytics.json, all empty
// by default, so the game keeps its events to itself): "collectorUrl", "attributionUrl",
// "attributionKey" (32 capital letters and digits, sent as a header, never logged),
// "batchSize", "batchPeriod" (s), "requestTimeout" (s), "maxLogBytes".
//
// Ads: the one lifetime counter (game/core/watched_ads.h) belongs to the rewarded tasks; this
// handler only watches it grow. Each new video sends the attribution event "ads_1" and runs
// TrackAd, which reads the counter: a multiple of 5 sends "ads5", of 25 also "ads25", and 30
// sends "ads30".
//
// Play time ("stats.playtime", whole seconds): each focus loss (and the quit) adds the whole
// seconds played since the last accounting, keeping the fraction for the next one. Then each
// milestone of "_timeTrackEvents" that is reached and not yet reported
// ("stats.playtime.event" + N) sends "playtime" + N once.
//
// Authored field: "_timeTrackEvents": [{"time": 300, "isUsed": false}, ...].
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "game/core/feature_operations.h"
#include "game/services/analytics/event_log.h"
#include "game/services/analytics/event_uploader.h"
#include "game/services/analytics/sign_in.h"

namespace game {

struct TimeTrackEvent {
  int32_t time = 0;     // seconds of play
  bool isUsed = false;  // authored only; the saved flag says whether it was sent
  void Load(engine::Fields& fields);
};

class AnalyticsHandler final : public engine::Component, public AnalyticsEvents {
 public:
  static constexpr std::string_view PlayTimeKey = "stats.playtime";
  static constexpr std::string_view PlayTimeEventKey = "stats.playtime.event";
  static constexpr std::string_view SettingsFile = "analytics.json";
  static constexpr double kCheckPeriod = 0.5;  // real seconds between looks at the ad counter

  std::vector<TimeTrackEvent> _timeTrackEvents;

  static AnalyticsHandler* Instance(engine::World& world);

  // ---- AnalyticsEvents ----
  void DesignEvent(std::string_view name) override;

  // The attribution service's custom event.
  void AttributionEvent(std::string_view name);
  // One more video on the lifetime counter: its milestones.
  void TrackAd();

  // ---- sign-in ----
  void SocialLogin();
  void AuthCallback(const SignInResult& result);
  void SocialLogout();

  int32_t PlayTime() const { return _playTime; }
  // Adds the whole seconds since the last accounting and checks the milestones.
  void AccountPlayTime();

  const EventUploader* DesignUploader() const { return design_.get(); }
  const EventUploader* AttributionUploader() const { return attribution_.get(); }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnFrame() override;
  void OnFocus(bool focused) override;
  void OnQuit() override;

 private:
  void ReadSettings();
  void StartSignIn();
  void CheckPlayTimeEvents();
  void TrackAdCount(int32_t count);
  void Record(std::string_view kind, std::string_view name, EventUploader* uploader);

  int32_t _playTime = 0;
  double accountedUntil_ = 0.0;  // real seconds of the run already added to _playTime
  int32_t watchedAdsSeen_ = 0;
  double nextCheck_ = 0.0;       // real time of the next look at the counter and the collectors
  float timeScaleBeforeHidden_ = 1.0f;
  bool gameHidden_ = false;
  bool duplicate_ = false;
  std::unique_ptr<EventLog> log_;
  std::unique_ptr<EventUploader> design_;
  std::unique_ptr<EventUploader> attribution_;
};

}  // namespace game
