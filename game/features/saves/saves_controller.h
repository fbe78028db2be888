// saves_controller.h - the saves window (19): copy the game out, paste one in, the rolling
// copies; and the timer that makes those copies.
//
// Window 19 holds "ExportButton" (the whole game as one line on the clipboard), "ImportButton"
// (reads the clipboard: at once on the desktop; in a browser the press asks, the answer comes
// on a later frame, and a refused permission is only a message), a "Message" label and up to five rows of copies, newest first, each
// with its "RestoreButton". A pasted save or a chosen copy is first shown in popup 17 (what
// changes: the location played, coins of each location, levels, diamonds); only its main
// button replaces anything. Before replacing, a copy of the game as it is goes to backups/
// (and its line to "saves.replaced", for stores that keep no files), so nothing is lost.
//
// Replacing reloads the location the save plays: the keys land between the old scene's end
// and the new scene's start, so no object of the old scene writes over them.
//
// Copies: every SaveBackups::kEverySeconds of play and at each travel (the new location's
// start). Report counters: "exports", "imports", "backups", "restores".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "engine/prefs/preference_table.h"

namespace engine {
class Button;
class Label;
class SceneObject;
}  // namespace engine

namespace game {

struct SaveChanges;

class SavesController : public engine::Component {
 public:
  static constexpr int kWindow = 19;
  static constexpr int kConfirmPopup = 17;
  static constexpr std::string_view ReplacedKey = "saves.replaced";

  // ---- authored ----
  engine::Handle<engine::SceneObject> _window;       // window 19's root
  engine::Handle<engine::Button> _exportButton;
  engine::Handle<engine::Button> _importButton;
  engine::Handle<engine::Label> _message;
  engine::Handle<engine::Label> _noBackups;
  std::vector<engine::Handle<engine::SceneObject>> _backupRows;  // one per kept copy
  std::vector<engine::Handle<engine::Label>> _backupDates;
  std::vector<engine::Handle<engine::Button>> _restoreButtons;
  engine::Handle<engine::Label> _confirmText;        // popup 17's text
  engine::Handle<engine::Button> _confirmButton;     // popup 17's main button

  void Load(engine::Fields& fields) override;

  // The buttons' actions.
  void ExportToClipboard();
  void ImportFromClipboard();
  void ChooseBackup(size_t row);
  void ConfirmReplace();
  // Fills the list of copies (the window's opening does it).
  void RefreshBackups();
  // A copy now; false (logged) when none could be made.
  bool BackupNow(std::string_view why);

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowMessage(std::string_view key);
  // The device's answer to a paste (asked for, or pasted into the page while the window is open).
  void TakePaste();
  void ImportText(const std::string& text);
  void Propose(engine::PreferenceTable save, bool fromBackup);
  std::string DescribeChanges(const SaveChanges& changes) const;

  std::optional<engine::PreferenceTable> pending_;  // shown in popup 17, waiting for its button
  bool pendingFromBackup_ = false;
  bool windowWasOpen_ = false;
  bool awaitingPaste_ = false;  // a paste was asked for and the device has not answered yet
  uint64_t startFrame_ = 0;     // the frame this location started in
  int64_t travelsAtStart_ = 0;  // the run's travels when it started
};

}  // namespace game
