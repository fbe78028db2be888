// save_format.h - the version of the saved format, and the named changes that bring old save
// files up to it.
//
// The store holds the format version under "save.format" (integer). A file without the key
// was written before the key existed: version 1. At start-up, before any scene reads the
// store, MigrateSaveFormat runs every change the file has not seen yet, in order, and stamps
// the new version; the changes are committed with the first frame.
//
// Changes are never reordered, renumbered or removed (a player's file may be any age). To
// change the format: add one entry at the end of the list in save_format.cpp, raise Current,
// and say in the entry what it changes.
//
//   game::MigrateSaveFormat(store);  // what GameApp::Start does right after opening the store
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {
class PreferenceStore;
}

namespace game {

struct SaveFormat {
  static constexpr std::string_view Key = "save.format";
  // Files without the key.
  static constexpr int32_t First = 1;
  // The version this build writes.
  static constexpr int32_t Current = 2;
};

// One named change of the format: a file of version `to - 1` becomes version `to`.
struct SaveFormatChange {
  int32_t to;
  std::string_view name;  // what changed, for the log line and the next maintainer
  void (*apply)(engine::PreferenceStore& store);
};

// The list of changes, oldest first.
std::span<const SaveFormatChange> SaveFormatChanges();

// Runs the changes the store has not seen and stamps SaveFormat::Current. A file of a newer
// format (written by a later build) is left as it is, with a log line: reading it is safer
// than rewriting what this build doesn't know. A version below 1 (a damaged key) counts as 1.
// Returns the version the store had.
int32_t MigrateSaveFormat(engine::PreferenceStore& store);

}  // namespace game
