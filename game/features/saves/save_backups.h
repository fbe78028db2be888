// save_backups.h - the rolling copies of the save store in the save folder's backups/.
//
//   SaveBackups* backups = SaveBackups::Find(world);      // null: this run keeps no copies
//   backups->Write(store, TimeManager::Of(world).GetCurrentDateTime(), error);
//   for (const SaveBackups::Copy& copy : backups->List()) ... copy.when ...
//   backups->Read(store, copy, table, error);
//
// A copy is "prefs-YYYYMMDD-HHMMSS.sqlite" (UTC; a second after the newest copy when the clock
// says no later), so names sort by age and no copy overwrites another; the store's opening
// falls back to the newest sound one when the save file is damaged. A copy is written under
// its name + ".tmp" and renamed when whole: a game killed meanwhile leaves the store and the
// older copies as they were and at most a ".tmp" that nothing reads (the next copy clears
// it). The newest kKept copies stay; older ones are removed after each new one.
//
// A store with no folder of its own (the browser's) keeps the copies itself
// (PreferenceStore::KeepsCopies): the same names without the extension, written together
// with the removal of the oldest in one step of the store, listed and read the same way.
//
// The service is made by GameApp when the run has a save folder; the saves controller
// decides when to copy (every kEverySeconds of play and at each travel).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class PreferenceStore;
class PreferenceTable;
class World;
}  // namespace engine

namespace game {

class SaveBackups {
 public:
  static constexpr int kKept = 5;
  static constexpr double kEverySeconds = 600.0;  // seconds of play between two copies

  struct Copy {
    std::filesystem::path file;  // for copies the store keeps itself: the copy's name
    std::string when;            // "2026-12-25 04:59" (UTC), for the list
  };

  explicit SaveBackups(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Copies kept inside `store` (which KeepsCopies() and outlives this); `folder` only names them.
  SaveBackups(std::filesystem::path folder, engine::PreferenceStore& store)
      : folder_(std::move(folder)), inStore_(&store) {}
  static SaveBackups* Find(engine::World& world);

  const std::filesystem::path& Folder() const { return folder_; }

  // Finished copies, newest first.
  std::vector<Copy> List() const;
  // A new copy of what the store has committed, then the oldest beyond kKept go. False with
  // `error` (and nothing removed) when the copy could not be made.
  bool Write(engine::PreferenceStore& store, std::chrono::system_clock::time_point now, std::string& error);
  // The keys of a copy.
  bool Read(const engine::PreferenceStore& store, const Copy& copy, engine::PreferenceTable& table,
            std::string& error) const;

  // ---- kept by the saves controller across locations ----
  double playSinceCopy = 0.0;  // seconds of play since the last copy
  int64_t travelsCopied = 0;   // the travels counter when the last travel's copy was made

 private:
  bool WriteInStore(std::chrono::system_clock::time_point now, std::string& error);

  std::filesystem::path folder_;
  engine::PreferenceStore* inStore_ = nullptr;  // set: the store keeps the copies, not folder_
};

}  // namespace game
