/*
 * Drives the saves window each frame and turns its button presses into exports, imports and
 * restores. Pasted text and a chosen copy take different ways in but meet in Propose, which shows
 * the differences and parks the table in pending_; nothing is written to the game's keys until
 * ConfirmReplace. That step hands the parked table to a scene load, whose hook applies it once
 * this component may already be gone. The per-frame step also makes the rolling copies, with
 * counters kept in SaveBackups, and polls the device for a clipboard answer, since that can come
 * frames after the request.
 */
#include "game/features/saves/saves_controller.h"

#include <memory>
#include <type_traits>
#include <variant>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/player_data.h"
#include "game/core/save_format.h"
#include "game/core/short_scale_string.h"
#include "game/core/utility_helper.h"
#include "game/features/clock/time_manager.h"
#include "game/features/saves/save_backups.h"
#include "game/features/saves/save_transfer.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {
namespace {

// NotASave and None share the fallback after the switch, so the function returns a key for
// whatever value it is given. ImportText asks only after a refusal, so None is not expected here.
std::string_view ProblemKey(SaveTextProblem problem) {
  switch (problem) {
    case SaveTextProblem::Newer: return "Saves.Newer";
    case SaveTextProblem::Truncated: return "Saves.Truncated";
    case SaveTextProblem::Damaged: return "Saves.Damaged";
    case SaveTextProblem::NotASave:
    case SaveTextProblem::None: break;
  }
  return "Saves.NotASave";
}

// The result is copied into a string of its own before the local buffer goes out of scope, so
// callers never hold a view into it.
std::string Amount(double value) {
  std::string text;
  return std::string(ShortScaleString::parseDouble(text, value, 2, 1000, true));
}

}  // namespace

void SavesController::Load(engine::Fields& f) {
  f.Ref("_window", _window);
  f.Ref("_exportButton", _exportButton);
  f.Ref("_importButton", _importButton);
  f.Ref("_message", _message);
  f.Ref("_noBackups", _noBackups);
  f.RefList("_backupRows", _backupRows);
  f.RefList("_backupDates", _backupDates);
  f.RefList("_restoreButtons", _restoreButtons);
  f.Ref("_confirmText", _confirmText);
  f.Ref("_confirmButton", _confirmButton);
}

void SavesController::OnCreate() {
  if (engine::Button* button = _exportButton.Get()) button->onClick.Subscribe(Lifetime(), [this] { ExportToClipboard(); });
  if (engine::Button* button = _importButton.Get()) button->onClick.Subscribe(Lifetime(), [this] { ImportFromClipboard(); });
  if (engine::Button* button = _confirmButton.Get()) button->onClick.Subscribe(Lifetime(), [this] { ConfirmReplace(); });
  // The row is captured by value, so each button keeps its own index; ChooseBackup uses it as an
  // index into the list of copies. A row whose button handle is empty is skipped without shifting
  // the others.
  for (size_t row = 0; row < _restoreButtons.size(); ++row) {
    if (engine::Button* button = _restoreButtons[row].Get())
      button->onClick.Subscribe(Lifetime(), [this, row] { ChooseBackup(row); });
  }
}

void SavesController::OnStart() {
  // A travel brings a new location's start. The island left wrote its last values as it went,
  // and those reach the file with this frame's end: the copy is made a frame later.
  startFrame_ = GetWorld().GetClock().FrameCount();
  // Taken once, so a travel counted later in this scene does not make this component copy. For
  // example, arriving as travel 3 stores 3, and leaving raises the counter to 4 while this value
  // stays 3.
  travelsAtStart_ = EventCounters::Of(GetWorld()).Get("travels");
}

void SavesController::OnFrame() {
  if (SaveBackups* backups = SaveBackups::Find(GetWorld())) {
    // Only the island travelled to copies: the one left sees the count rise before it goes.
    if (travelsAtStart_ > backups->travelsCopied && GetWorld().GetClock().FrameCount() > startFrame_) {
      // Marked before the attempt, so a failed travel copy is not tried again every frame; the
      // timed copy is the next chance. With travelsAtStart_ at 3 and travelsCopied at 2, this
      // makes both 3 and the condition stays false for the rest of the scene.
      backups->travelsCopied = travelsAtStart_;
      BackupNow("a travel");
    }
    // The play time is kept in SaveBackups rather than in this component, so a new instance
    // carries on from the time already counted instead of starting at zero.
    backups->playSinceCopy += GetWorld().GetClock().RealDeltaTime();
    if (backups->playSinceCopy >= SaveBackups::kEverySeconds && !BackupNow("ten minutes of play")) {
      backups->playSinceCopy = 0.0;  // failed (logged): the next try waits as long again
    }
  }
  const engine::SceneObject* window = _window.Get();
  const bool open = window && window->ActiveInHierarchy();
  // Acts only on the frame the window goes from closed to open. Doing it every frame would list
  // the copies again each time and overwrite the result messages with the hint.
  if (open && !windowWasOpen_) {
    RefreshBackups();
    ShowMessage("Saves.Hint");
  }
  windowWasOpen_ = open;
  // Runs after the hint is shown, so an answer that is already there replaces the hint. An open
  // window polls even when no button was pressed, and a request still pending is followed up after
  // the window closes.
  if (open || awaitingPaste_) TakePaste();
}

// The time comes from TimeManager and the store is passed in as it stands now, so callers that
// want the old state kept must call this before they change any key. The counter rises only for
// copies that were written.
bool SavesController::BackupNow(std::string_view why) {
  SaveBackups* backups = SaveBackups::Find(GetWorld());
  if (!backups) return false;
  std::string error;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  if (!backups->Write(store, TimeManager::Of(GetWorld()).GetCurrentDateTime(), error)) {
    engine::Log::Error(fmt::format("Saves: no copy of the save after {}: {}", why, error));
    return false;
  }
  EventCounters::Of(GetWorld()).Add("backups");
  engine::Log::Info(fmt::format("Saves: copied the save after {}", why));
  return true;
}

void SavesController::ShowMessage(std::string_view key) {
  if (engine::Label* label = _message.Get()) label->SetText(LocalizationManager::Of(GetWorld()).Localize(key));
}

// Rows are matched to copies by position, the same order ChooseBackup relies on. With five rows
// and two copies, rows 0 and 1 are shown with their dates, rows 2 to 4 are hidden, and the label
// for an empty list is off.
void SavesController::RefreshBackups() {
  const SaveBackups* backups = SaveBackups::Find(GetWorld());
  const std::vector<SaveBackups::Copy> copies = backups ? backups->List() : std::vector<SaveBackups::Copy>();
  for (size_t row = 0; row < _backupRows.size(); ++row) {
    engine::SceneObject* object = _backupRows[row].Get();
    if (object) object->SetActive(row < copies.size());
    if (row < copies.size() && row < _backupDates.size())
      if (engine::Label* label = _backupDates[row].Get()) label->SetText(copies[row].when);
  }
  if (engine::Label* label = _noBackups.Get()) label->Object().SetActive(copies.empty());
}

void SavesController::ExportToClipboard() {
  engine::Device* device = GetWorld().FindService<engine::Device>();
  const std::string line = ExportSave(UtilityHelper::SaveStore(GetWorld()).Snapshot());
  // A missing device and a refused clipboard end in the same message, and neither counts as an
  // export.
  if (!device || !device->SetClipboardText(line)) {
    ShowMessage("Saves.CopyFailed");
    return;
  }
  EventCounters::Of(GetWorld()).Add("exports");
  engine::Log::Info(fmt::format("Saves: the game is on the clipboard ({} characters)", line.size()));
  ShowMessage("Saves.Copied");
}

void SavesController::ImportFromClipboard() {
  engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device) {
    // With no device, an empty text takes the ordinary import path, so the player still gets a
    // refusal message instead of a button that does nothing.
    ImportText({});
    return;
  }
  device->RequestClipboardText();
  // Set before the first poll, because TakePaste clears it when the answer is already there. Only
  // if it is still set afterwards is the waiting message shown; otherwise that message would cover
  // the result of the import.
  awaitingPaste_ = true;
  TakePaste();
  if (awaitingPaste_) ShowMessage("Saves.Pasting");  // the browser asks the player first
}

void SavesController::TakePaste() {
  engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device) return;
  const engine::Device::ClipboardAnswer answer = device->PollClipboardText();
  // None and Waiting leave awaitingPaste_ as it is, so OnFrame asks again next frame. Refused and
  // Text both clear it, which ends the polling unless the window is open.
  switch (answer.state) {
    case engine::Device::ClipboardState::None:
    case engine::Device::ClipboardState::Waiting: return;
    case engine::Device::ClipboardState::Refused:
      awaitingPaste_ = false;
      engine::Log::Info(fmt::format("Saves: the browser did not let the game read the clipboard: {}", answer.text));
      ShowMessage("Saves.PasteRefused");
      return;
    case engine::Device::ClipboardState::Text:
      awaitingPaste_ = false;
      ImportText(answer.text);
      return;
  }
}

void SavesController::ImportText(const std::string& text) {
  SaveText read = ReadSaveText(text);
  if (!read.ok) {
    engine::Log::Info(fmt::format("Saves: the pasted text was refused: {}", read.reason));
    ShowMessage(ProblemKey(read.problem));
    return;
  }
  Propose(std::move(read.table), false);
}

void SavesController::ChooseBackup(size_t row) {
  const SaveBackups* backups = SaveBackups::Find(GetWorld());
  if (!backups) return;
  // The list is read afresh, so it may be shorter than the one on screen; the row check covers
  // that. Reading can fail too, and the rows are then refreshed to match what is there.
  const std::vector<SaveBackups::Copy> copies = backups->List();
  if (row >= copies.size()) return;
  engine::PreferenceTable table;
  std::string error;
  if (!backups->Read(UtilityHelper::SaveStore(GetWorld()), copies[row], table, error)) {
    engine::Log::Error(fmt::format("Saves: the copy {} can't be read: {}", copies[row].file.string(), error));
    ShowMessage("Saves.CopyDamaged");
    RefreshBackups();
    return;
  }
  // A copy holds the device's keys too; those stay as they are now.
  engine::PreferenceTable save;
  for (const auto& entry : table.Values()) {
    const std::string& key = entry.first;
    if (!IsTravellingKey(key)) continue;
    // Visiting the variant keeps each value's own type, so a number is stored as a number. Strings
    // are passed as a string_view explicitly to choose the text form of Set.
    std::visit([&save, &key](const auto& v) {
      if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>)
        save.Set(key, std::string_view(v));
      else
        save.Set(key, v);
    }, entry.second);
  }
  Propose(std::move(save), true);
}

// The comparison and its text must come before the move, which empties the parameter. A new
// proposal replaces an earlier one that was never confirmed. Without a wallet the list of
// locations is empty, so the popup has no lines for coins.
void SavesController::Propose(engine::PreferenceTable save, bool fromBackup) {
  const PlayerData* wallet = PlayerData::Instance(GetWorld());
  const std::vector<SceneInfo> locations = wallet ? wallet->LocationItems() : std::vector<SceneInfo>();
  const SaveChanges changes = CompareSaves(UtilityHelper::SaveStore(GetWorld()).Snapshot(), save, locations);
  if (engine::Label* label = _confirmText.Get()) label->SetText(DescribeChanges(changes));
  pending_ = std::move(save);
  pendingFromBackup_ = fromBackup;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(kConfirmPopup);
}

std::string SavesController::DescribeChanges(const SaveChanges& changes) const {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  std::string text = texts.Localize("Saves.Location", texts.Localize(fmt::format("Locations.Name{}", changes.currentNow)),
                                    texts.Localize(fmt::format("Locations.Name{}", changes.currentAfter)));
  for (size_t i = 0; i < changes.locations.size(); ++i) {
    const SaveChanges::Location& location = changes.locations[i];
    // A location without coins on either side gets no line. One going from 500 to 0 is still
    // listed, since that is a loss the player should see.
    if (location.coinsNow == 0.0 && location.coinsAfter == 0.0) continue;
    // Location names are numbered from 1 while the list counts from 0, so index 0 uses
    // "Locations.Name1". This relies on the list being in the authored order.
    text += "<br>" + texts.Localize("Saves.Coins", texts.Localize(fmt::format("Locations.Name{}", i + 1)),
                                    Amount(location.coinsNow), Amount(location.coinsAfter));
  }
  text += "<br>" + texts.Localize("Saves.Levels", changes.levelsNow, changes.levelsAfter);
  text += "<br>" + texts.Localize("Saves.Diamonds", changes.diamondsNow, changes.diamondsAfter);
  return text;
}

void SavesController::ConfirmReplace() {
  if (!pending_) return;
  engine::World& world = GetWorld();
  engine::SceneManager* scenes = world.FindService<engine::SceneManager>();
  UIPanelsController* panels = UIPanelsController::Instance();
  if (panels) panels->ClosePopup(kConfirmPopup);
  // A load already under way would compete with the one started below, so the request is turned
  // down before any key or copy is written.
  if (!scenes || scenes->IsLoading()) {
    ShowMessage("Saves.TryAgain");
    return;
  }
  engine::PreferenceStore& store = UtilityHelper::SaveStore(world);
  // What is replaced is kept twice: as a copy in backups/ and as a line in the store itself.
  BackupNow("before replacing the save");
  // ExportSave leaves out the "saves.*" keys, so this line does not contain the previous replaced
  // line and cannot grow with each import. For the same reason ApplySave leaves it in place
  // afterwards.
  store.SetString(ReplacedKey, ExportSave(store.Snapshot()));

  const PlayerData* wallet = PlayerData::Instance(world);
  // Read from the parked table, not the store, and before the table is moved into the hook below.
  // A save without the key counts as scene 1.
  int32_t scene = pending_->GetInt(GameController::CurrentLevelKey, 1);
  bool known = false;
  if (wallet)
    for (const SceneInfo& location : wallet->LocationItems()) known = known || location.sceneBuildIndex == scene;
  // A save may name a scene this build does not list. If the locations have build indexes 2, 3 and
  // 4 and the save says 9, scene 2 is loaded. Without a wallet the number is used unchecked.
  if (!known && wallet && !wallet->LocationItems().empty()) scene = wallet->LocationItems().front().sceneBuildIndex;

  const std::shared_ptr<engine::SceneLoadOperation> load = scenes->LoadSceneAsync(scene);
  if (!load || load->Failed()) {
    engine::Log::Error("Saves: the save's location can't be loaded; nothing was replaced");
    ShowMessage("Saves.TryAgain");
    return;
  }
  // Copied to a local so that the hook can capture the value instead of this object. The world is
  // captured by reference and has to outlive the load.
  const bool fromBackup = pendingFromBackup_;
  // This object goes with the scene: the step must not reach it.
  load->beforeCreate = [&world, save = std::move(*pending_), fromBackup] {
    engine::PreferenceStore& target = UtilityHelper::SaveStore(world);
    // The order matters: the keys are replaced first, then brought to the current format, and only
    // then does the wallet read them. Loading the wallet earlier would leave it with the old
    // game's values, or with keys not yet converted.
    ApplySave(target, save);
    MigrateSaveFormat(target);  // a save from an older build is brought up to date, as at start
    if (PlayerData* data = PlayerData::Instance(world)) data->LoadWallet();
    EventCounters::Of(world).Add(fromBackup ? "restores" : "imports");
    engine::Log::Info(fromBackup ? "Saves: went back to a copy of the save" : "Saves: the pasted save is in place");
  };
  // Moving the table out leaves the optional engaged but with a moved-from table. Resetting it
  // makes a second press of the confirm button return at the top of this method.
  pending_.reset();
  if (panels) panels->CloseAllWindows();
}

}  // namespace game
