// ads_settings.cpp - reading the records.
#include "game/services/ads/ads_settings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/hex_color.h"
#include "engine/log/log.h"

namespace game {
namespace {

// Turns three JSON files of the settings folder into plain structs that stay usable when a file or
// a field is missing. Each reader gets a parsed object from ReadRecord, then takes its fields
// through small typed helpers, whose error lines name the file and field but not the value found.
// The folder is the caller's if given, then a non-empty ISLAND_CONTENT_DIR from the environment,
// then the compiled-in one. Nothing is cached, so each call reads its file again.
std::string SettingsDir(const std::string& given) {
  if (!given.empty()) return given;
  if (const char* dir = std::getenv("ISLAND_CONTENT_DIR"); dir && *dir) return std::string(dir) + "/settings";
  return std::string(ISLAND_CONTENT_DIR) + "/settings";
}

// The file's object, or nothing (logged).
std::optional<nlohmann::json> ReadRecord(const std::string& dir, const std::string& file) {
  std::ifstream in(std::filesystem::path(SettingsDir(dir)) / file);
  if (!in) {
    engine::Log::Error(fmt::format("settings/{}: can't be read; advertising uses its defaults", file));
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions switched off, broken text gives a discarded value instead of a throw. That
  // value is not an object, so the one check below catches both bad syntax and a wrong top-level
  // type.
  nlohmann::json data = nlohmann::json::parse(text.str(), nullptr, false);
  if (!data.is_object()) {
    engine::Log::Error(fmt::format("settings/{}: expected a JSON object", file));
    return std::nullopt;
  }
  return data;
}

// A missing field and a field of the wrong type end the same way: one error line and an empty
// string. An empty string written in the file is accepted without a log line.
std::string Text(const nlohmann::json& record, const char* file, const char* field) {
  const auto found = record.find(field);
  if (found != record.end() && found->is_string()) return found->get<std::string>();
  engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a text", file, field));
  return {};
}

// A missing field takes the fallback silently. Both bounds are allowed values, and a number
// outside them is replaced, not clamped: a fillRate of 1.5 gives the default 0.9, not 1.0.
double Number(const nlohmann::json& record, const char* file, const char* field, double fallback, double low,
              double high) {
  const auto found = record.find(field);
  if (found == record.end()) return fallback;
  if (!found->is_number() || found->get<double>() < low || found->get<double>() > high) {
    engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a number from {} to {}", file, field, low, high));
    return fallback;
  }
  return found->get<double>();
}

glm::vec4 Colour(const nlohmann::json& record, const char* file, const char* field, glm::vec4 fallback) {
  const auto found = record.find(field);
  if (found == record.end()) return fallback;
  glm::vec4 colour;
  // The local colour has no initial value, so it may leave this function only after the parser has
  // reported success.
  if (found->is_string() && engine::ParseHexColor(found->get<std::string>(), colour)) return colour;
  engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a colour \"#RRGGBB\"", file, field));
  return fallback;
}

UnitID ReadUnit(const nlohmann::json& record, const char* file, const char* field) {
  UnitID unit;
  const auto found = record.find(field);
  if (found == record.end() || !found->is_object()) {
    engine::Log::Error(fmt::format("settings/{}: \"{}\" should be a record with \"androidKey\"", file, field));
    return unit;
  }
  unit.androidKey = Text(*found, file, "androidKey");
  // The iOS key is optional: its absence gives an empty string with no error line, while a missing
  // androidKey is logged by Text.
  unit.iosKey = found->value("iosKey", std::string());
  return unit;
}

}  // namespace

AdsSettings ReadAdsSettings(const std::string& dir) {
  static constexpr const char* kFile = "ads.json";
  AdsSettings settings;
  const std::optional<nlohmann::json> record = ReadRecord(dir, kFile);
  // Without a record the key and unit ids stay empty, and MediationSdk treats an empty unit id as
  // not configured.
  if (!record) return settings;
  settings.sdkKey = Text(*record, kFile, "sdkKey");
  settings.interstitialUnit = ReadUnit(*record, kFile, "interstitialUnit");
  settings.rewardedUnit = ReadUnit(*record, kFile, "rewardedUnit");
  return settings;
}

HouseAdSettings ReadHouseAdSettings(const std::string& dir) {
  static constexpr const char* kFile = "house_ads.json";
  HouseAdSettings settings;
  if (const std::optional<nlohmann::json> record = ReadRecord(dir, kFile)) {
    // Each member is passed as its own fallback, so the default values are written only in the
    // struct.
    settings.fillRate = Number(*record, kFile, "fillRate", settings.fillRate, 0.0, 1.0);
    settings.loadDelay = Number(*record, kFile, "loadDelay", settings.loadDelay, 0.0, 60.0);
    settings.interstitialLength = Number(*record, kFile, "interstitialLength", settings.interstitialLength, 1.0, 120.0);
    settings.rewardedLength = Number(*record, kFile, "rewardedLength", settings.rewardedLength, 1.0, 120.0);
    settings.closeDelay = Number(*record, kFile, "closeDelay", settings.closeDelay, 0.0, 120.0);
    settings.closeAfterEnd = Number(*record, kFile, "closeAfterEnd", settings.closeAfterEnd, 0.0, 120.0);
    if (const auto cards = record->find("cards"); cards != record->end() && cards->is_array()) {
      for (const nlohmann::json& card : *cards) {
        // An entry that is not an object is skipped without a log line. An object that lacks
        // fields is kept, with empty text keys or default colours in their place.
        if (!card.is_object()) continue;
        HouseAdCard out;
        out.titleKey = Text(card, kFile, "title");
        out.lineKey = Text(card, kFile, "line");
        out.sky = Colour(card, kFile, "sky", out.sky);
        out.sea = Colour(card, kFile, "sea", out.sea);
        out.land = Colour(card, kFile, "land", out.land);
        out.accent = Colour(card, kFile, "accent", out.accent);
        settings.cards.push_back(std::move(out));
      }
    }
  }
  // The list must not be empty, because the house network picks a card by a remainder of the
  // list's size.
  if (settings.cards.empty()) settings.cards.push_back({"HouseAd.StoneTitle", "HouseAd.StoneLine"});
  // A close button that comes after the end would make a rewarded video unclosable early.
  settings.closeDelay = std::min(settings.closeDelay, std::min(settings.rewardedLength, settings.interstitialLength));
  return settings;
}

LinkSettings ReadLinkSettings(const std::string& dir) {
  static constexpr const char* kFile = "links.json";
  LinkSettings settings;
  if (const std::optional<nlohmann::json> record = ReadRecord(dir, kFile)) {
    settings.termsUrl = Text(*record, kFile, "termsUrl");
    settings.privacyUrl = Text(*record, kFile, "privacyUrl");
    // Asking for the field first makes it optional: Text would log an error if it were absent, as
    // it does for the two addresses above.
    if (record->contains("storeUrl")) settings.storeUrl = Text(*record, kFile, "storeUrl");
  }
  return settings;
}

}  // namespace game
