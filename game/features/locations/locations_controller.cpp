// locations_controller.cpp - rows of the locations window and travel.
#include "game/features/locations/locations_controller.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/player_data.h"
#include "game/core/utility_helper.h"
#include "game/features/locations/loading_controller.h"
#include "game/features/locations/location_item.h"
#include "game/services/localization/localization_manager.h"

namespace game {

// Decides which locations the player may enter, paints the rows of the locations window to match,
// and starts the scene load when a travel button is clicked. Starting marks the current location
// as entered in the save store, fills the rows and hooks up their buttons. A row refresh and a
// travel request both ask IsOpen, so what a row shows and what Travel accepts follow the same
// rule. Tickets and progress come from the game controller, location data from the wallet's list,
// and the code copes with either being absent.
LocationsController* LocationsController::Instance() {
  static engine::SingleInstance<LocationsController> instance;
  return instance.Get();
}

void LocationsController::Load(engine::Fields& f) {
  currentLevelIndex = f.Int("currentLevelIndex", currentLevelIndex);
  f.RefList("_locationItems", _locationItems);
  f.Ref("_loadingController", _loadingController);
  f.Ref("_gameController", _gameController);
}

// Builds the one key that OnStart writes and WasEntered reads, for example location3 for index 3.
// Changing the format would make locations entered in existing saves look unvisited.
std::string LocationsController::EnteredKey(int32_t sceneBuildIndex) {
  return fmt::format("location{}", sceneBuildIndex);
}

void LocationsController::OnStart() {
  if (!_gameController) _gameController = engine::HandleTo(GameController::Instance());
  UtilityHelper::SaveStore(GetWorld()).SetInt(EnteredKey(currentLevelIndex), 1);
  FillRowsFromWallet();
  BindTravelButtons();
}

void LocationsController::BindTravelButtons() {
  for (auto& handle : _locationItems) {
    LocationItem* row = handle.Get();
    if (!row || static_cast<int>(row->stateButtons.size()) <= LocationItem::kTravel) continue;
    engine::SceneObject* object = row->stateButtons[LocationItem::kTravel].Get();
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button) continue;
    engine::Handle<LocationItem> target = handle;
    // The index is read from the row on the click, not captured here, so a row whose data is
    // filled in later still travels by its current values. A row that is gone by then makes the
    // click do nothing.
    button->onClick.Subscribe(Lifetime(), [this, target] {
      if (const LocationItem* r = target.Get()) Travel(r->sceneInfo.sceneBuildIndex);
    });
  }
}

void LocationsController::FillRowsFromWallet() {
  if (_rowsFilled) return;
  const PlayerData* wallet = PlayerData::Instance(GetWorld());
  if (!wallet) return;
  // Set only once a wallet exists, so a call made too early leaves the work to the next one.
  _rowsFilled = true;
  for (auto& handle : _locationItems) {
    LocationItem* row = handle.Get();
    if (!row || row->hasSceneInfo) continue;
    bool found = false;
    // The row's own build index is the lookup key, and the whole entry replaces the row's data.
    // The loop runs on after a match, so the last of several entries with the same index wins.
    for (const SceneInfo& info : wallet->LocationItems())
      if (info.sceneBuildIndex == row->sceneInfo.sceneBuildIndex) {
        row->sceneInfo = info;
        found = true;
      }
    if (!found)
      engine::Log::Error(fmt::format("LocationsController: row \"{}\" names location {}, which the wallet's list lacks",
                                     row->Object().Name(), row->sceneInfo.sceneBuildIndex));
  }
}

GameController* LocationsController::Game() {
  if (GameController* game = _gameController.Get()) return game;
  _gameController = engine::HandleTo(GameController::Instance());
  return _gameController.Get();
}

bool LocationsController::HoldsTickets(int32_t count) {
  GameController* game = Game();
  // Without a game controller only a cost of zero or less counts as held.
  return game ? game->CanUseTickets(count) : count <= 0;
}

float LocationsController::GameProgress() {
  GameController* game = Game();
  return game ? game->progressInfo : 0.0f;
}

bool LocationsController::WasEntered(int32_t sceneBuildIndex) const {
  return UtilityHelper::SaveStore(GetWorld()).GetInt(EnteredKey(sceneBuildIndex), 0) == 1;
}

bool LocationsController::IsOpen(const SceneInfo& info) {
  // Availability comes first, so a location switched off stays shut even if it was entered before.
  // For the rest, with currentLevelIndex 2, location 3 can open on tickets and progress, while
  // location 4 stays locked until an entry is saved for it.
  if (!info.isAvailable) return false;
  if (WasEntered(info.sceneBuildIndex)) return true;
  return HoldsTickets(info.ticketsCost) && GameProgress() >= info.neededProgress &&
         info.sceneBuildIndex == currentLevelIndex + 1;
}

bool LocationsController::SceneInBuild(const SceneInfo& info) const {
  const engine::SceneManager* scenes = GetWorld().FindService<engine::SceneManager>();
  if (!scenes) return false;
  const std::vector<std::string>& list = scenes->BuildList();
  const int32_t index = info.sceneBuildIndex;
  return index >= 0 && index < static_cast<int32_t>(list.size()) &&
         (info.sceneName.empty() || list[static_cast<size_t>(index)] == info.sceneName);
}

std::string LocationsController::RequirementText(const SceneInfo& info, bool ticketsMet, bool progressMet,
                                                 std::string_view ticketsWord, std::string_view ageName) {
  // neededProgress is a fraction: 0.125 becomes 12.5 and prints as 12.5%, since the format keeps
  // up to seven significant digits and drops trailing zeros.
  const float percent = info.neededProgress * 100.0f;
  return fmt::format("{}{} {}</color><br>{}{:.7g}% {}</color>", ticketsMet ? kGreen : kRed, info.ticketsCost,
                     ticketsWord, progressMet ? kGreen : kRed, static_cast<double>(percent), ageName);
}

void LocationsController::CheckAllLocations() {
  // A window shown as the scene starts may ask before this controller's own start.
  FillRowsFromWallet();
  for (int id = 0; id < static_cast<int>(_locationItems.size()); ++id) CheckLocation(id);
  // The current row's bar is the HUD's to keep up while the window is open; on showing it
  // starts from the controller's own sums, so it is never stale.
  LocationItem* current = GetCurrentLocationItem();
  GameController* game = Game();
  if (current && game) {
    int64_t sum = 0, total = 0;
    game->ProgressSums(sum, total);
    current->UpdateProgressUI(static_cast<float>(sum), static_cast<float>(total));
  }
}

void LocationsController::CheckLocation(int id) {
  if (id < 0 || id >= static_cast<int>(_locationItems.size())) {
    engine::Log::Error(fmt::format("LocationsController: no row {} (there are {})", id, _locationItems.size()));
    return;
  }
  LocationItem* row = _locationItems[id].Get();
  if (!row) return;
  const SceneInfo& info = row->sceneInfo;
  const bool current = info.sceneBuildIndex == currentLevelIndex;
  // The current location is never open as well, so exactly one of the marker, travel and locked
  // states holds for a row and only that button is shown.
  const bool open = !current && IsOpen(info);
  row->ShowStateButton(LocationItem::kMarker, current);
  row->ShowStateButton(LocationItem::kTravel, open);
  row->ShowStateButton(LocationItem::kLocked, !current && !open);
  row->ShowDescription(LocationItem::kName, current || open);
  row->ShowDescription(LocationItem::kRequirement, !current && !open);
  if (current) {
    row->SetNameColor(246, 204, 73);
    row->SetBackgroundColor(254, 254, 254);
    return;
  }
  if (open) {
    row->SetNameColor(187, 188, 188);
    row->SetBackgroundColor(254, 254, 254);
    return;
  }
  row->SetBackgroundColor(229, 228, 229);
  // A location that can't be opened yet keeps its authored text ("coming soon").
  if (!info.isAvailable) return;
  // Both requirements can show as met only for the next location. With currentLevelIndex 1,
  // location 3 shows red on both lines even when the player holds its tickets and has the
  // progress.
  const bool next = info.sceneBuildIndex == currentLevelIndex + 1;
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const std::string text = RequirementText(info, next && HoldsTickets(info.ticketsCost),
                                           next && GameProgress() >= info.neededProgress,
                                           texts.Localize(GameTexts::MainTickets), texts.Localize(info.neededAge));
  if (engine::Label* label = row->DescriptionLabel(LocationItem::kRequirement)) label->SetText(text);
}

LocationItem* LocationsController::GetCurrentLocationItem() {
  // A cached row is returned without comparing its index again, so the result stands for
  // currentLevelIndex as it was at the search. A failed search is not cached and runs again on the
  // next call.
  if (LocationItem* cached = _currentLocationItem.Get()) return cached;
  LocationItem* found = nullptr;
  for (auto& handle : _locationItems)
    if (LocationItem* row = handle.Get(); row && row->sceneInfo.sceneBuildIndex == currentLevelIndex) found = row;
  if (found) _currentLocationItem = engine::HandleTo(found);
  return found;
}

// The refusals all come before tickets are spent, so a false return has cost the player nothing
// and counted no travel.
bool LocationsController::Travel(int32_t sceneBuildIndex) {
  const LocationItem* row = nullptr;
  for (auto& handle : _locationItems)
    if (const LocationItem* r = handle.Get(); r && r->sceneInfo.sceneBuildIndex == sceneBuildIndex) row = r;
  if (!row) {
    engine::Log::Error(fmt::format("LocationsController: no location {} to travel to", sceneBuildIndex));
    return false;
  }
  const SceneInfo info = row->sceneInfo;  // the rows go with this scene
  if (sceneBuildIndex == currentLevelIndex) return false;
  if (!IsOpen(info)) {
    engine::Log::Info(fmt::format("LocationsController: location {} is locked", sceneBuildIndex));
    return false;
  }
  if (!SceneInBuild(info)) {
    engine::Log::Error(fmt::format("LocationsController: the scene \"{}\" of location {} is not in the build list",
                                   info.sceneName, sceneBuildIndex));
    return false;
  }
  // The entered mark is written by OnStart when the new location starts, not here. IsOpen has
  // already asked about the tickets; the check below also refuses when there is no game
  // controller, which HoldsTickets lets pass for a cost of zero or less.
  if (!WasEntered(sceneBuildIndex)) {
    GameController* game = Game();
    if (!game || !game->CanUseTickets(info.ticketsCost)) {
      engine::Log::Info(fmt::format("LocationsController: location {} needs {} tickets", sceneBuildIndex,
                                    info.ticketsCost));
      return false;
    }
    game->UpdateTickets(-info.ticketsCost);
  }
  EventCounters::Of(GetWorld()).Add("travels");
  LoadingController* loading = _loadingController.Get();
  if (!loading) loading = LoadingController::Instance();
  // The plain load uses the scene manager without a null check because SceneInBuild has already
  // refused the travel when there is none.
  if (loading) {
    loading->AsyncLoad(sceneBuildIndex);
  } else {
    // A location started on its own (tools, tests) has no loading screen: load plainly.
    GetWorld().FindService<engine::SceneManager>()->LoadSceneAsync(sceneBuildIndex);
  }
  return true;
}

}  // namespace game
