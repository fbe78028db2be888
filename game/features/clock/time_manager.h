// time_manager.h - the game's one clock for every timer: boosts, offline earnings, daily
// rewards, spins, chests, free diamonds.
//
//   TimeManager& clock = TimeManager::Of(world);
//   const TimeManager::TimePoint now = clock.GetCurrentDateTime();
//   TimeManager::WriteSavedTime(store, "lastSession1", now);
//   if (auto last = TimeManager::ReadSavedTime(store, "lastSession1")) away = now - *last;
//
// One per world (the process's only clock, kept across scene loads). It answers from an
// anchor: a UTC date-time and the real time at which it was taken, plus the real seconds
// since. The anchor is the device's UTC clock at first use, the network time once an answer
// arrives (SetNetworkTime), and the device clock again each time the app comes back to the
// front (a phone may have slept for hours). So a device clock that is moved while the game
// runs changes nothing until the next return, and no answer ever goes back in time within a
// run: a time earlier than one already given out is held at that one.
//
// Saved date-times are UTC in one invariant form, "2026-12-25T02:10:00Z" (FormatUtc); the
// text never depends on the device's language or region. A saved time that can't be read is
// logged and reads as absent, so its timer starts again instead of paying on a guess.
//
// The network time: RequestNetworkTime asks the endpoint of content/settings/clock.json once
// per run (an empty address asks nothing: the device's UTC clock answers). Any failure (no
// answer, an error status, a body without a readable "utc_datetime") is one "Error: " line
// and the device clock stays; there is no retry.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class HttpClient;
class PreferenceStore;
class World;
}  // namespace engine

namespace game {

class TimeManager {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  // The world's clock, made on first use.
  static TimeManager& Of(engine::World& world);

  explicit TimeManager(engine::World& world);

  // Now, in UTC. The argument is kept for the callers' sake; every source is the same clock.
  TimePoint GetCurrentDateTime(bool internetTime = true);

  // The network time has been received in this run.
  bool IsTimeLoaded() const { return _isTimeLodaed; }
  // A network answer said it is `utc` now: the clock answers from it from here on.
  void SetNetworkTime(TimePoint utc);
  // Takes the device clock again (the app came back to the front). With a network time the
  // device clock is read through the offset measured when the answer came.
  void Reanchor();

  // ---- network time ----
  static constexpr double kRequestTimeoutSeconds = 5.0;
  // Sends the one GET of this run to `url` (a later call does nothing). Refused with a line
  // when the address is not one AllowedTimeUrl accepts; nothing at all when it is empty.
  void RequestNetworkTime(engine::HttpClient& http, std::string_view url,
                          double timeoutSeconds = kRequestTimeoutSeconds);
  // https:// anywhere, or plain http:// to this machine (127.0.0.1, for tests): the answer
  // moves every timer of the game, so it must not come from whoever sits on the network.
  static bool AllowedTimeUrl(std::string_view url);
  // The endpoint named by settings/clock.json's "API_URL" in `settingsDir` (empty: the
  // content folder's); "" when the file or the field is missing (logged) or empty.
  static std::string ReadTimeUrlSetting(const std::string& settingsDir = {});

  // ---- text forms ----
  // "YYYY-MM-DDTHH:MM:SSZ" (whole seconds, UTC).
  static std::string FormatUtc(TimePoint time);
  // Only the form FormatUtc writes; anything else is nullopt.
  static std::optional<TimePoint> ParseUtc(std::string_view text);
  // The network answer's form: the first "YYYY-MM-DD" at the start of the text and the first
  // "HH:MM:SS" after it, read as UTC (any fraction or zone suffix is ignored).
  static std::optional<TimePoint> ParseDateTime(std::string_view text);

  // ---- saved timers ----
  // The time saved under `key`: nullopt when the key is absent or empty, and when its text
  // can't be read (then a line is logged naming the key and the text).
  static std::optional<TimePoint> ReadSavedTime(const engine::PreferenceStore& store, std::string_view key);
  static void WriteSavedTime(engine::PreferenceStore& store, std::string_view key, TimePoint time);

 private:
  double RealTime() const;

  engine::World& _world;
  TimePoint _anchorUtc;          // the UTC date-time taken at _anchorRealTime
  double _anchorRealTime = 0.0;  // the world clock's real seconds when the anchor was taken
  TimePoint _lastAnswer;         // the latest time given out: answers never go below it
  std::chrono::system_clock::duration _networkOffset{};  // network time minus device time
  bool _isTimeLodaed = false;
  bool _isTimeRequested = false;  // the one request of this run has been made
  // Alive while this clock is: a late answer after the clock is gone is dropped.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
