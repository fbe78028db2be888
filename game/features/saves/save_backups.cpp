#include "game/features/saves/save_backups.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>
#include <system_error>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"

namespace game {
namespace {

constexpr std::string_view kPrefix = "prefs-";
constexpr std::string_view kExtension = ".sqlite";

// "prefs-20261225-045910" with or without its extension: a copy's name.
bool IsCopyName(std::string_view name) {
  const size_t bare = kPrefix.size() + 15;
  return name.starts_with(kPrefix) &&
         (name.size() == bare || (name.size() == bare + kExtension.size() && name.ends_with(kExtension)));
}

// "prefs-20261225-045910.sqlite" -> "2026-12-25 04:59"; the name itself when it isn't ours.
std::string WhenOf(const std::string& name) {
  if (!IsCopyName(name)) return name;
  const std::string_view stamp = std::string_view(name).substr(kPrefix.size(), 15);
  return fmt::format("{}-{}-{} {}:{}", stamp.substr(0, 4), stamp.substr(4, 2), stamp.substr(6, 2),
                     stamp.substr(9, 2), stamp.substr(11, 2));
}

// The moment a copy's name gives ("prefs-20261225-045910.sqlite"); nothing for other names.
std::optional<std::chrono::system_clock::time_point> StampOf(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  if (!IsCopyName(name)) return std::nullopt;
  const std::string stamp = name.substr(kPrefix.size(), 15);
  std::tm parts{};
  if (std::sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
                  &parts.tm_min, &parts.tm_sec) != 6)
    return std::nullopt;
  parts.tm_year -= 1900;
  parts.tm_mon -= 1;
  return std::chrono::system_clock::from_time_t(timegm(&parts));
}

// A new copy's name: its moment, or a second after the newest copy's when that is no earlier
// (see Write).
std::filesystem::path NextName(const std::vector<SaveBackups::Copy>& newestFirst,
                               std::chrono::system_clock::time_point now, std::string_view extension) {
  auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(now);
  if (!newestFirst.empty())
    if (const auto newest = StampOf(newestFirst.front().file); newest && seconds <= *newest)
      seconds = std::chrono::time_point_cast<std::chrono::seconds>(*newest) + std::chrono::seconds(1);
  return fmt::format("{}{:%Y%m%d-%H%M%S}{}", kPrefix, seconds, extension);
}

}  // namespace

SaveBackups* SaveBackups::Find(engine::World& world) { return world.FindService<SaveBackups>(); }

std::vector<SaveBackups::Copy> SaveBackups::List() const {
  std::vector<Copy> copies;
  if (inStore_) {
    for (const std::string& name : inStore_->CopyNames())
      if (IsCopyName(name) && !name.ends_with(kExtension)) copies.push_back({name, WhenOf(name)});
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.file > b.file; });
    return copies;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder_, error)) return copies;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kPrefix) || !name.ends_with(kExtension) || !entry.is_regular_file(error)) continue;
    copies.push_back({entry.path(), WhenOf(name)});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.file > b.file; });
  return copies;
}

bool SaveBackups::Write(engine::PreferenceStore& store, std::chrono::system_clock::time_point now,
                        std::string& error) {
  if (inStore_) return WriteInStore(now, error);
  std::error_code fileError;
  std::filesystem::create_directories(folder_, fileError);
  if (fileError) {
    error = fmt::format("could not make {}: {}", folder_.string(), fileError.message());
    return false;
  }
  // Names sort by age, so a new copy is named after the newest one even when two come in the
  // same second (an import right after a copy) or the clock went back: none overwrites another.
  const std::filesystem::path file = folder_ / NextName(List(), now, kExtension);
  const std::filesystem::path temporary = file.string() + ".tmp";
  // A killed earlier copy may have left its temporary behind; it is never read.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, fileError)) {
    if (entry.path().extension() == ".tmp") std::filesystem::remove(entry.path(), fileError);
  }
  if (!store.WriteBackup(temporary.string(), error)) return false;
  std::filesystem::rename(temporary, file, fileError);
  if (fileError) {
    error = fmt::format("could not rename the copy: {}", fileError.message());
    std::filesystem::remove(temporary, fileError);
    return false;
  }
  const std::vector<Copy> copies = List();
  for (size_t old = kKept; old < copies.size(); ++old) std::filesystem::remove(copies[old].file, fileError);
  playSinceCopy = 0.0;
  return true;
}

bool SaveBackups::WriteInStore(std::chrono::system_clock::time_point now, std::string& error) {
  const std::vector<Copy> before = List();
  const std::string name = NextName(before, now, "").string();
  // The new one and the four newest before it stay.
  std::vector<std::string> drop;
  for (size_t old = kKept - 1; old < before.size(); ++old) drop.push_back(before[old].file.string());
  if (!inStore_->WriteCopy(name, drop, error)) return false;
  playSinceCopy = 0.0;
  return true;
}

bool SaveBackups::Read(const engine::PreferenceStore& store, const Copy& copy, engine::PreferenceTable& table,
                       std::string& error) const {
  if (inStore_) return inStore_->ReadCopy(copy.file.string(), table, error);
  return store.ReadBackup(copy.file.string(), table, error);
}

}  // namespace game
