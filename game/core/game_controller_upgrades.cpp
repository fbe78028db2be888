// game_controller_upgrades.cpp - the fast-upgrade offer, the upgrade rows, every coin purchase
// of a level, and the game progress.
#include <algorithm>
#include <cmath>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "game/core/feature_operations.h"
#include "game/core/game_controller.h"

#include "game/core/event_counters.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/level_formulas.h"
#include "game/core/level_part_handler.h"

namespace game {

namespace {
// Seconds the tutorial's overlay stays faded out around a purchase.
constexpr float kTutorialFadeWait = 3.0f;
}  // namespace

// Hands out the address of the controller's own list, not a copy, so a change made through it is a
// change to the live lines. A kind without a list gives null, which UpgradeListValues turns into
// an empty tab.
std::vector<engine::Handle<GroupController>>* GameController::LinesOf(LevelItemType kind) {
  switch (kind) {
    case LevelItemType::Island: return &islandPartHandlers;
    case LevelItemType::Humans: return &humansHandlers;
    case LevelItemType::Animals: return &animalHandlers;
    case LevelItemType::Enviroment: return &enviromentHandlers;
    case LevelItemType::Buildings: return &buildingsHandlers;
    default: return nullptr;
  }
}

// ---- the fast-upgrade offer ----------------------------------------------------------------

bool GameController::ChooseFastOffer(bool& partChosen) {
  // Lines at or past their maximum are held back once the counter reaches this threshold.
  int32_t threshold = std::min(static_cast<int32_t>(progressInfo * 5.0f * 10.0f), 50);
  // The floor of 1 matters early on: at a progressInfo of 0.01 the product 0.5 truncates to 0, and
  // a counter of 0 would already hold back full lines, even in the second search of
  // CheckAvailbleFastUpdate. At 0.5 the threshold is 25.
  if (threshold <= 1) threshold = 1;

  // Island lines are never offered here: they are bought from the Island tab.
  for (const auto* list : {&enviromentHandlers, &animalHandlers, &humansHandlers, &buildingsHandlers}) {
    for (const auto& handle : *list) {
      GroupController* line = handle.Get();
      if (!line) continue;
      const GroupController* offered = _currentGroup.Get();
      // The search starts from the offer still held from an earlier call, and a line replaces it
      // only when strictly cheaper. On equal prices the held one stays, so the button doesn't flip
      // between two lines.
      if (offered && !(offered->GetCurrentPrice() > line->GetCurrentPrice())) continue;
      if (line->isLevelLocked(-1)) continue;
      // A group whose object is switched off can't run its level-up: not an offer.
      if (const GroupHandler* current = line->GetCurrentGroupHandler();
          current && !current->Object().ActiveInHierarchy())
        continue;
      // A line past its maxLevel can still be bought when it is endless, so such lines are
      // rationed by the counter and not excluded outright.
      if (_randomUpgradesCount >= threshold && line->currentLevel >= line->maxLevel) continue;
      _currentGroup = handle;
    }
  }

  if (const GroupController* line = _currentGroup.Get()) {
    // This runs once per search, not per purchase. At a progressInfo of 0.5 each search that ends
    // on a full line adds 1, and one that ends on a line below its maximum takes off 12 (12.5
    // truncated).
    if (line->currentLevel < line->maxLevel)
      _randomUpgradesCount -= static_cast<int32_t>(progressInfo * 5.0f * 5.0f);
    else
      _randomUpgradesCount += 1;
  }

  for (const auto& handle : LevelParts) {
    LevelPartHandler* part = handle.Get();
    if (!part) continue;
    const double price = part->GetCurrentPrice();
    const GroupController* line = _currentGroup.Get();
    // Resolved again on each pass, because an earlier pass may have put another part in
    // _currentLevelPart.
    const LevelPartHandler* offeredPart = _currentLevelPart.Get();
    // A part has to be strictly cheaper than the chosen line; at the same price the line keeps the
    // offer.
    if (line && !(line->GetCurrentPrice() > price)) continue;
    if (!part->CanGetNextLevel()) continue;
    if (offeredPart && !(offeredPart->GetCurrentPrice() > price)) continue;
    _currentLevelPart = handle;
    // Choosing a part restarts the rationing, so lines at their maximum can come up again in the
    // next searches.
    _randomUpgradesCount = 0;
    partChosen = true;
  }
  // True also when the handle was already held before this search. False means neither a line nor
  // a part is left, which makes the caller search a second time.
  return _currentGroup || _currentLevelPart;
}

void GameController::ShowFastOffer(bool partChosen) {
  FastUpdateOffer offer;
  LevelPartHandler* part = _currentLevelPart.Get();
  GroupController* line = _currentGroup.Get();
  // The part is shown when this search picked one or when there is no line to show; otherwise the
  // line goes on the button. With neither, the offer keeps available false.
  if (partChosen || !line) {
    if (part) {
      offer.available = true;
      offer.info = part->GetGroupInfo();
      offer.currentlevel = part->currentLevel;
      // A part has no intermediate visible steps here, so its maxLevel is the target, while a line
      // reports its next visible change through GetCurrentMaxLevel.
      offer.nextVisualLevel = part->maxLevel;
      offer.coinsPerSecond = part->GetCurrentCurrency();
      offer.price = part->GetCurrentPrice();
      offer.levelPartHandler = part->HandleAs<LevelPartHandler>();
    }
  } else {
    offer.available = true;
    offer.info = line->GetGroupInfo();
    offer.currentlevel = line->currentLevel;
    offer.nextVisualLevel = line->GetCurrentMaxLevel();
    offer.coinsPerSecond = line->GetCurrentCurrency();
    offer.price = line->GetCurrentPrice();
    offer.groupController = line->HandleAs<GroupController>();
  }
  // Remembered before the HUD is looked up, so the offer is kept in a world without a HUD too.
  _shownOffer = offer;
  if (GameUIOperations* ui = UI()) {
    if (offer.available)
      ui->ChangeCurrentFastUpdate(offer);
    else
      ui->NullFastUpdate();
  }
}

void GameController::CheckAvailbleFastUpdate() {
  // An upgrade that has just opened gets its price term before prices are compared.
  NoteOpenedUpgrades();
  bool partChosen = false;
  if (!ChooseFastOffer(partChosen)) {
    // With the counter at 0 the lines at their maximum are no longer held back.
    _randomUpgradesCount = 0;
    // The result can be ignored: if this search finds nothing either, both handles are empty and
    // ShowFastOffer clears the button.
    ChooseFastOffer(partChosen);
  }
  ShowFastOffer(partChosen);
  // Sends the present wallet with a change of 0, so the button can be judged against the coins
  // although none were earned or spent.
  if (GameUIOperations* ui = UI()) ui->CheckFastUpdate(playerCoins(), 0.0);
}

// ---- purchases -----------------------------------------------------------------------------

void GameController::UpdateItem(int32_t id) {
  // UpdateTerra lowers this flag when it buys a level part. Until it is raised again, requests
  // through either UpdateItem are dropped, for lines as well as parts.
  if (!canUpdate) return;
  TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld());
  if (tutorial) tutorial->DoBackgroundFade(kTutorialFadeWait);
  const double coins = playerCoins();
  // The id is the kind of the offer: 0 takes the held level part, 1 to 4 the held line. Island
  // lines are never put on the button, so 0 needs no line branch.
  if (id == 0) {
    LevelPartHandler* part = _currentLevelPart.Get();
    // The offer can have gone or become too dear since it was shown. The search is then run again,
    // and the click is neither counted nor passed to the HUD or the tutorial.
    if (!part || part->GetCurrentPrice() > coins) {
      CheckAvailbleFastUpdate();
      return;
    }
    // The fast button moves the camera without zoom, while purchases from the rows pass zoom as
    // true.
    UpdateTerra(part, true, false);
  } else if (id >= 1 && id <= 4) {
    GroupController* line = _currentGroup.Get();
    if (!line || line->GetCurrentPrice() > coins) {
      CheckAvailbleFastUpdate();
      return;
    }
    switch (static_cast<LevelItemType>(id)) {
      case LevelItemType::Humans: UpdateHumans(line, true, false); break;
      case LevelItemType::Animals: UpdateAnimals(line, true, false); break;
      case LevelItemType::Enviroment: UpdateEnviroment(line, true, false); break;
      default: UpdateBuilding(line, true, false); break;
    }
  } else {
    // An unknown id leaves before the counter, the haptics and the HUD, so it has no effect beyond
    // the tutorial fade above.
    return;
  }
  EventCounters::Of(GetWorld()).Add("fastUpgrades");
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  if (GameUIOperations* ui = UI()) ui->ClickFastUpgrade();
  if (tutorial) tutorial->OnFastUpgrade();
}

// The purchase from an upgrade row, which names its target instead of using the held offer. Price
// and lock aren't checked here: UpdateTerra and BuyLineLevel do that before they take coins.
void GameController::UpdateItem(int32_t typeID, LevelPartHandler* levelPartHandler, GroupController* groupController,
                                bool useCam) {
  if (!canUpdate) return;
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->DoBackgroundFade(kTutorialFadeWait);
  switch (typeID) {
    // The Island tab mixes level parts and lines, so the type alone can't tell them apart. The
    // part wins when both pointers are given, and with neither only the offer is refreshed.
    case 0:
      if (levelPartHandler)
        UpdateTerra(levelPartHandler, useCam, true);
      else if (groupController)
        UpdateLevelParts(groupController, useCam, true);
      else
        CheckAvailbleFastUpdate();
      return;
    case 1:
    case 2:
    case 3:
    case 4:
      if (!groupController) {
        CheckAvailbleFastUpdate();
        return;
      }
      if (typeID == 1) UpdateHumans(groupController, useCam, true);
      if (typeID == 2) UpdateAnimals(groupController, useCam, true);
      if (typeID == 3) UpdateEnviroment(groupController, useCam, true);
      if (typeID == 4) UpdateBuilding(groupController, useCam, true);
      return;
    default: return;
  }
}

void GameController::UpdateTerra(LevelPartHandler* levelPart, bool useCam, bool zoom) {
  // currentTerraLevel has to stay below the number of level parts for a purchase to go ahead; with
  // no parts at all the size is 0 and nothing can be bought.
  if (currentTerraLevel >= static_cast<int32_t>(LevelParts.size()) || !levelPart) return;
  const double price = levelPart->GetCurrentPrice();
  // Coins are never taken for a level that can't be had (a finished or locked part, or one
  // whose object is switched off so its level-up can't run).
  if (!std::isfinite(price) || price > playerCoins() || !levelPart->CanGetNextLevel() ||
      !levelPart->IsActiveAndEnabled()) {
    CheckAvailbleFastUpdate();
    return;
  }
  // The price was read before the level-up and is passed as a negative change. Reading it after
  // UpdateLevel could charge for the following level instead.
  UpdateCoins(-price, true);
  EventCounters::Of(GetWorld()).Add("purchases");
  canUpdate = false;
  levelPart->UpdateLevel(useCam, zoom, 1, false);
  // The part's level counts in the progress (and the year) now, not at the next line bought.
  UpdateGameProgress();
  ++_purchaseCount;
  // The next search must start without this part: held, it would still be the price to beat, now
  // with the price of its next level.
  _currentLevelPart.Reset();
  if (!levelPart->CanGetNextLevel()) ++currentTerraLevel;
}

// The one path by which a line's level is paid for; the five wrappers below differ in the list
// they pass. That list must be the one that holds the group, because a full or locked line is
// erased from it.
void GameController::BuyLineLevel(GroupController* group, std::vector<engine::Handle<GroupController>>& list,
                                  bool useCam, bool zoom) {
  if (!group) return;
  if (!group->CanGetNextLevel(-1)) {
    // Full or locked: out of the lists, the offer and the progress until the location loads
    // again. An offer of it is dropped too, so the fast button never keeps asking for it.
    std::erase_if(list, [group](const engine::Handle<GroupController>& h) { return h.Get() == group; });
    if (_currentGroup.Get() == group) _currentGroup.Reset();
    return;
  }
  // A group whose object is switched off can't run its level-up, so the level would be paid
  // for and never given: refuse before charging, as for level parts.
  // The offer is checked again, so a held fast button moves on instead of retrying this line
  // every frame.
  if (GroupHandler* current = group->GetCurrentGroupHandler(); current && !current->Object().ActiveInHierarchy()) {
    // Dropped before the new search, since ChooseFastOffer keeps a held line until it meets a
    // strictly cheaper one and could otherwise settle on this line again.
    if (_currentGroup.Get() == group) _currentGroup.Reset();
    CheckAvailbleFastUpdate();
    return;
  }
  const double price = group->GetCurrentPrice();
  // The finite test isn't covered by the comparison: a NaN price is not greater than any amount,
  // so it would pass and turn the wallet into NaN.
  if (!std::isfinite(price) || price > playerCoins()) {
    CheckAvailbleFastUpdate();
    return;
  }
  UpdateCoins(-price, true);
  EventCounters::Of(GetWorld()).Add("purchases");
  // GroupController::UpdateLevel ends with UpdateGameProgress itself, so unlike UpdateTerra there
  // is no separate call for it here.
  group->UpdateLevel(useCam, zoom, 1);
  ++_purchaseCount;
  // The line's price has moved with its level, so the next search compares all candidates afresh.
  _currentGroup.Reset();
}

void GameController::UpdateLevelParts(GroupController* group, bool useCam, bool zoom) {
  BuyLineLevel(group, islandPartHandlers, useCam, zoom);
}
void GameController::UpdateHumans(GroupController* group, bool useCam, bool zoom) {
  BuyLineLevel(group, humansHandlers, useCam, zoom);
}
void GameController::UpdateAnimals(GroupController* group, bool useCam, bool zoom) {
  BuyLineLevel(group, animalHandlers, useCam, zoom);
}
void GameController::UpdateEnviroment(GroupController* group, bool useCam, bool zoom) {
  BuyLineLevel(group, enviromentHandlers, useCam, zoom);
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnEnviromentUpgrade();
}
void GameController::UpdateBuilding(GroupController* group, bool useCam, bool zoom) {
  BuyLineLevel(group, buildingsHandlers, useCam, zoom);
}

// ---- upgrade rows --------------------------------------------------------------------------

UpgradeItemValues GameController::PartRow(LevelPartHandler& part, int32_t id) {
  UpgradeItemValues row;
  row.levelItemType = part.groupSettings->_levelItemType;
  row.id = id;
  row.info = part.GetGroupInfo();
  row.description = part.LevelRequirements();
  row.stateId = part.GetGroupState();
  row.currentlevel = part.currentLevel;
  row.nextVisualLevel = part.maxLevel;
  row.coinsPerSecond = part.GetCurrentCurrency();
  row.price = part.GetCurrentPrice();
  // Zero marks automatic income, so the row shows no collection time for a part.
  row.coinsProductionTime = 0.0f;
  row.levelPartHandler = part.HandleAs<LevelPartHandler>();
  return row;
}

UpgradeItemValues GameController::LineRow(GroupController& line, int32_t id) {
  UpgradeItemValues row;
  row.levelItemType = line.Kind();
  row.id = id;
  row.info = line.GetGroupInfo();
  row.description = line.LevelRequirements();
  row.stateId = line.GetGroupState();
  row.currentlevel = line.currentLevel;
  row.nextVisualLevel = line.GetCurrentMaxLevel();
  row.coinsPerSecond = line.GetCurrentCurrency();
  row.price = line.GetCurrentPrice();
  const GroupHandler* current = line.GetCurrentGroupHandler();
  // Only a line whose current group is collected by hand has a collection time. Without a group
  // there is nothing to collect, so it counts as automatic.
  row.coinsProductionTime = !current || current->autoCollect ? 0.0f : line.GetCurrentCurrencyTimeUpdate();
  row.groupController = line.HandleAs<GroupController>();
  return row;
}

std::vector<UpgradeItemValues> GameController::UpgradeListValues(LevelItemType kind) {
  std::vector<UpgradeItemValues> rows;
  std::vector<engine::Handle<GroupController>>* lines = LinesOf(kind);
  if (!lines) return rows;
  int32_t offset = 0;
  if (kind == LevelItemType::Island) {
    for (size_t i = 0; i < LevelParts.size(); ++i)
      if (LevelPartHandler* part = LevelParts[i].Get()) rows.push_back(PartRow(*part, static_cast<int32_t>(i)));
    // The offset is the size of the part list, not the number of rows made, so ids follow list
    // positions even where a handle is empty. With three parts of which the second is gone, the
    // parts get 0 and 2 and the first Island line gets 3.
    offset = static_cast<int32_t>(LevelParts.size());
  }
  for (size_t i = 0; i < lines->size(); ++i)
    if (GroupController* line = (*lines)[i].Get()) rows.push_back(LineRow(*line, offset + static_cast<int32_t>(i)));
  return rows;
}

void GameController::GenerateUpdateList(int32_t levelItemType) {
  if (levelItemType < 0 || levelItemType > 4) return;
  // Has to come before the rows are built: an upgrade that has just opened takes its price term
  // here, and the rows copy the price.
  NoteOpenedUpgrades();
  GameUIOperations* ui = UI();
  for (const UpgradeItemValues& row : UpgradeListValues(static_cast<LevelItemType>(levelItemType)))
    if (ui) ui->AddUpgradeItem(row);
}

// The same rows and ids as GenerateUpdateList, but handed over as updates to rows the HUD already
// has instead of as new ones.
void GameController::UpdateUpdatesList(int32_t levelItemType) {
  if (levelItemType < 0 || levelItemType > 4) return;
  NoteOpenedUpgrades();
  GameUIOperations* ui = UI();
  for (const UpgradeItemValues& row : UpgradeListValues(static_cast<LevelItemType>(levelItemType)))
    if (ui) ui->UpgradeUpgradedbleItem(row);
}

// ---- progress ------------------------------------------------------------------------------

void GameController::ProgressSums(int64_t& sum, int64_t& total) const {
  sum = 0;
  total = 0;
  for (const auto& handle : LevelParts) {
    if (const LevelPartHandler* part = handle.Get()) {
      // Levels past the maximum don't count: level 60 of 50 adds 50 to both sums, so the sum can't
      // exceed the total. The inner max keeps the upper bound from falling below 0, for which
      // std::clamp is undefined.
      sum += std::clamp(part->currentLevel, 0, std::max(part->maxLevel, 0));
      total += std::max(part->maxLevel, 0);
    }
  }
  for (const auto* list : {&islandPartHandlers, &enviromentHandlers, &animalHandlers, &humansHandlers, &buildingsHandlers}) {
    for (const auto& handle : *list) {
      if (const GroupController* line = handle.Get()) {
        sum += std::clamp(line->currentLevel, 0, std::max(line->maxLevel, 0));
        total += std::max(line->maxLevel, 0);
      }
    }
  }
}

// Each part and line decides for itself whether it needs a term, so this can be called often. For
// lines it changes only the term and the save, never a level, so calling it from
// UpdateGameProgress can't loop back.
void GameController::NoteOpenedUpgrades() {
  for (const auto& handle : LevelParts)
    if (LevelPartHandler* part = handle.Get()) part->NoteLock();
  for (const auto* list : {&islandPartHandlers, &enviromentHandlers, &animalHandlers, &humansHandlers, &buildingsHandlers})
    for (const auto& handle : *list)
      if (GroupController* line = handle.Get()) line->NoteLock();
}

void GameController::UpdateGameProgress() {
  // Levels have changed: a lock may have opened.
  NoteOpenedUpgrades();
  int64_t sum = 0;
  int64_t total = 0;
  ProgressSums(sum, total);
  // The ratio also steers the fast offer: ChooseFastOffer derives its threshold and the counter's
  // steps from it.
  progressInfo = LevelRatio(sum, total);
  if (GameUIOperations* ui = UI()) ui->UpdateYear(static_cast<float>(sum), static_cast<float>(total));
}

}  // namespace game
