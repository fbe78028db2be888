// locations_controller.h - the location being played, the rows of the locations window, and
// travel between locations.
//
//   LocationsController* locations = LocationsController::Instance();
//   locations->CheckAllLocations();          // the window is shown: every row's state
//   locations->Travel(2);                    // what the travel button of location 2 does
//
// A row is current (the location being played), open (entered before, or: available, the
// player holds its tickets, the progress is reached and it is the next location) or locked
// (it then shows what is still missing, green where met, red where not).
//
// Travel: the first entry into a location spends its ticketsCost from the current location's
// tickets (refused when they are not held); going back to a location entered before is free.
// The scene loads through the loading screen (by build index). Each travel counts "travels".
// The location's own start writes "CurrentLevel" (GameController), so a restart continues there.
//
// Saved key written: "location" + currentLevelIndex = 1 when the scene starts (the location
// has been entered, so it stays open for travel).
//
// Authored fields: "currentLevelIndex" (default 1), "_locationItems" (row objects, one per
// location in the wallet's order), "_loadingController", "_gameController" (both found in the
// world when not authored).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/handle.h"
#include "game/core/scene_info.h"

namespace game {

class GameController;
class LoadingController;
class LocationItem;

class LocationsController : public engine::Component {
 public:
  static constexpr const char* kGreen = "<color=#84D45B>";
  static constexpr const char* kRed = "<color=#E32A2F>";

  int32_t currentLevelIndex = 1;
  std::vector<engine::Handle<LocationItem>> _locationItems;
  engine::Handle<LoadingController> _loadingController;
  engine::Handle<GameController> _gameController;

  static LocationsController* Instance();

  void CheckAllLocations();
  // Refreshes row `id` (its place in _locationItems); an id out of range is logged.
  void CheckLocation(int id);
  // The row of the current location (the last one that matches), cached; null when none.
  LocationItem* GetCurrentLocationItem();

  // The travel button of the location with that index. False (logged) when it is the current
  // one, locked, not held in tickets, or its scene is not in the build.
  bool Travel(int32_t sceneBuildIndex);

  // ---- the rules, for the rows and for tests ----
  // "location" + index holds 1.
  bool WasEntered(int32_t sceneBuildIndex) const;
  bool IsOpen(const SceneInfo& info);
  // The build list holds the location's scene at its index (under its name, when it has one).
  bool SceneInBuild(const SceneInfo& info) const;
  // The requirement text of a locked, available location.
  static std::string RequirementText(const SceneInfo& info, bool ticketsMet, bool progressMet,
                                     std::string_view ticketsWord, std::string_view ageName);
  static std::string EnteredKey(int32_t sceneBuildIndex);

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  GameController* Game();
  bool HoldsTickets(int32_t count);
  float GameProgress();
  // Rows whose location was not authored take theirs from the wallet's list (once).
  void FillRowsFromWallet();
  // Each row's travel button travels to its location.
  void BindTravelButtons();

  engine::Handle<LocationItem> _currentLocationItem;
  bool _rowsFilled = false;  // the wallet's locations are in the rows
};

}  // namespace game
