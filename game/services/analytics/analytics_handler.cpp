// analytics_handler.cpp - events, milestones and the sign-in flows.
#include "game/services/analytics/analytics_handler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "game/core/event_counters.h"
#include "game/core/save_folder.h"
#include "game/core/utility_helper.h"
#include "game/core/watched_ads.h"
#include "game/features/clock/time_manager.h"
#include "game/services/consent/consent_flags.h"
#include "game/services/service_endpoints.h"

namespace game {
namespace {

// Turns play time, watched ads and feature calls into events, each written to a local log and
// queued for upload. OnCreate lets one handler per world go on and has ReadSettings build the log
// and both uploaders before anything is recorded. DesignEvent and AttributionEvent check consent
// and meet in Record, which only queues; OnFrame looks for new videos and polls the uploaders.
// Play time is settled when focus is lost or the game quits. Sign-in runs beside all this and
// touches only the clock's time scale.
bool ValidAttributionKey(std::string_view key) {
  return key.size() == 32 && std::all_of(key.begin(), key.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// The collector's address, or "" (logged) when the setting can't be used.
std::string UsableUrl(const ServiceRecord& record, std::string_view field) {
  std::string url = record.Text(field);
  // An address left empty goes back as it is, without an error; only one that is set and refused
  // gets logged.
  if (url.empty() || AllowedEndpoint(url)) return url;
  engine::Log::Error(fmt::format("settings/{}: \"{}\" is neither https nor this machine; events stay local",
                                 AnalyticsHandler::SettingsFile, field));
  return {};
}

}  // namespace

void TimeTrackEvent::Load(engine::Fields& f) {
  time = f.Int("time", time);
  isUsed = f.Bool("isUsed", isUsed);
}

AnalyticsHandler* AnalyticsHandler::Instance(engine::World& world) { return world.FindFirst<AnalyticsHandler>(true); }

void AnalyticsHandler::Load(engine::Fields& f) { f.LoadRecords("_timeTrackEvents", _timeTrackEvents); }

void AnalyticsHandler::OnCreate() {
  engine::World& world = GetWorld();
  if (Instance(world) != this) {
    // The start-up scene came round again: the first handler goes on counting.
    duplicate_ = true;
    // The uploaders are never built for a duplicate, and OnFrame would use them unchecked:
    // duplicate_ keeps out any callback that still arrives before the object is gone.
    world.Destroy(&Object());
    return;
  }
  world.MarkPersistent(&Object());
  // Has to come before CheckPlayTimeEvents below: Record passes over a null log or uploader, so a
  // milestone reached at start would be marked in the save without having been written anywhere.
  ReadSettings();
  StartSignIn();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(world);
  _playTime = std::max(0, store.GetInt(PlayTimeKey, 0));
  accountedUntil_ = world.GetClock().RealTime();
  // Videos from earlier runs count as seen: with 12 in the save nothing is sent for them, and the
  // next one is number 13.
  watchedAdsSeen_ = WatchedAds::Of(world).All();
  CheckPlayTimeEvents();
}

void AnalyticsHandler::ReadSettings() {
  const ServiceRecord record = ServiceRecord::Read(GetWorld(), SettingsFile);
  const auto maxBytes = static_cast<size_t>(record.Number("maxLogBytes", 256.0 * 1024.0, 4096.0, 64.0 * 1024 * 1024));
  const auto batchSize = static_cast<size_t>(record.Number("batchSize", 20.0, 1.0, 500.0));
  const double period = record.Number("batchPeriod", 60.0, 1.0, 86400.0);
  const double timeout = record.Number("requestTimeout", 10.0, 0.1, 120.0);
  const auto* folder = GetWorld().FindService<SaveFolder>();
  log_ = std::make_unique<EventLog>(folder ? folder->path : std::filesystem::path(), maxBytes);

  design_ = std::make_unique<EventUploader>(EventUploader::Options{
      .settingName = "collectorUrl", .url = UsableUrl(record, "collectorUrl"), .batchSize = batchSize, .period = period, .timeout = timeout});

  // Address and key stand or fall together. A key that fails the check empties the address, so the
  // uploader is built without one and attribution events reach only the log.
  std::string attributionUrl = UsableUrl(record, "attributionUrl");
  const std::string key = record.Text("attributionKey");
  std::vector<std::string> headers;
  if (!attributionUrl.empty()) {
    if (ValidAttributionKey(key)) {
      headers.push_back("X-Attribution-Key: " + key);
    } else {
      engine::Log::Error(fmt::format(
          "settings/{}: \"attributionKey\" should be 32 capital letters and digits; attribution events stay local",
          SettingsFile));
      attributionUrl.clear();
    }
  }
  attribution_ = std::make_unique<EventUploader>(EventUploader::Options{.settingName = "attributionUrl",
                                                                         .url = std::move(attributionUrl),
                                                                         .headers = std::move(headers),
                                                                         .batchSize = batchSize,
                                                                         .period = period,
                                                                         .timeout = timeout});
}

// ---- events --------------------------------------------------------------------------------

void AnalyticsHandler::Record(std::string_view kind, std::string_view name, EventUploader* uploader) {
  engine::World& world = GetWorld();
  // DesignEvent and AttributionEvent ask too, before they count; asked here as well, the rule
  // holds for any other caller.
  if (!ConsentFlags::AnalyticsAllowed(world)) return;
  // "playtime" is the total as last settled by AccountPlayTime, not the seconds up to this moment.
  nlohmann::json line = {{"kind", kind},
                         {"name", name},
                         {"time", TimeManager::FormatUtc(TimeManager::Of(world).GetCurrentDateTime())},
                         {"playtime", _playTime}};
  // An indent of -1 keeps the event on one line. With `replace`, bytes that aren't valid UTF-8
  // become U+FFFD; the default handler would throw out of the event call.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // The log comes first, because the text is moved into the queue after it.
  if (log_) log_->Append(text);
  if (uploader) uploader->Queue(std::move(text));
}

void AnalyticsHandler::DesignEvent(std::string_view name) {
  // A refused event leaves the counter alone too, so counter and log lines stay in step.
  if (duplicate_ || !ConsentFlags::AnalyticsAllowed(GetWorld())) return;
  EventCounters::Of(GetWorld()).Add("analyticsEvents");
  Record("design", name, design_.get());
}

void AnalyticsHandler::AttributionEvent(std::string_view name) {
  if (duplicate_ || !ConsentFlags::AnalyticsAllowed(GetWorld())) return;
  EventCounters::Of(GetWorld()).Add("attributionEvents");
  Record("attribution", name, attribution_.get());
}

void AnalyticsHandler::TrackAd() { TrackAdCount(WatchedAds::Of(GetWorld()).All()); }

// `count` is a running total, and one total can pass several milestones: 25 sends ads5 and ads25,
// 30 sends ads5 and ads30, 7 sends nothing.
void AnalyticsHandler::TrackAdCount(int32_t count) {
  // 0 % 5 and 0 % 25 are both 0, so without this line a save with no videos would send ads5 and
  // ads25.
  if (count <= 0) return;
  if (count % 5 == 0) AttributionEvent("ads5");
  if (count % 25 == 0) AttributionEvent("ads25");
  if (count == 30) AttributionEvent("ads30");
}

void AnalyticsHandler::OnFrame() {
  if (duplicate_) return;
  engine::World& world = GetWorld();
  const double now = world.GetClock().RealTime();
  // Twice a second is soon enough to hear of a video, and keeps the store out of most frames.
  if (now >= nextCheck_) {
    nextCheck_ = now + kCheckPeriod;
    const int32_t watched = WatchedAds::Of(world).All();
    if (watched < watchedAdsSeen_) watchedAdsSeen_ = watched;  // a reset save
    // One step per video, so no milestone is jumped over: from 3 seen to 5 watched, ads_1 goes out
    // for 4 and again for 5, and 5 sends ads5 as well.
    while (watchedAdsSeen_ < watched) {
      ++watchedAdsSeen_;
      AttributionEvent("ads_1");
      // Several videos since the last look: each count passes its own milestones.
      TrackAdCount(watchedAdsSeen_);
    }
  }
  // Only the sending stops here and at the missing client below; the events above are recorded by
  // then.
  if (!design_->Active() && !attribution_->Active()) return;
  auto* http = world.FindService<engine::HttpClient>();
  if (!http) return;
  const auto* device = world.FindService<engine::Device>();
  // Without a Device service nothing can report the network as down, so it is taken as up.
  const bool reachable = device ? device->IsNetworkReachable() : true;
  design_->Poll(*http, now, reachable);
  attribution_->Poll(*http, now, reachable);
}

// ---- play time -----------------------------------------------------------------------------

void AnalyticsHandler::OnFocus(bool focused) {
  if (!focused && !duplicate_) AccountPlayTime();
}

void AnalyticsHandler::OnQuit() {
  if (!duplicate_) AccountPlayTime();
}

void AnalyticsHandler::AccountPlayTime() {
  const double now = GetWorld().GetClock().RealTime();
  // Only whole seconds are settled and the rest is carried over: with accountedUntil_ at 10.0 and
  // now at 13.7, 3 is added, the mark moves to 13.0 and the 0.7 counts next time. A clock behind
  // the mark gives 0.
  const double whole = std::floor(std::max(0.0, now - accountedUntil_));
  if (whole >= 1.0) {
    accountedUntil_ += whole;
    // Added in 64 bits and capped at INT32_MAX, as a signed 32-bit overflow would be undefined.
    const int64_t total = static_cast<int64_t>(_playTime) + static_cast<int64_t>(whole);
    _playTime = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    UtilityHelper::SaveStore(GetWorld()).SetInt(PlayTimeKey, _playTime);
  }
  CheckPlayTimeEvents();
}

void AnalyticsHandler::CheckPlayTimeEvents() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  for (const TimeTrackEvent& event : _timeTrackEvents) {
    // Each milestone has its own key in the save, built from its time, so it is handled once per
    // save and not once per run. Two entries with the same time share a key, and the second is
    // passed over. Reaching the time exactly is enough: 600 seconds pass a milestone of 600.
    const std::string key = fmt::format("{}{}", PlayTimeEventKey, event.time);
    if (store.GetInt(key, 0) == 1 || _playTime < event.time) continue;
    AttributionEvent(fmt::format("playtime{}", event.time));
    store.SetInt(key, 1);
    engine::Log::Info(fmt::format("Track play time: {}", event.time));
  }
}

// ---- sign-in -------------------------------------------------------------------------------

void AnalyticsHandler::StartSignIn() {
  SignInProvider& provider = SignInProvider::Of(GetWorld());
  if (!provider.Available()) {
    engine::Log::Info("Sign-in is not available here");
    return;
  }
  if (provider.IsInitialized()) {
    provider.ActivateApp();
    return;
  }
  // The provider may answer after this handler is gone, so the callbacks hold a weak handle and
  // drop the answer when it reads empty.
  const engine::Handle<AnalyticsHandler> self = HandleAs<AnalyticsHandler>();
  provider.Init(
      [self](bool succeeded) {
        AnalyticsHandler* handler = self.Get();
        if (!handler) return;
        if (succeeded)
          SignInProvider::Of(handler->GetWorld()).ActivateApp();
        else
          engine::Log::Error("The sign-in service failed to initialise; the game plays on without it");
      },
      [self](bool gameShown) {
        AnalyticsHandler* handler = self.Get();
        if (!handler) return;
        engine::Clock& clock = handler->GetWorld().GetClock();
        // The service's screens cover the game: it stands still under them, and runs on at
        // the pace it had when they go.
        if (!gameShown && !handler->gameHidden_) {
          // Saved only on the first report of a hidden game: a repeated one would store 0 as the
          // old pace, and the game would stay still once shown again.
          handler->timeScaleBeforeHidden_ = clock.TimeScale();
          handler->gameHidden_ = true;
          clock.SetTimeScale(0.0f);
        } else if (gameShown && handler->gameHidden_) {
          handler->gameHidden_ = false;
          clock.SetTimeScale(handler->timeScaleBeforeHidden_);
        }
      });
}

void AnalyticsHandler::SocialLogin() {
  SignInProvider& provider = SignInProvider::Of(GetWorld());
  const engine::Handle<AnalyticsHandler> self = HandleAs<AnalyticsHandler>();
  provider.LogIn({"public_profile", "email", "user_friends"}, [self](const SignInResult& result) {
    if (AnalyticsHandler* handler = self.Get()) handler->AuthCallback(result);
  });
}

void AnalyticsHandler::AuthCallback(const SignInResult& result) {
  if (!result.loggedIn) {
    engine::Log::Info("User cancelled login");
    return;
  }
  // Who signed in is theirs: the log says only that it worked.
  engine::Log::Info(fmt::format("User logged in with {} permissions granted", result.permissions.size()));
}

void AnalyticsHandler::SocialLogout() { SignInProvider::Of(GetWorld()).LogOut(); }

}  // namespace game
