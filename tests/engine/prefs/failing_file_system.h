// failing_file_system.h - an SQLite file layer for tests that fails the way a real machine can.
//
//   FailingFileSystem files;            // the default for every connection opened from now on
//   files.diskFull = true;              // every write answers "disk full"
//   files.readOnly = true;              // files open only for reading, no new file can be made
//                                       // (the shared-memory file is the platform's own business)
//
// It wraps the platform's own layer and passes everything through while both flags are off.
// Tests run as root, where a read-only folder made with chmod is still writable; this makes
// the same failures for everyone. One at a time: it replaces the default while it lives.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

namespace engine::test {

class FailingFileSystem {
 public:
  bool diskFull = false;
  bool readOnly = false;
  int writeCalls = 0;  // writes asked of the files while diskFull or not

  FailingFileSystem() {
    inner_ = sqlite3_vfs_find(nullptr);
    EXPECT_NE(inner_, nullptr);
    EXPECT_EQ(active_, nullptr) << "one FailingFileSystem at a time";
    active_ = this;
    vfs_ = *inner_;
    vfs_.zName = "failing-for-tests";
    vfs_.pNext = nullptr;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + inner_->szOsFile;
    vfs_.xOpen = &Open;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~FailingFileSystem() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(inner_, 1);
    active_ = nullptr;
  }
  FailingFileSystem(const FailingFileSystem&) = delete;
  FailingFileSystem& operator=(const FailingFileSystem&) = delete;

 private:
  // Ours first, the platform's file right behind it in the same block.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
  };
  static sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    FailingFileSystem& self = *active_;
    File* wrapped = reinterpret_cast<File*>(file);
    wrapped->base.pMethods = nullptr;
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    if (self.readOnly && (flags & SQLITE_OPEN_READWRITE) != 0) {
      // Like a read-only folder of read-only files: what is there opens for reading (as the
      // platform's layer falls back to), nothing new can be made.
      flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
    }
    const int result = self.inner_->xOpen(self.inner_, name, wrapped->real, flags, outFlags);
    if (wrapped->real->pMethods == nullptr) return result;
    methods_ = *wrapped->real->pMethods;  // the platform's, with our write in front
    if (methods_.iVersion > 3) methods_.iVersion = 3;
    methods_.xClose = &Close;
    methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
      return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
    };
    methods_.xWrite = &Write;
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); };
    methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); };
    methods_.xLock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); };
    methods_.xUnlock = [](sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      return Real(f)->pMethods->xFileControl(Real(f), op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
    };
    methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); };
    // No memory-mapped reads: every page goes through xRead.
    methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
      *out = nullptr;
      return SQLITE_OK;
    };
    methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
    wrapped->base.pMethods = &methods_;
    return result;
  }

  static int Close(sqlite3_file* file) {
    const int result = Real(file)->pMethods->xClose(Real(file));
    file->pMethods = nullptr;
    return result;
  }

  static int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    ++active_->writeCalls;
    if (active_->diskFull) return SQLITE_FULL;
    return Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
  }

  static inline FailingFileSystem* active_ = nullptr;
  // Every file of the platform's layer shares one method table, so one copy serves them all.
  static inline sqlite3_io_methods methods_{};
  sqlite3_vfs* inner_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace engine::test
