// sqlite_preference_store.cpp - the desktop preference store: one SQLite file in WAL mode.
//
// The file holds a single table (WITHOUT ROWID, it is a plain key-value map):
//   preferences(key BLOB PRIMARY KEY, type INTEGER NOT NULL, value)
//     type 1 = int    value INTEGER
//     type 2 = float  value REAL (NULL stands for NaN, which SQLite can't store)
//     type 3 = string value BLOB (any bytes)
// PRAGMA user_version is the file's format number. Formats only ever get new numbers; an old
// number is never reused for another layout. A file of a newer format than this build knows
// is treated like a damaged one: moved aside untouched, never overwritten.
//
// Life of a write: Set*/Delete* change the in-memory table at once and note the key in the
// frame's dirty set (DeleteAll notes a flag). CommitFrame() writes the dirty keys' current
// state - a row for a present key, a delete for an absent one - in one transaction with
// prepared statements, then forgets them. A frame with no dirty keys returns before touching
// anything.
//
// When saving fails (a full disk, a lock held elsewhere, a folder we may not write to)
// nothing is forgotten and the player keeps playing on what is in memory: CommitFrame tries
// again every kRetryFrames frames (a failing write can wait on a lock, so not every frame),
// Flush tries at once, IsSaving() says false until a write lands. A file we can't open for
// writing is read through a read-only connection so the player still sees their progress;
// the retries then reopen it for writing, and the changes held since land in one go.
//
// Crash safety comes from WAL: a transaction is either wholly in the log with its commit
// frame or ignored on the next open. synchronous=NORMAL skips the fsync per commit; that only
// matters on power loss, and then we lose the last frames, never the file.
//
// Sections: [helpers] [database] [store] [opening] [backups]
//
// Backups: WriteBackup copies the committed pages with SQLite's backup API into a file of its
// own; OpenSqlitePreferenceStore, given the folder of those copies, falls back to the newest
// sound one when the file is damaged.

#include <sqlite3.h>

#include <fmt/core.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/preference_table.h"

namespace engine {
namespace {

// ==== [helpers] ============================================================================

// The format this build reads and writes (PRAGMA user_version).
constexpr int kFormatVersion = 1;

// The type codes stored in the `type` column.
enum StoredType : int { kStoredInt = 1, kStoredFloat = 2, kStoredString = 3 };

// How long a statement waits for a lock held by another connection (another copy of the
// game, a developer's sqlite shell) before it gives up. Short: the frame loop waits on it.
constexpr int kBusyTimeoutMilliseconds = 250;

// Frames between two tries while saving fails: about a second at the game's frame rate.
constexpr int kRetryFrames = 60;

// How many unreadable keys the open names in its log line; the rest are only counted.
constexpr size_t kNamedSkippedKeys = 10;

// "file:" URI of a path, for the read-only open (the characters a URI gives meaning to are
// escaped).
std::string FileUri(std::string_view path) {
  std::string uri = "file:";
  for (const char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    } else {
      uri += c;
    }
  }
  return uri;
}

// Owns one prepared statement.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement(Statement&& other) noexcept : statement_(std::exchange(other.statement_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    std::swap(statement_, other.statement_);
    return *this;
  }

  // Compiles `sql` once; the statement is kept for the life of the store.
  bool Prepare(sqlite3* database, const char* sql) {
    return sqlite3_prepare_v3(database, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_,
                              nullptr) == SQLITE_OK;
  }
  sqlite3_stmt* get() const { return statement_; }

  // Runs a statement that returns no rows and rewinds it for the next use.
  bool Run() const {
    const int result = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    return result == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Binds bytes as a BLOB. The bytes must outlive the next step (SQLITE_STATIC: no copy).
// An empty string still binds an empty blob, not NULL: data() is never null.
bool BindBytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  const char* data = bytes.data() != nullptr ? bytes.data() : "";
  return sqlite3_bind_blob(statement, index, data, static_cast<int>(bytes.size()), SQLITE_STATIC) ==
         SQLITE_OK;
}

// A column read as raw bytes, whatever its storage class (a zero-length blob reads as null).
std::string_view ColumnBytes(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

// True for the result codes that mean "this file is not a sound database of ours" rather
// than "the file can't be reached" (missing rights, full disk, held lock).
bool MeansDamaged(int resultCode) {
  const int primary = resultCode & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// ==== [database] ===========================================================================

// One open preferences file: the connection and the statements the store reuses.
class PreferenceDatabase {
 public:
  // The read-only opens only read the keys: the database can't be written through.
  enum class Access {
    ReadWrite,
    ReadOnly,    // the file and its write-ahead log, as SQLite reads them
    FileAsItIs,  // the file alone, taken as unchanging: no log, no shared memory needed
  };
  enum class Outcome {
    Opened,   // ready: the table holds every stored key
    Damaged,  // the file is not a preferences database we can read; move it aside
    Failed,   // the file can't be opened at all (rights, disk, locks); don't touch it
  };
  struct OpenResult {
    Outcome outcome = Outcome::Failed;
    std::string reason;                            // why it is damaged or failed
    std::unique_ptr<PreferenceDatabase> database;  // set when Opened
    PreferenceTable table;                         // the loaded keys, when Opened
    int skippedRows = 0;                           // rows that could not be read (kept in the file)
    std::vector<std::string> skippedKeys;          // the first kNamedSkippedKeys of their keys
  };

  ~PreferenceDatabase() {
    // Statements first: sqlite3_close refuses a connection with live statements.
    begin_ = {};
    commit_ = {};
    rollback_ = {};
    upsert_ = {};
    deleteKey_ = {};
    deleteAll_ = {};
    selectAll_ = {};
    sqlite3_close(connection_);
  }
  PreferenceDatabase(const PreferenceDatabase&) = delete;
  PreferenceDatabase& operator=(const PreferenceDatabase&) = delete;

  sqlite3* Connection() const { return connection_; }

  // Opens (or, for writing, creates) the file, checks it and loads every key. Never throws.
  static OpenResult Open(const std::string& filePath, Access access = Access::ReadWrite);

  // Writes one frame's changes in one transaction: a DeleteAll first when `deleteAll`, then
  // for each key in `keys` its state in `table` (a row when present, a delete when absent).
  // On failure rolls back, and `error` says why.
  template <typename KeySet>
  bool Write(const PreferenceTable& table, const KeySet& keys, bool deleteAll, std::string& error);

 private:
  PreferenceDatabase() = default;

  std::string LastError() const { return sqlite3_errmsg(connection_); }
  // Fills `result` with an outcome from the connection's last error.
  void Fail(OpenResult& result, std::string_view doing) const;
  bool RunSql(const char* sql) const {
    return sqlite3_exec(connection_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // The first column of the first row of `sql`, as text; nullopt on error.
  std::optional<std::string> QueryText(const char* sql) const;

  bool CheckAndPrepare(OpenResult& result);
  bool PrepareStatements();
  bool Load(OpenResult& result);
  bool WriteRow(std::string_view key, const PreferenceValue& value);
  bool DeleteRow(std::string_view key);

  sqlite3* connection_ = nullptr;
  Access access_ = Access::ReadWrite;
  Statement begin_, commit_, rollback_;
  Statement upsert_;     // (key, type, value)
  Statement deleteKey_;  // (key)
  Statement deleteAll_;
  Statement selectAll_;  // used once, at open
};

void PreferenceDatabase::Fail(OpenResult& result, std::string_view doing) const {
  const int code = sqlite3_errcode(connection_);
  result.outcome = MeansDamaged(code) ? Outcome::Damaged : Outcome::Failed;
  result.reason = fmt::format("{}: {}", doing, LastError());
}

std::optional<std::string> PreferenceDatabase::QueryText(const char* sql) const {
  Statement statement;
  if (!statement.Prepare(connection_, sql)) return std::nullopt;
  const int step = sqlite3_step(statement.get());
  if (step == SQLITE_DONE) return std::string();
  if (step != SQLITE_ROW) return std::nullopt;
  const unsigned char* text = sqlite3_column_text(statement.get(), 0);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

PreferenceDatabase::OpenResult PreferenceDatabase::Open(const std::string& filePath, Access access) {
  OpenResult result;
  std::unique_ptr<PreferenceDatabase> database(new PreferenceDatabase());
  database->access_ = access;
  const bool readOnly = access != Access::ReadWrite;
  const std::string name = access == Access::FileAsItIs ? FileUri(filePath) + "?immutable=1" : filePath;
  const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const int opened = sqlite3_open_v2(name.c_str(), &database->connection_, flags, nullptr);
  if (opened != SQLITE_OK) {
    // Even a failed open hands back a connection that holds the message (or null on no memory).
    result.outcome = Outcome::Failed;
    result.reason = database->connection_ != nullptr ? database->LastError() : "out of memory";
    return result;
  }
  sqlite3_busy_timeout(database->connection_, kBusyTimeoutMilliseconds);
  // SQLite opens a write-protected file for reading without a word; every commit would fail.
  if (!readOnly && sqlite3_db_readonly(database->connection_, "main") == 1) {
    result.outcome = Outcome::Failed;
    result.reason = "the file is write-protected";
    return result;
  }
  // Until the file passes its checks, closing must not checkpoint: that would fold a
  // leftover log into (or delete it beside) a file we are about to move aside.
  sqlite3_db_config(database->connection_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!database->CheckAndPrepare(result) || !database->Load(result)) return result;
  result.outcome = Outcome::Opened;
  result.database = std::move(database);
  return result;
}

bool PreferenceDatabase::CheckAndPrepare(OpenResult& result) {
  // Look before changing anything, so a file we end up moving aside stays as it was.
  const std::optional<std::string> check = QueryText("PRAGMA quick_check");
  if (!check) {
    Fail(result, "reading it failed");
    return false;
  }
  if (*check != "ok") {
    result.outcome = Outcome::Damaged;
    result.reason = fmt::format("integrity check: {}", *check);
    return false;
  }
  const std::optional<std::string> version = QueryText("PRAGMA user_version");
  const std::optional<std::string> tables = QueryText("SELECT count(*) FROM sqlite_master");
  if (!version || !tables) {
    Fail(result, "reading its layout failed");
    return false;
  }
  const int format = std::atoi(version->c_str());
  const bool empty = *tables == "0";
  if (format != 0 && format != kFormatVersion) {
    result.outcome = Outcome::Damaged;
    result.reason = format > kFormatVersion
                        ? fmt::format("it has format {}, newer than this build's {}", format, kFormatVersion)
                        : fmt::format("it has an unknown format {}", format);
    return false;
  }
  if (format == 0 && !empty) {
    result.outcome = Outcome::Damaged;
    result.reason = "it holds tables that are not a preferences table";
    return false;
  }
  if (format == kFormatVersion && !PrepareStatements()) {
    // Our format number without our table or columns: someone else's file wearing it.
    Fail(result, "its layout is wrong");
    if (sqlite3_errcode(connection_) == SQLITE_ERROR) result.outcome = Outcome::Damaged;
    return false;
  }

  // Read-only: the statements are there when the table is; a new file has neither.
  if (access_ != Access::ReadWrite) return true;

  // The file is ours: from here on it may change.
  sqlite3_db_config(connection_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  // WAL before the table, so a new file is created in WAL mode from its first page.
  const std::optional<std::string> journal = QueryText("PRAGMA journal_mode=WAL");
  if (!journal) {
    Fail(result, "switching to WAL failed");
    return false;
  }
  if (*journal != "wal") {
    Log::Info(fmt::format("Preferences: the file system refused WAL mode, using '{}'", *journal));
  }
  if (!RunSql("PRAGMA synchronous=NORMAL")) {
    Fail(result, "setting synchronous mode failed");
    return false;
  }
  if (format == 0) {
    const std::string create = fmt::format(
        "BEGIN IMMEDIATE;"
        "CREATE TABLE preferences (key BLOB PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)"
        " WITHOUT ROWID;"
        "PRAGMA user_version={};"
        "COMMIT;",
        kFormatVersion);
    if (!RunSql(create.c_str())) {
      Fail(result, "creating the preferences table failed");
      RunSql("ROLLBACK");
      return false;
    }
    if (!PrepareStatements()) {
      Fail(result, "preparing its statements failed");
      return false;
    }
  }
  return true;
}

bool PreferenceDatabase::PrepareStatements() {
  return begin_.Prepare(connection_, "BEGIN IMMEDIATE") && commit_.Prepare(connection_, "COMMIT") &&
         rollback_.Prepare(connection_, "ROLLBACK") &&
         upsert_.Prepare(connection_,
                         "INSERT OR REPLACE INTO preferences (key, type, value) VALUES (?1, ?2, ?3)") &&
         deleteKey_.Prepare(connection_, "DELETE FROM preferences WHERE key = ?1") &&
         deleteAll_.Prepare(connection_, "DELETE FROM preferences") &&
         selectAll_.Prepare(connection_, "SELECT key, type, value FROM preferences");
}

// Puts one row into the table; false when the row doesn't make sense (unknown type, wrong
// storage class, an int out of range).
bool LoadRow(sqlite3_stmt* row, PreferenceTable& table) {
  const std::string_view key = ColumnBytes(row, 0);
  const int type = sqlite3_column_int(row, 1);
  const int storage = sqlite3_column_type(row, 2);
  switch (type) {
    case kStoredInt: {
      if (storage != SQLITE_INTEGER) return false;
      const sqlite3_int64 value = sqlite3_column_int64(row, 2);
      if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return false;
      }
      table.Set(key, static_cast<int32_t>(value));
      return true;
    }
    case kStoredFloat:
      if (storage == SQLITE_NULL) {
        table.Set(key, std::numeric_limits<float>::quiet_NaN());
        return true;
      }
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return false;
      table.Set(key, static_cast<float>(sqlite3_column_double(row, 2)));
      return true;
    case kStoredString:
      if (storage != SQLITE_BLOB && storage != SQLITE_TEXT) return false;
      table.Set(key, ColumnBytes(row, 2));
      return true;
    default:
      return false;
  }
}

bool PreferenceDatabase::Load(OpenResult& result) {
  sqlite3_stmt* const row = selectAll_.get();
  if (row == nullptr) return true;  // read-only, a file with no table yet: no keys
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(row)) == SQLITE_ROW) {
    // A row that makes no sense is left in the file as it is: a later build may know it,
    // and a Set of its key replaces it.
    if (LoadRow(row, result.table)) continue;
    ++result.skippedRows;
    if (result.skippedKeys.size() < kNamedSkippedKeys) result.skippedKeys.emplace_back(ColumnBytes(row, 0));
  }
  sqlite3_reset(row);
  selectAll_ = {};  // not needed again; frees its memory
  if (step != SQLITE_DONE) {
    Fail(result, "reading the keys failed");
    return false;
  }
  return true;
}

bool PreferenceDatabase::WriteRow(std::string_view key, const PreferenceValue& value) {
  sqlite3_stmt* const statement = upsert_.get();
  bool bound = BindBytes(statement, 1, key);
  if (const int32_t* number = std::get_if<int32_t>(&value)) {
    bound = bound && sqlite3_bind_int(statement, 2, kStoredInt) == SQLITE_OK &&
            sqlite3_bind_int(statement, 3, *number) == SQLITE_OK;
  } else if (const float* real = std::get_if<float>(&value)) {
    // A float widens to a double exactly, and narrows back exactly at load.
    bound = bound && sqlite3_bind_int(statement, 2, kStoredFloat) == SQLITE_OK &&
            sqlite3_bind_double(statement, 3, static_cast<double>(*real)) == SQLITE_OK;
  } else {
    bound = bound && sqlite3_bind_int(statement, 2, kStoredString) == SQLITE_OK &&
            BindBytes(statement, 3, std::get<std::string>(value));
  }
  return bound && upsert_.Run();
}

bool PreferenceDatabase::DeleteRow(std::string_view key) {
  return BindBytes(deleteKey_.get(), 1, key) && deleteKey_.Run();
}

template <typename KeySet>
bool PreferenceDatabase::Write(const PreferenceTable& table, const KeySet& keys, bool deleteAll,
                               std::string& error) {
  bool written = begin_.Run();
  if (written && deleteAll) written = deleteAll_.Run();
  for (auto key = keys.begin(); written && key != keys.end(); ++key) {
    const PreferenceValue* value = table.Find(*key);
    written = value != nullptr ? WriteRow(*key, *value) : DeleteRow(*key);
  }
  if (written) written = commit_.Run();
  if (written) return true;
  error = LastError();
  // A failed statement or a refused COMMIT can leave the transaction open.
  if (sqlite3_get_autocommit(connection_) == 0) rollback_.Run();
  return false;
}

// ==== [store] ==============================================================================

// Opens the file for writing, moving a damaged one aside first and, with a backup folder,
// putting the newest sound copy in its place ([opening]).
PreferenceDatabase::OpenResult OpenForWriting(const std::string& filePath, const std::string& backupFolder = {});
// Reads a copy made by WriteBackup; false with `error` when it is not a sound one ([backups]).
bool ReadBackupFile(const std::string& path, PreferenceTable& table, std::string& error);
bool CopyDatabase(sqlite3* source, const std::string& path, std::string& error);

class SqlitePreferenceStore final : public TablePreferenceStore {
 public:
  // Without a database the store starts out not saving: `table` is what could be read, and
  // the retries open the file for writing.
  SqlitePreferenceStore(std::string filePath, std::unique_ptr<PreferenceDatabase> database,
                        PreferenceTable table)
      : TablePreferenceStore(std::move(table)),
        filePath_(std::move(filePath)),
        database_(std::move(database)),
        saving_(database_ != nullptr),
        framesUntilRetry_(saving_ ? 0 : kRetryFrames) {
    spareKeys_.reserve(kSpareKeys);
  }

  ~SqlitePreferenceStore() override {
    if (HasPendingChanges() && !TrySave()) {
      Log::Error(fmt::format("Preferences: {} changes could not be saved to {} before closing",
                             dirtyKeys_.size() + (deleteAllPending_ ? 1 : 0), filePath_));
    }
  }

  void SetInt(std::string_view key, int32_t value) override {
    if (table_.Set(key, value)) MarkDirty(key);
  }
  void SetFloat(std::string_view key, float value) override {
    if (table_.Set(key, value)) MarkDirty(key);
  }
  void SetString(std::string_view key, std::string_view value) override {
    if (table_.Set(key, value)) MarkDirty(key);
  }

  void DeleteKey(std::string_view key) override {
    if (table_.Erase(key)) MarkDirty(key);
  }
  void DeleteAll() override {
    // One DELETE replaces every change queued so far this frame.
    table_.Clear();
    ForgetDirtyKeys();
    deleteAllPending_ = true;
  }

  bool Flush() override { return TrySave(); }

  void CommitFrame() override {
    if (saving_) {
      if (HasPendingChanges()) TrySave();
      return;
    }
    // Failing: a try can wait on a lock or reopen the file, so only every kRetryFrames.
    if (--framesUntilRetry_ > 0) return;
    TrySave();
  }

  bool IsSaving() const override { return saving_; }

  bool CanBackup() const override { return true; }
  bool WriteBackup(const std::string& path, std::string& error) override {
    if (database_ == nullptr) {
      error = "the save file is not open for writing";
      return false;
    }
    return CopyDatabase(database_->Connection(), path, error);
  }
  bool ReadBackup(const std::string& path, PreferenceTable& table, std::string& error) const override {
    return ReadBackupFile(path, table, error);
  }

 private:
  bool HasPendingChanges() const { return deleteAllPending_ || !dirtyKeys_.empty(); }

  // A key written every second is noted in a node kept from an earlier commit: its string
  // keeps its buffer, so a steady frame's write reaches neither the heap nor the SQL compiler
  // (the statements are prepared once).
  void MarkDirty(std::string_view key) {
    if (dirtyKeys_.find(key) != dirtyKeys_.end()) return;
    if (spareKeys_.empty()) {
      dirtyKeys_.emplace(key);
      return;
    }
    DirtyKeys::node_type node = std::move(spareKeys_.back());
    spareKeys_.pop_back();
    node.value().assign(key);
    dirtyKeys_.insert(std::move(node));
  }

  // Forgets the noted keys, keeping their nodes for the next frames.
  void ForgetDirtyKeys() {
    while (!dirtyKeys_.empty()) {
      if (spareKeys_.size() >= kSpareKeys) {
        dirtyKeys_.clear();
        return;
      }
      spareKeys_.push_back(dirtyKeys_.extract(dirtyKeys_.begin()));
    }
  }

  // Opens the file when there is no database yet, then writes what is queued.
  bool TrySave() {
    bool saved = database_ != nullptr || Reopen();
    if (saved && HasPendingChanges()) saved = WritePending();
    if (saved) {
      if (!saving_) {
        Log::Info(fmt::format("Preferences: saving to {} works again; the changes kept in memory are saved",
                              filePath_));
      }
      saving_ = true;
      return true;
    }
    // Said once per run of failures, not once per try.
    if (saving_) {
      Log::Error(fmt::format(
          "Preferences: could not save to {}: {}; progress is not being saved, the changes stay in "
          "memory and saving is tried again",
          filePath_, lastError_));
    }
    saving_ = false;
    framesUntilRetry_ = kRetryFrames;
    return false;
  }

  bool Reopen() {
    PreferenceDatabase::OpenResult result = OpenForWriting(filePath_);
    if (result.outcome != PreferenceDatabase::Outcome::Opened) {
      lastError_ = result.reason;
      return false;
    }
    // Keys of the file that this session never read (it could not be read at start) are
    // left as they are: only the keys changed since are written over.
    database_ = std::move(result.database);
    return true;
  }

  // Writes the queued changes; forgets them only once they are committed.
  bool WritePending() {
    if (!database_->Write(table_, dirtyKeys_, deleteAllPending_, lastError_)) return false;
    ForgetDirtyKeys();
    deleteAllPending_ = false;
    return true;
  }

  const std::string filePath_;
  std::unique_ptr<PreferenceDatabase> database_;  // null while the file can't be opened for writing
  using DirtyKeys = std::unordered_set<std::string, PreferenceKeyHash, std::equal_to<>>;
  // Nodes kept for reuse: about the keys a busy frame writes; a save import's thousands are not kept.
  static constexpr size_t kSpareKeys = 64;
  // Keys changed (set or deleted) since the last commit; their state is read from table_.
  DirtyKeys dirtyKeys_;
  std::vector<DirtyKeys::node_type> spareKeys_;  // emptied nodes of earlier commits
  bool deleteAllPending_ = false;  // DeleteAll was called since the last commit
  bool saving_ = true;             // false from a failed try until a write lands
  int framesUntilRetry_ = 0;       // while not saving: commits to let pass before the next try
  std::string lastError_;          // why the last try failed
};

// ==== [opening] ============================================================================

// The companion files SQLite keeps beside a database. They belong to it and move with it:
// a stale log left behind would be replayed into the new file.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

bool PathTaken(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Renames the file (and its companions) to "<file>.damaged-<n>" with the first free n.
// Returns the new name, or nullopt with `error` set; never deletes anything.
std::optional<std::string> MoveAside(const std::string& filePath, std::string& error) {
  constexpr int kMaxCopies = 1000;
  for (int copy = 1; copy <= kMaxCopies; ++copy) {
    const std::string aside = fmt::format("{}.damaged-{}", filePath, copy);
    bool taken = PathTaken(aside);
    for (const char* suffix : kCompanionSuffixes) taken = taken || PathTaken(aside + suffix);
    if (taken) continue;

    std::error_code renameError;
    for (const char* suffix : kCompanionSuffixes) {
      if (!PathTaken(filePath + suffix)) continue;
      std::filesystem::rename(filePath + suffix, aside + suffix, renameError);
      if (renameError) {
        error = fmt::format("{}{}: {}", filePath, suffix, renameError.message());
        return std::nullopt;
      }
    }
    std::filesystem::rename(filePath, aside, renameError);
    if (renameError) {
      error = renameError.message();
      return std::nullopt;
    }
    return aside;
  }
  error = fmt::format("{} damaged copies are there already", kMaxCopies);
  return std::nullopt;
}

// Empty when the file's folder is there (or was made); else why not.
std::string MakeFolderFor(const std::string& filePath) {
  const std::filesystem::path folder = std::filesystem::path(filePath).parent_path();
  if (folder.empty()) return {};
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!error && std::filesystem::is_directory(folder, error)) return {};
  return fmt::format("could not create its folder {}: {}", folder.string(),
                     error ? error.message() : "not a folder");
}

std::unique_ptr<PreferenceStore> MemoryFallback(const std::string& filePath, std::string_view why) {
  Log::Error(fmt::format("Could not open the preferences file {} ({}); preferences are kept in "
                         "memory only this session",
                         filePath, why));
  return MakeMemoryPreferenceStore();
}

void LogSkippedRows(const std::string& filePath, const PreferenceDatabase::OpenResult& result) {
  if (result.skippedRows == 0) return;
  std::string keys;
  for (const std::string& key : result.skippedKeys) keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", key);
  const int unnamed = result.skippedRows - static_cast<int>(result.skippedKeys.size());
  if (unnamed > 0) keys += fmt::format(" and {} more", unnamed);
  Log::Error(fmt::format("Preferences file {}: {} entries could not be read and are ignored: {}", filePath,
                         result.skippedRows, keys));
}

// ==== [backups] ============================================================================

bool CopyDatabase(sqlite3* source, const std::string& path, std::string& error) {
  // A leftover of an earlier try (or an old copy under the same name) must not be mixed in.
  std::error_code removeError;
  for (const char* suffix : kCompanionSuffixes) std::filesystem::remove(path + suffix, removeError);
  std::filesystem::remove(path, removeError);
  sqlite3* target = nullptr;
  if (sqlite3_open_v2(path.c_str(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    error = target != nullptr ? sqlite3_errmsg(target) : "out of memory";
    sqlite3_close(target);
    return false;
  }
  // The copy reads one snapshot of the committed pages (a read transaction on the log), so it
  // never holds half a frame; the frame loop's next commit waits for nothing.
  sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
  bool copied = backup != nullptr;
  if (copied) {
    const int step = sqlite3_backup_step(backup, -1);
    copied = step == SQLITE_DONE;
    if (sqlite3_backup_finish(backup) != SQLITE_OK) copied = false;
  }
  if (!copied) error = sqlite3_errmsg(target);
  // The copy is a file on its own: fold its log in so the one file is the whole copy.
  if (copied && sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    copied = false;
    error = sqlite3_errmsg(target);
  }
  sqlite3_close(target);
  if (!copied) {
    for (const char* suffix : kCompanionSuffixes) std::filesystem::remove(path + suffix, removeError);
    std::filesystem::remove(path, removeError);
  }
  return copied;
}

bool ReadBackupFile(const std::string& path, PreferenceTable& table, std::string& error) {
  table.Clear();
  if (!PathTaken(path)) {
    error = "the copy is not there";
    return false;
  }
  PreferenceDatabase::OpenResult result = PreferenceDatabase::Open(path, PreferenceDatabase::Access::FileAsItIs);
  if (result.outcome != PreferenceDatabase::Outcome::Opened) {
    error = result.reason;
    return false;
  }
  // A copy cut short can read as an empty database; no copy we make is empty (the store
  // always holds its format key), so an empty one is a broken one.
  if (result.table.Size() == 0) {
    error = "the copy holds no saved keys";
    return false;
  }
  table = std::move(result.table);
  return true;
}

// The copies in `folder` whose names end in ".sqlite", newest first (their names sort by age).
std::vector<std::string> BackupsNewestFirst(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::filesystem::path& file = entry.path();
    if (file.extension() == ".sqlite" && entry.is_regular_file(error)) files.push_back(file.string());
  }
  std::sort(files.begin(), files.end(), std::greater<>());
  return files;
}

// Puts the newest sound copy of `backupFolder` at `filePath` (which is free: the damaged file
// was moved aside). Empty when none could be used; else the copy's name.
std::string RestoreNewestBackup(const std::string& filePath, const std::string& backupFolder) {
  for (const std::string& copy : BackupsNewestFirst(backupFolder)) {
    PreferenceTable table;
    std::string why;
    if (!ReadBackupFile(copy, table, why)) {
      Log::Error(fmt::format("Preferences: the copy {} can't be used ({}); trying an older one", copy, why));
      continue;
    }
    // Copied under a temporary name and renamed, so a crash here leaves no half file in place.
    const std::string temporary = filePath + ".restoring";
    std::error_code error;
    std::filesystem::copy_file(copy, temporary, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) std::filesystem::rename(temporary, filePath, error);
    if (error) {
      Log::Error(fmt::format("Preferences: could not put the copy {} in place: {}", copy, error.message()));
      std::filesystem::remove(temporary, error);
      continue;
    }
    return copy;
  }
  return {};
}

// ==== [opening, continued] =================================================================

PreferenceDatabase::OpenResult OpenForWriting(const std::string& filePath, const std::string& backupFolder) {
  PreferenceDatabase::OpenResult result;
  result.reason = MakeFolderFor(filePath);
  if (!result.reason.empty()) return result;

  result = PreferenceDatabase::Open(filePath);
  if (result.outcome != PreferenceDatabase::Outcome::Damaged) return result;
  // Open has closed the connection already, so the file can move.
  std::string moveError;
  const std::optional<std::string> aside = MoveAside(filePath, moveError);
  if (!aside) {
    result.outcome = PreferenceDatabase::Outcome::Failed;
    result.reason = fmt::format("it is damaged ({}) and could not be moved aside: {}", result.reason, moveError);
    return result;
  }
  const std::string restored = RestoreNewestBackup(filePath, backupFolder);
  if (!restored.empty()) {
    Log::Error(fmt::format("Preferences file {} is damaged ({}); moved it to {} and went back to the copy {}",
                           filePath, result.reason, *aside, restored));
    PreferenceDatabase::OpenResult fromCopy = PreferenceDatabase::Open(filePath);
    if (fromCopy.outcome == PreferenceDatabase::Outcome::Opened) return fromCopy;
    Log::Error(fmt::format("Preferences: the copy {} did not open in place ({}); starting a new file", restored,
                           fromCopy.reason));
    std::error_code error;
    std::filesystem::remove(filePath, error);
  } else {
    Log::Error(fmt::format("Preferences file {} is damaged ({}); moved it to {} and started a new one", filePath,
                           result.reason, *aside));
  }
  return PreferenceDatabase::Open(filePath);
}

}  // namespace

std::unique_ptr<PreferenceStore> OpenSqlitePreferenceStore(const std::string& filePath,
                                                           const std::string& backupFolder) {
  if (filePath.empty()) return MemoryFallback("(no name)", "the file name is empty");

  PreferenceDatabase::OpenResult result = OpenForWriting(filePath, backupFolder);
  if (result.outcome == PreferenceDatabase::Outcome::Opened) {
    LogSkippedRows(filePath, result);
    Log::Info(fmt::format("Preferences: opened {} ({} keys)", filePath, result.table.Size()));
    return std::make_unique<SqlitePreferenceStore>(filePath, std::move(result.database),
                                                   std::move(result.table));
  }

  // It can't be written (a read-only folder or file, a full disk): show the player what is
  // saved, and keep this session's changes until the file can be written again.
  // With its log when that can be read (the last run may have ended before folding it in);
  // else the file alone: a folder we may not write to has no room for the log's shared memory,
  // and after a clean close there is no log to miss.
  PreferenceDatabase::OpenResult readOnly = PreferenceDatabase::Open(filePath, PreferenceDatabase::Access::ReadOnly);
  if (readOnly.outcome != PreferenceDatabase::Outcome::Opened) {
    readOnly = PreferenceDatabase::Open(filePath, PreferenceDatabase::Access::FileAsItIs);
  }
  std::string read;
  if (readOnly.outcome == PreferenceDatabase::Outcome::Opened) {
    LogSkippedRows(filePath, readOnly);
    read = fmt::format("read its {} keys", readOnly.table.Size());
  } else {
    readOnly.table.Clear();
    read = PathTaken(filePath) ? fmt::format("could not read it either: {}", readOnly.reason)
                               : std::string("there is no saved progress to read");
  }
  Log::Error(fmt::format(
      "Could not open the preferences file {} for writing ({}); {}; progress is not being saved, "
      "the changes are kept in memory and saving is tried again",
      filePath, result.reason, read));
  return std::make_unique<SqlitePreferenceStore>(filePath, nullptr, std::move(readOnly.table));
}

}  // namespace engine
