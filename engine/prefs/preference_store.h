// preference_store.h - the key-value preference store, the game's only save file.
//
// Values are 32-bit integers, floats and strings under text keys. A key holds one value of
// one type; setting a key with another type replaces it. Reading an absent key (or a key of
// another type) gives the caller's default.
//
// Writes are cheap: they land in memory at once (reads see them immediately) and the
// backend persists all of one frame's writes together in CommitFrame(), which the frame
// loop calls once at the end of every frame. Flush() persists now.
//
// Types are strict: GetInt on a key that holds a float (or a string) gives the default, it
// never converts. Use HasKey to tell "absent" from "holds another type" when it matters.
// Strings are byte strings: quotes, NUL bytes and any UTF-8 go in and come out unchanged.
// Setting a key to the value (and type) it already holds is not a change: it costs no write.
//
// The SQLite store (desktop):
//   - every key is read into memory when the store opens; reads never touch the file;
//   - a frame's sets and deletes (DeleteAll included) go to disk in one transaction, so a
//     crash loses at most the last frame and never leaves a mix of two frames;
//   - a frame with no changes costs nothing (no allocation, no SQL);
//   - destroying the store commits what is still pending;
//   - when the file can't be written (a read-only folder, a full disk) the game goes on with
//     what could be read from it, the changes wait in memory, the commits try again about
//     once a second, and IsSaving() is false until a write lands.
//   - floats keep their exact bits, except that every NaN reads back as the quiet NaN
//     (SQLite has no NaN; it is kept as NULL).
// A store is used from one thread (the frame loop's); it does no locking of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PreferenceTable;

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  // The string under `key` copied into `out`, reusing its buffer (no allocation once `out` is
  // large enough: for values read every second). False, `out` untouched, when the key is
  // absent or holds another type.
  virtual bool ReadString(std::string_view key, std::string& out) const;

  virtual void SetInt(std::string_view key, int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;

  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;

  // Persists everything written so far. Returns false (and logs) when the backend failed;
  // the values stay in memory and a later commit tries again.
  virtual bool Flush() = 0;
  // Called by the frame loop at the end of every frame: one transaction for the frame.
  virtual void CommitFrame() = 0;
  // False while changes can't reach the save file (the player's progress is not being
  // saved); true again once a write lands. A store with no file has nothing to fail.
  virtual bool IsSaving() const { return true; }

  // Every key and value as the game sees them now (this frame's writes included): for the
  // save's export, and for showing what an import would change. A store that can't list its
  // keys (a test's stand-in) gives an empty table.
  virtual PreferenceTable Snapshot() const;

  // Writes a consistent copy of what the store has committed (the last frame's end, never
  // half a frame) to a new file at `path`, replacing one that is there. A process killed
  // meanwhile leaves the store untouched and at most a partial file at `path`: write to a
  // temporary name and rename it once this returns true. False, with `error`, on failure
  // or when the store keeps no file (memory, the browser).
  // True when WriteBackup can work here (a store with a file of its own).
  virtual bool CanBackup() const { return false; }
  virtual bool WriteBackup(const std::string& path, std::string& error) {
    (void)path;
    error = "this save store keeps no file to copy";
    return false;
  }
  // Reads every key of a copy WriteBackup made into `table` (emptied first). False, with
  // `error`, when the file is missing, damaged or of a format this build can't read.
  virtual bool ReadBackup(const std::string& path, PreferenceTable& table, std::string& error) const;

  // ---- copies kept inside the store (the browser's: it has no folder to put files in) ----
  // True when the store keeps its rolling copies itself, as named entries beside the save.
  virtual bool KeepsCopies() const { return false; }
  // The names of the copies that are whole, in no particular order.
  virtual std::vector<std::string> CopyNames() const { return {}; }
  // A consistent copy of what the store has committed, under `name` (replacing one of that
  // name), with the copies named in `drop` removed in the same step: a page closed meanwhile
  // leaves either all of it or none. False, with `error`, when it can't even be started; a
  // store that answers later (IndexedDB) logs a late refusal and never lists that copy.
  virtual bool WriteCopy(const std::string& name, const std::vector<std::string>& drop, std::string& error) {
    (void)name;
    (void)drop;
    error = "this save store keeps no copies of its own";
    return false;
  }
  // The keys of a copy WriteCopy made, into `table` (emptied first). False, with `error`,
  // when it is missing or damaged.
  virtual bool ReadCopy(const std::string& name, PreferenceTable& table, std::string& error) const;
};

// A store that lives in memory only (tests, and runs that keep no save).
std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore();

// The desktop store: an SQLite database in WAL mode at `filePath`. When the file is damaged,
// logs an error naming the file, moves the damaged file aside (never deletes it) and starts a
// fresh database. When the file can't be opened for writing, logs an error, reads what it can
// of it and keeps trying to save (IsSaving() is false meanwhile). An empty name gives a
// memory store.
// With `backupFolder` set, a damaged file is replaced by the newest copy in that folder that
// opens soundly (the copies' names sort by age: "...-YYYYMMDD-HHMMSS.sqlite"), so a player
// loses the minutes since the last copy instead of the whole game; the damaged file is still
// kept aside.
std::unique_ptr<PreferenceStore> OpenSqlitePreferenceStore(const std::string& filePath,
                                                           const std::string& backupFolder = {});

}  // namespace engine
