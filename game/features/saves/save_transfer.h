// save_transfer.h - the player's whole game as one line of text, and back.
//
//   const std::string line = ExportSave(store.Snapshot());    // to the clipboard or a file
//   SaveText read = ReadSaveText(pasted);
//   if (!read.ok) ShowMessage(read.problem);                   // nothing was touched
//   const SaveChanges changes = CompareSaves(store.Snapshot(), read.table, locations);
//   ... show changes, ask ...
//   ApplySave(store, read.table);                              // the game's keys are replaced
//
// The line:   ISLANDSAVE.<format>.<payload>.<checksum>.END
//   format    the decimal format number (kSaveTextFormat); only ever new numbers
//   payload   base64url (no padding) of the JSON {"format": n, "Items": [{"key", "type",
//             "value"}, ...]}: the wallet snapshot's records with a type each. type "int"
//             (decimal), "float" (shortest round-trip text), "string" (the text) or "hex"
//             (a string that is not UTF-8, its bytes in hex)
//   checksum  CRC-32 of the payload's characters, eight lower-case hex digits
// The markers tell a cut-off paste from a damaged one; the checksum catches any one changed
// character (and nearly every other change). The dots never occur in base64url.
//
// Which keys travel: every saved key of every location, and the player's progress; the
// device's own keys stay where they are (the settings "uq.settings.*", the accepted terms,
// the privacy consent "GPDR_*"): they belong to this device, not to the game being moved.
// Nor do the saves' own keys ("saves.*": the line of the game an import replaced).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/preference_table.h"
#include "game/core/scene_info.h"

namespace engine {
class PreferenceStore;
}

namespace game {

constexpr int32_t kSaveTextFormat = 1;

// False for the device-level keys that never leave the device.
bool IsTravellingKey(std::string_view key);

// The travelling keys of `table` as one line (no line break in it).
std::string ExportSave(const engine::PreferenceTable& table);

// Why a pasted text was refused.
enum class SaveTextProblem {
  None,
  NotASave,   // no begin marker: something else was pasted
  Newer,      // made by a later version of the game (a format this build doesn't know)
  Truncated,  // the end is missing: cut off while copying
  Damaged,    // the checksum or the contents don't hold
};

struct SaveText {
  bool ok = false;
  SaveTextProblem problem = SaveTextProblem::NotASave;
  std::string reason;            // for the log: what exactly was wrong
  engine::PreferenceTable table; // the keys of the save (travelling keys only), when ok
};

// Reads a line made by ExportSave. Blanks around it (a paste often brings a line break) are
// allowed; anything else wrong refuses the whole text.
SaveText ReadSaveText(std::string_view text);

// What an import would change, for the player to see before anything happens.
struct SaveChanges {
  struct Location {
    std::string name;
    double coinsNow = 0.0, coinsAfter = 0.0;
  };
  std::vector<Location> locations;     // in the authored order
  int32_t currentNow = 1, currentAfter = 1;  // the scene number played
  int64_t levelsNow = 0, levelsAfter = 0;    // every level bought, all locations together
  int32_t diamondsNow = 0, diamondsAfter = 0;
  int changedKeys = 0;                 // keys added, changed or removed
};
SaveChanges CompareSaves(const engine::PreferenceTable& now, const engine::PreferenceTable& after,
                         const std::vector<SceneInfo>& locations);

// Replaces the store's travelling keys by those of `save` (keys of the device stay). Writes
// only what differs; the frame's end commits it.
void ApplySave(engine::PreferenceStore& store, const engine::PreferenceTable& save);

}  // namespace game
