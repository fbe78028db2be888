/*
 * Keeps one UTC time that never runs backwards within a run, and converts such times to and from
 * text. A reading is an anchor date-time plus the real seconds since it was taken; first use, a
 * network answer and each return to the front replace the anchor. The network answer also leaves
 * an offset, so later device readings keep its correction. Saved timers go through FormatUtc and
 * the strict ParseUtc, while the looser ParseDateTime reads the network body.
 */
#include "game/features/clock/time_manager.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"

namespace game {

namespace {

using Clock = std::chrono::system_clock;

// Days since 1970-01-01 of a civil date (proleptic Gregorian), so that no parse depends on
// the process's time zone the way mktime does.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March here, so a leap day is the last day of its year, and January and
  // February belong to the year before. 1970-01-01 becomes year 1969, day 306.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Signs and spaces are refused, so a parsed field is never negative and FromFields needs no lower
// bound for the time. On failure `value` may hold a partial number.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

std::optional<TimeManager::TimePoint> FromFields(int year, int month, int day, int hour, int minute, int second) {
  // February is let through with 29 days; the leap rule below then refuses the 29th in years such
  // as 1900 or 2026 and keeps it in 2000.
  static constexpr int kDaysInMonth[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDaysInMonth[month - 1]) return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  // Second 60 is a leap second; the sum below rolls 23:59:60 over to 00:00:00 of the next day.
  if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
  const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
  return TimeManager::TimePoint(std::chrono::seconds(seconds));
}

// "HH:MM:SS" at `at`.
bool TimeOfDay(std::string_view text, size_t at, int& hour, int& minute, int& second) {
  return Digits(text, at, 2, hour) && at + 2 < text.size() && text[at + 2] == ':' && Digits(text, at + 3, 2, minute) &&
         at + 5 < text.size() && text[at + 5] == ':' && Digits(text, at + 6, 2, second);
}

// "YYYY-MM-DD" at `at`.
bool Date(std::string_view text, size_t at, int& year, int& month, int& day) {
  return Digits(text, at, 4, year) && at + 4 < text.size() && text[at + 4] == '-' && Digits(text, at + 5, 2, month) &&
         at + 7 < text.size() && text[at + 7] == '-' && Digits(text, at + 8, 2, day);
}

}  // namespace

TimeManager& TimeManager::Of(engine::World& world) {
  if (auto* clock = world.FindService<TimeManager>()) return *clock;
  return *world.SetService(std::make_unique<TimeManager>(world));
}

TimeManager::TimeManager(engine::World& world) : _world(world) {
  _anchorUtc = _world.GetClock().UtcNow();
  _anchorRealTime = RealTime();
  _lastAnswer = _anchorUtc;
  // Back at the front: the device clock is read again (the app may have slept for hours).
  _world.AddFocusHook([this](bool focused) {
    if (focused) Reanchor();
  });
}

double TimeManager::RealTime() const { return _world.GetClock().RealTime(); }

TimeManager::TimePoint TimeManager::GetCurrentDateTime(bool /*internetTime*/) {
  // With an anchor of 10:00:00 taken at real second 50, a call at real second 80 answers 10:00:30.
  // If a new anchor then says 09:00:00, the answer stays at 10:00:30 until the anchor plus its
  // seconds passes it.
  const auto elapsed = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(RealTime() - _anchorRealTime));
  TimePoint now = _anchorUtc + elapsed;
  if (now < _lastAnswer) now = _lastAnswer;
  _lastAnswer = now;
  return now;
}

void TimeManager::SetNetworkTime(TimePoint utc) {
  // A device at 12:00 and an answer of 12:05 leave +5 minutes here, so a return at device time
  // 13:00 anchors at 13:05.
  _networkOffset = utc - _world.GetClock().UtcNow();
  _isTimeLodaed = true;
  _anchorUtc = utc;
  _anchorRealTime = RealTime();
}

void TimeManager::Reanchor() {
  _anchorUtc = _world.GetClock().UtcNow() + _networkOffset;
  _anchorRealTime = RealTime();
}

void TimeManager::RequestNetworkTime(engine::HttpClient& http, std::string_view url, double timeoutSeconds) {
  // An empty address returns before the flag is set and leaves the request unused; a refused one
  // uses it up.
  if (_isTimeRequested || url.empty()) return;
  _isTimeRequested = true;
  if (!AllowedTimeUrl(url)) {
    engine::Log::Error(fmt::format("The time endpoint \"{}\" is neither https nor this machine; the device clock is used", url));
    return;
  }
  engine::Log::Info("getting real datetime...");
  // The callback holds a plain `this`, so it must test this weak pointer before touching a member;
  // the request can outlive the clock.
  const std::weak_ptr<bool> alive = _alive;
  http.Get(url, timeoutSeconds, [this, alive](const engine::HttpResponse& response) {
    if (alive.expired()) return;
    if (!response.ok || !response.error.empty()) {
      engine::Log::Error("Error: " + (response.error.empty() ? fmt::format("HTTP {}", response.statusCode) : response.error));
      return;
    }
    // With exceptions off, broken JSON gives a discarded value that is no object, so it ends in
    // the same error line as a missing field.
    const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
    std::optional<TimePoint> utc;
    if (body.is_object() && body.contains("utc_datetime") && body["utc_datetime"].is_string())
      utc = ParseDateTime(body["utc_datetime"].get<std::string>());
    if (!utc) {
      engine::Log::Error("Error: the answer has no readable \"utc_datetime\"");
      return;
    }
    SetNetworkTime(*utc);
    engine::Log::Info("Success: " + FormatUtc(*utc));
  });
}

bool TimeManager::AllowedTimeUrl(std::string_view url) {
  if (url.starts_with("https://") && url.size() > 8) return true;
  constexpr std::string_view kLocal = "http://127.0.0.1";
  if (!url.starts_with(kLocal)) return false;
  // "http://127.0.0.1.example.com" is someone else's host.
  return url.size() == kLocal.size() || url[kLocal.size()] == ':' || url[kLocal.size()] == '/';
}

std::string TimeManager::ReadTimeUrlSetting(const std::string& settingsDir) {
  std::filesystem::path dir = settingsDir;
  if (dir.empty()) {
    // The environment variable wins over the folder built in; set but empty, it counts as not set.
    const char* content = std::getenv("ISLAND_CONTENT_DIR");
    dir = std::filesystem::path(content && *content ? content : ISLAND_CONTENT_DIR) / "settings";
  }
  std::ifstream in(dir / "clock.json");
  if (!in) {
    engine::Log::Error("settings/clock.json: can't be read; the device clock is used");
    return {};
  }
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  if (!record.is_object() || !record.contains("API_URL") || !record["API_URL"].is_string()) {
    engine::Log::Error("settings/clock.json: \"API_URL\" should be a text; the device clock is used");
    return {};
  }
  return record["API_URL"].get<std::string>();
}

std::string TimeManager::FormatUtc(TimePoint time) {
  const int64_t total = std::chrono::floor<std::chrono::seconds>(time.time_since_epoch()).count();
  int64_t days = total / 86400;
  int64_t rest = total % 86400;
  // The remainder of a negative total is negative: -1 gives day 0 and rest -1, which becomes day
  // -1 and 86399, or 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01.
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March = 0. Day-of-year 306 gives mp 10, hence month 1 and day 306 - 306 + 1
  // = 1: the first of January.
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = static_cast<int64_t>(yoe) + era * 400 + (month <= 2);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", year, month, day, rest / 3600, rest % 3600 / 60, rest % 60);
}

std::optional<TimeManager::TimePoint> TimeManager::ParseUtc(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 20 || !Date(text, 0, year, month, day) || text[10] != 'T' || !TimeOfDay(text, 11, hour, minute, second) ||
      text[19] != 'Z')
    return std::nullopt;
  return FromFields(year, month, day, hour, minute, second);
}

std::optional<TimeManager::TimePoint> TimeManager::ParseDateTime(std::string_view text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (!Date(text, 0, year, month, day)) return std::nullopt;
  // In "2026-12-25T02:10:00.5+00:00" position 10 is the 'T', and the time matches at 11. The first
  // match decides: one out of range, such as 25:00:00, gives nullopt and the scan does not go on.
  for (size_t at = 10; at + 8 <= text.size(); ++at) {
    if (TimeOfDay(text, at, hour, minute, second)) return FromFields(year, month, day, hour, minute, second);
  }
  return std::nullopt;
}

std::optional<TimeManager::TimePoint> TimeManager::ReadSavedTime(const engine::PreferenceStore& store, std::string_view key) {
  if (!store.HasKey(key)) return std::nullopt;
  const std::string text = store.GetString(key);
  if (text.empty()) return std::nullopt;
  auto time = ParseUtc(text);
  if (!time) engine::Log::Error(fmt::format("Saved time \"{}\" under \"{}\" can't be read; its timer starts again", text, key));
  return time;
}

void TimeManager::WriteSavedTime(engine::PreferenceStore& store, std::string_view key, TimePoint time) {
  // Whole seconds only: 10:00:00.9 reads back as 10:00:00.
  store.SetString(key, FormatUtc(time));
}

}  // namespace game
