// game_texts.h - the localization keys the interface passes to the localization service,
// named once here instead of written inline.
//
//   label.text = LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainLevelUp, level);
//   auto key = GameTexts::NotificationDaily[random.Range(0, GameTexts::NotificationDaily.size())];
//
// MainSec is the literal "sec", not a dotted key; it still goes through the service (the
// tables translate it too). The notification lists are used by picking one entry at random.
// Keys that take arguments say so: {0}, {1} are filled by Localize(key, args...).
#pragma once

#include <array>
#include <string_view>

namespace game {

struct GameTexts {
  // ---- HUD and rows ----
  static constexpr std::string_view MainBC = "Main.BC";
  static constexpr std::string_view MainAD = "Main.AD";
  static constexpr std::string_view MainSec = "sec";
  static constexpr std::string_view MainMAX = "Main.MAX";
  static constexpr std::string_view MainLvL = "Main.LvL";
  static constexpr std::string_view MainLevelUp = "Main.LevelUp";  // {0}: the target level
  static constexpr std::string_view MainTickets = "Main.Tickets";
  // ---- tasks ----
  static constexpr std::string_view AchievementsUpgradeTo = "Achievements.UpgradeTo";  // {0} line, {1} level
  static constexpr std::string_view AchievementsLevel = "Achievements.Level";
  static constexpr std::string_view AchievementsAdsWatched = "Achievements.AdsWatched";  // {0} count, {1} progress
  // ---- time travel and ages ----
  static constexpr std::string_view TimeTravelSeconds = "TimeTravel.Seconds";  // {0}: the seconds
  static constexpr std::string_view HistoricalPeriodStoneAge = "HistoricalPeriod.StoneAge";
  static constexpr std::string_view HistoricalPeriodRomeAge = "HistoricalPeriod.RomeAge";
  static constexpr std::string_view HistoricalPeriodFutureAge = "HistoricalPeriod.FutureAge";
  // ---- boosters ----
  static constexpr std::string_view BoostAddMin = "Boost.AddMin";  // {0}: minutes
  static constexpr std::string_view BoosterLimit = "Booster.Limit";  // {0}: the limit
  static constexpr std::string_view BoosterProductionLimit = "Booster.ProductionLimit";  // {0}: coins a tap
  static constexpr std::string_view BoosterProductionLimitDescription = "Booster.ProductionLimitDescription";
  static constexpr std::string_view BoosterOfflineAtomLimitDescription = "Booster.OfflineAtomLimitDescription";
  static constexpr std::string_view BoosterOfflineTimeLimitDescription = "Booster.OfflineTimeLimitDescription";
  // ---- loading ----
  static constexpr std::string_view LoadingLoadingDLC = "Loading.LoadingDLC";
  static constexpr std::string_view LoadingTitle = "Loading.Loading";
  static constexpr std::string_view LoadingDownloadFile = "Loading.DownloadFile";
  static constexpr std::string_view LoadingComplete = "Loading.Complete";
  static constexpr std::string_view LoadingDownload = "Loading.Download";
  // ---- settings ----
  static constexpr std::string_view SettingsVersion = "Settings.Version";  // {0}: the version
  static constexpr std::string_view SettingsOn = "Settings.On";
  static constexpr std::string_view SettingsOff = "Settings.Off";
  // ---- notifications ----
  static constexpr std::array<std::string_view, 5> NotificationSimple = {
      "Notification.Simple0", "Notification.Simple1", "Notification.Simple2", "Notification.Simple3",
      "Notification.Simple4"};
  static constexpr std::array<std::string_view, 3> NotificationSpins = {
      "Notification.Spins0", "Notification.Spins1", "Notification.Spins2"};
  static constexpr std::array<std::string_view, 3> NotificationOffline = {
      "Notification.Offline0", "Notification.Offline1", "Notification.Offline2"};
  static constexpr std::array<std::string_view, 3> NotificationDaily = {
      "Notification.Daily0", "Notification.Daily1", "Notification.Daily2"};
};

}  // namespace game
