// hiden_object_controller.cpp - placing, counting and exchanging the season's gifts.
#include "game/features/hidden_objects/hiden_object_controller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/random/random.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"
#include "engine/tween/tween_manager.h"
#include "game/core/event_counters.h"
#include "game/core/event_handler.h"
#include "game/core/game_controller.h"
#include "game/core/utility_helper.h"
#include "game/features/battle_pass/battle_pass_controller.h"
#include "game/features/clock/time_manager.h"
#include "game/features/hidden_objects/hiden_object_clickable.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

namespace {
// The on-map count is kept per kind and location, the collected count per kind alone, so gifts
// found in one location add to the same total in the others.
constexpr std::string_view kOnMapKey = "event.christmas.tasksinstantiate";
constexpr std::string_view kCollectedKey = "event.christmas.taskscollected";
constexpr std::string_view kLastSessionKey = "lastSession";
// The first slot takes the gifts now on the map, the second the most there can be, both summed
// over the kinds.
constexpr std::string_view kOnMapText = "Collected objects on the map ({0}/{1})";
constexpr std::string_view kNoticeText = "Santa lost {0} gifts on your island, please help!";
}  // namespace

void HidenObjectType::Load(engine::Fields& f) {
  // The rate is the number of seconds between gifts and is divided by, so it is kept at 1 or more.
  spawnRate = std::max(1.0f, f.Float("spawnRate", spawnRate));
  maxCount = std::max(0, f.Int("maxCount", maxCount));
  snowflakesCount = std::max(0, f.Int("snowflakesCount", snowflakesCount));
  rewardCoinsCount = std::max(0, f.Int("rewardCoinsCount", rewardCoinsCount));
  // At least 1, because the progress bar divides by it and a price of 0 would leave the exchange
  // ready for ever.
  neededCollectedItems = std::max(1, f.Int("neededCollectedItems", neededCollectedItems));
  _objectPrefab = f.String("_objectPrefab", _objectPrefab);
  icon = f.String("icon", icon);
  f.Ref("row", row);
}

HidenObjectController* HidenObjectController::Instance() {
  static engine::SingleInstance<HidenObjectController> instance;
  return instance.Get();
}

void HidenObjectController::Load(engine::Fields& f) {
  f.LoadRecords("_hidenObjects", _hidenObjects);
  _popupID = f.Int("_popupID", _popupID);
  _markerTemplate = f.String("_markerTemplate", _markerTemplate);
  _flyIconTemplate = f.String("_flyIconTemplate", _flyIconTemplate);
  _flyIconParrent = f.String("_flyIconParrent", _flyIconParrent);
  _battlePassIcon = f.String("_battlePassIcon", _battlePassIcon);
  f.Ref("_indicatorIcon", _indicatorIcon);
  f.Ref("_markerParent", _markerParent);
  f.Ref("_objectsCounter", _objectsCounter);
  f.Ref("_popupDescription", _popupDescription);
  f.Ref("_noticeButton", _noticeButton);
}

// The kind's index and the location's index follow the prefix: kind 2 in location 3 ends in "23".
// The location must be known first, so OnStart reads it before using any key.
std::string HidenObjectController::OnMapKey(int32_t typeID) const {
  return fmt::format("{}{}{}", kOnMapKey, typeID, _currentLevelIndex);
}
std::string HidenObjectController::CollectedKey(int32_t typeID) { return fmt::format("{}{}", kCollectedKey, typeID); }

// Also checks the length of the counters, which are sized in OnCreate; a read before that gives 0.
int32_t HidenObjectController::Collected(int32_t typeID) const {
  return Valid(typeID) && typeID < static_cast<int32_t>(colectedItemsCounters.size())
             ? colectedItemsCounters[static_cast<size_t>(typeID)]
             : 0;
}
int32_t HidenObjectController::OnMap(int32_t typeID) const {
  return Valid(typeID) ? _hidenObjects[static_cast<size_t>(typeID)].currentCount : 0;
}

// ---- start -----------------------------------------------------------------------------------

void HidenObjectController::OnCreate() {
  // One counter per kind, in the same order as the kinds. Later code checks the index against the
  // kinds and then uses it on both lists.
  colectedItemsCounters.assign(_hidenObjects.size(), 0);
  for (size_t k = 0; k < _hidenObjects.size(); ++k) {
    engine::SceneObject* row = _hidenObjects[k].row.Get();
    engine::SceneObject* collect = row ? row->Find("Collect") : nullptr;
    // A row, its "Collect" child or the button may be absent; such a kind is still counted but has
    // no button to exchange with. The lambda copies k, so each button keeps its own kind.
    if (auto* button = collect ? collect->GetComponent<engine::Button>() : nullptr)
      button->onClick.Subscribe(Lifetime(), [this, k] { CollectReward(static_cast<int32_t>(k)); });
  }
  if (engine::SceneObject* notice = _noticeButton.Get())
    if (auto* button = notice->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [this] {
        if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_popupID);
      });
  // The counter's text is built from a localized line, so a change of language has to write it
  // again.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { RefreshCounter(); });
}

void HidenObjectController::OnEnable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  // The order matters: OnDisable gives the three subscriptions back by their place in this list.
  _subscriptions = {events.onBoatReward.Subscribe(Lifetime(), [this] { OnBoatReward(); }),
                    events.onGoldenChestCompletelyReward.Subscribe(Lifetime(), [this] { OnChestReward(); }),
                    events.onSilverChestCompletelyReward.Subscribe(Lifetime(), [this] { OnChestReward(); })};
}

void HidenObjectController::OnDisable() {
  EventHandler& events = EventHandler::Of(GetWorld());
  // Anything but three entries means there is nothing here to unsubscribe, as after an earlier
  // OnDisable.
  if (_subscriptions.size() == 3) {
    events.onBoatReward.Unsubscribe(_subscriptions[0]);
    events.onGoldenChestCompletelyReward.Unsubscribe(_subscriptions[1]);
    events.onSilverChestCompletelyReward.Unsubscribe(_subscriptions[2]);
  }
  _subscriptions.clear();
  // Before OnStart the counts are still unset and the location unread, so a save would put wrong
  // counts over the stored ones.
  if (_started) SaveOnMap();
}

// Measured on the game clock from the time saved for this location, so each location has its own
// absence.
double HidenObjectController::SecondsAway() const {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const auto last = TimeManager::ReadSavedTime(store, fmt::format("{}{}", kLastSessionKey, _currentLevelIndex));
  // With no readable time nothing is due for the absence, though stored gifts still come back.
  if (!last) return 0.0;
  const double seconds = std::chrono::duration<double>(TimeManager::Of(GetWorld()).GetCurrentDateTime() - *last).count();
  // A clock put back is no time away.
  return std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
}

// How many of a kind are due for `seconds` away, on top of `stored`, within 0..maxCount. The
// sum is taken in doubles, so years away can't overflow it.
static int32_t DueCount(double seconds, const HidenObjectType& kind, int32_t stored) {
  // Example: 1500 seconds away at a rate of 600 makes 2 due; with 1 stored that is 3, and a
  // maximum of 2 brings it down to 2. A negative stored count is taken as 0.
  const double due = std::floor(seconds / kind.spawnRate) + std::max(0, stored);
  return static_cast<int32_t>(std::clamp(due, 0.0, static_cast<double>(kind.maxCount)));
}

// Restores the map in order: location index, spawn points, then the gifts of each kind. Only the
// number of gifts was saved, not their places, so they may return at other points.
void HidenObjectController::OnStart() {
  EventCounters::Of(GetWorld()).Add("hiddenCollected", 0);
  if (const GameController* game = GameController::Instance()) _currentLevelIndex = game->currentLevelIndex;
  std::vector<HidenObjectSpawnPoint*> points;
  GetWorld().FindAll(points, true);
  for (HidenObjectSpawnPoint* point : points) _spwanPoints.push_back(point->Object().GetHandle());
  // Logged as information, since a location may have no points. The collected counts are still
  // loaded and shown below.
  if (_spwanPoints.empty())
    engine::Log::Info(fmt::format("HiddenObjects: location {} has no spawn points; no gifts are placed here", _currentLevelIndex));

  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // Read once, so all the kinds are worked out from the same absence.
  const double away = SecondsAway();
  _placedAtStart = 0;
  for (size_t k = 0; k < _hidenObjects.size(); ++k) {
    const HidenObjectType& kind = _hidenObjects[k];
    // Loaded before the skip below, because a kind without a template can still be collected
    // through an event and exchanged.
    colectedItemsCounters[k] = std::max(0, store.GetInt(CollectedKey(static_cast<int32_t>(k)), 0));
    if (kind._objectPrefab.empty() || _spwanPoints.empty()) continue;
    const int32_t due = DueCount(away, kind, store.GetInt(OnMapKey(static_cast<int32_t>(k)), 0));
    // Only what really found a place counts, for the map and for the notice.
    for (int32_t i = 0; i < due; ++i)
      if (Spawn(static_cast<int32_t>(k))) ++_placedAtStart;
    // The next one comes when it would have come had the game stayed open.
    const double sinceLast = away > 0.0 ? std::fmod(away, kind.spawnRate) : 0.0;
    // Example: 1500 seconds away at a rate of 600 leaves 300 over, so the first new gift comes
    // after 300 seconds and later ones 600 apart.
    StartRoutine(SpawnRoutine(static_cast<int32_t>(k), kind.spawnRate - sinceLast));
  }
  // From here the counts match the map, so OnFocus, OnDisable and OnQuit may save them.
  _started = true;
  for (size_t k = 0; k < _hidenObjects.size(); ++k) RefreshRow(static_cast<int32_t>(k));
  RefreshCounter();
  // Stores what was really placed, which can be fewer than were due when the points ran out.
  SaveOnMap();
  // The number covers gifts put back from last time as well as new ones.
  if (_placedAtStart >= kNoticeFrom) {
    if (engine::Label* text = _popupDescription.Get())
      text->SetText(LocalizationManager::Of(GetWorld()).Localize(kNoticeText, _placedAtStart));
    if (UIPanelsController* panels = UIPanelsController::Instance()) panels->StartShowPopupTime(_popupID, kNoticeTime);
  }
}

// The first delay is the rest of an interval begun while away; after it the kind's own rate is
// used. The loop goes on while the map is full: Spawn then refuses and that gift is not made up
// for later.
engine::Routine HidenObjectController::SpawnRoutine(int32_t typeID, double delay) {
  for (;;) {
    co_await engine::Seconds(delay);
    delay = _hidenObjects[static_cast<size_t>(typeID)].spawnRate;
    Spawn(typeID);
  }
}

void HidenObjectController::OnFocus(bool focused) {
  // Focus can change before the stored gifts are back, when there is nothing right to save or add
  // to.
  if (!_started) return;
  if (!focused) {
    SaveOnMap();
    return;
  }
  const GameController* game = GameController::Instance();
  if (game && game->isAdWatching) return;  // an ad made the absence
  const double away = SecondsAway();
  for (size_t k = 0; k < _hidenObjects.size(); ++k) {
    const HidenObjectType& kind = _hidenObjects[k];
    if (kind._objectPrefab.empty()) continue;
    // Stored is 0 here because the gifts of before the absence are still on the map, and adding
    // them would count them twice. Spawn keeps the limit: with 4 of 5 out and 3 due, one is placed
    // and two are refused.
    const int32_t due = DueCount(away, kind, 0);
    for (int32_t i = 0; i < due; ++i) Spawn(static_cast<int32_t>(k));
  }
}

void HidenObjectController::OnQuit() {
  if (_started) SaveOnMap();
}

void HidenObjectController::SaveOnMap() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  for (size_t k = 0; k < _hidenObjects.size(); ++k) {
    // A kind without a template is never placed, so it has no on-map count to keep.
    if (_hidenObjects[k]._objectPrefab.empty()) continue;
    const std::string key = OnMapKey(static_cast<int32_t>(k));
    const int32_t count = std::max(0, _hidenObjects[k].currentCount);
    // The fallback of -1 can't equal a count, so a missing key is written even for 0, while an
    // unchanged count costs no write.
    if (store.GetInt(key, -1) != count) store.SetInt(key, count);
  }
}

// ---- placing ---------------------------------------------------------------------------------

bool HidenObjectController::Spawn(int32_t typeID) {
  // True means a gift now stands on the map. A full kind, no free point, no pool or a bad template
  // all give false, and the caller may simply go on.
  if (!Valid(typeID)) return false;
  HidenObjectType& kind = _hidenObjects[static_cast<size_t>(typeID)];
  bool placed = false;
  if (!kind._objectPrefab.empty() && kind.currentCount < kind.maxCount) {
    std::vector<engine::SceneObject*> free;
    // A gift is spawned as a child of its point, so a point without children is free. The points
    // are looked at anew for each gift, because they can be filled, emptied or switched off
    // between calls.
    for (const auto& handle : _spwanPoints)
      if (engine::SceneObject* point = handle.Get(); point && point->ActiveInHierarchy() && point->Children().empty())
        free.push_back(point);
    engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
    if (!free.empty() && pool) {
      engine::SceneObject* point = free[static_cast<size_t>(engine::Random::Default().Range(0, static_cast<int>(free.size())))];
      engine::SceneObject* object = pool->Spawn(kind._objectPrefab, point, point->Position(), point->Rotation());
      if (auto* clickable = object ? object->GetComponent<HidenObjectClickable>() : nullptr) {
        // Counted only once the gift can be collected, as its collection is what brings the count
        // down again.
        clickable->Place(*this, typeID);
        ++kind.currentCount;
        placed = true;
      } else if (object) {
        engine::Log::Error(fmt::format("HiddenObjects: \"{}\" has no HidenObjectClickable", kind._objectPrefab));
        // Left in place, it would hold its point with nothing to tap and never be counted.
        pool->Despawn(object);
      }
    }
  }
  RefreshCounter();
  return placed;
}

// ---- collecting and exchanging ---------------------------------------------------------------

void HidenObjectController::CollectHidenObject(int32_t typeID) {
  // Reached from a tapped gift and from the boat and chest events alike; none of them checks the
  // index first.
  if (!Valid(typeID)) return;
  int32_t& counter = colectedItemsCounters[static_cast<size_t>(typeID)];
  // Stops at the largest value, since going past it would overflow the signed counter.
  if (counter < INT32_MAX) ++counter;
  // The boat kind leaves the map count alone. For the others the floor of 0 covers an event that
  // counts one while none is out.
  if (typeID != kBoatKind) {
    HidenObjectType& kind = _hidenObjects[static_cast<size_t>(typeID)];
    kind.currentCount = std::max(0, kind.currentCount - 1);
  }
  if (!_hidenObjects[static_cast<size_t>(typeID)]._objectPrefab.empty()) EventCounters::Of(GetWorld()).Add("hiddenCollected");
  // Saved at once, while the on-map count waits for the next SaveOnMap.
  UtilityHelper::SaveStore(GetWorld()).SetInt(CollectedKey(typeID), counter);
  RefreshRow(typeID);
  RefreshCounter();
}

void HidenObjectController::FlyIcon(engine::SceneObject* parent, std::string_view sprite, glm::vec2 from, glm::vec2 to,
                                    float seconds) {
  engine::ObjectPool* pool = GetWorld().FindService<engine::ObjectPool>();
  // A flight is only for show, so any missing part drops it quietly; the counting is done
  // elsewhere.
  if (!pool || !parent || seconds <= 0.0f) return;
  engine::SceneObject* icon = pool->Spawn(_flyIconTemplate, parent);
  if (!icon) return;
  if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(sprite);
  engine::UiTransform::Of(*icon).SetScreenPosition(from);
  // The tween holds a handle, not the pointer, so a step that comes after the icon is gone does
  // nothing.
  const engine::Handle<engine::SceneObject> flying = icon->GetHandle();
  engine::TweenManager::Of(GetWorld())
      .Float(icon, 0.0f, 1.0f, seconds,
             [flying, from, to](float t) {
               if (engine::SceneObject* object = flying.Get()) engine::UiTransform::Of(*object).SetScreenPosition(from + (to - from) * t);
             })
      .SetEase(engine::Easing::InOutQuad);
  // The extra tenth of a second lets the tween reach its end before the icon returns to the pool.
  pool->Despawn(icon, seconds + 0.1);
}

// The gift is already counted when this is called, so a scene without the pass's icon loses just
// the flight.
void HidenObjectController::FlyToPass(int32_t typeID, glm::vec2 from) {
  engine::SceneObject* target = GetWorld().FindObject(_battlePassIcon);
  const engine::UiTransform* goal = target ? engine::UiTransform::Find(*target) : nullptr;
  if (!Valid(typeID) || !goal) return;
  FlyIcon(GetWorld().FindObject(_flyIconParrent), _hidenObjects[static_cast<size_t>(typeID)].icon, from,
          goal->ScreenPosition(), kFlyTime);
}

// These rewards have no gift on the map to start from, so they are counted without a flying icon.
void HidenObjectController::OnBoatReward() { CollectHidenObject(kBoatKind); }
void HidenObjectController::OnChestReward() { CollectHidenObject(kChestKind); }

void HidenObjectController::CollectReward(int32_t typeID) {
  if (!Valid(typeID)) return;
  const HidenObjectType& kind = _hidenObjects[static_cast<size_t>(typeID)];
  int32_t& counter = colectedItemsCounters[static_cast<size_t>(typeID)];
  // Checked here as well as on the button, so the counter can't go below 0 whoever calls.
  if (counter < kind.neededCollectedItems) return;
  BattlePassController* pass = BattlePassController::Instance();
  if (!pass) {
    engine::Log::Error("HiddenObjects: no battle pass in this scene; the collected objects are kept");
    // Leaves before anything is taken, so the exchange can be made later in a scene that has the
    // pass.
    return;
  }
  pass->AddCoins(kind.rewardCoinsCount);
  // One tap pays for one exchange and keeps the rest: with 23 collected and 10 needed, 13 stay and
  // the button is still on.
  counter -= kind.neededCollectedItems;
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // The pass's total is read after AddCoins, and both sides of the exchange are stored together,
  // before any flight. The routine below only shows what has been paid.
  store.SetInt(BattlePassController::CoinsKey, pass->coinsCount());
  store.SetInt(CollectedKey(typeID), counter);
  RefreshRow(typeID);
  StartRoutine(ExchangeRoutine(typeID));
}

// The points fly from the kind's tile to the pass's current step, one after another, and the
// pass shows its new points when they have landed.
engine::Routine HidenObjectController::ExchangeRoutine(int32_t typeID) {
  engine::SceneObject* row = _hidenObjects[static_cast<size_t>(typeID)].row.Get();
  engine::SceneObject* collect = row ? row->Find("Collect") : nullptr;
  const engine::UiTransform* from = collect ? engine::UiTransform::Find(*collect) : nullptr;
  BattlePassController* pass = BattlePassController::Instance();
  if (from && pass && row->Parent()) {
    // Both ends are read once, so all the icons share one path even if the tile moves meanwhile.
    const glm::vec2 start = from->ScreenPosition(), end = pass->GetPointForFlyIcon();
    const int32_t icons = _hidenObjects[static_cast<size_t>(typeID)].snowflakesCount;
    // Stops at the kind's number of icons, or sooner when the next would start as late as the
    // landing, which also keeps the flight time above 0.
    for (int32_t i = 0; i < icons && i * kIconStagger < kFlyTime; ++i) {
      if (i > 0) co_await engine::Seconds(kIconStagger);
      // A later icon flies for less time, so they all land together. With a flight of 1 second and
      // a stagger of 0.1, the fourth starts at 0.3 and takes 0.7.
      FlyIcon(row->Parent(), "star", start, end, kFlyTime - i * kIconStagger);
    }
  }
  co_await engine::Seconds(kFlyTime);
  // Looked up again, because the pass may have gone during the wait.
  if (BattlePassController* pass = BattlePassController::Instance()) pass->UpdateBattlePassUI();
}

// Adds points without taking any collected objects, and shows them at once as there is no flight
// to wait for.
void HidenObjectController::CollectRewardDeveloper(int32_t rewardCount) {
  BattlePassController* pass = BattlePassController::Instance();
  if (!pass) return;
  pass->AddCoins(rewardCount);
  pass->UpdateBattlePassUI();
  UtilityHelper::SaveStore(GetWorld()).SetInt(BattlePassController::CoinsKey, pass->coinsCount());
}

bool HidenObjectController::AnyExchangeReady() const {
  for (size_t k = 0; k < _hidenObjects.size(); ++k)
    if (Collected(static_cast<int32_t>(k)) >= _hidenObjects[k].neededCollectedItems) return true;
  return false;
}

// ---- the tiles and the counter ---------------------------------------------------------------

void HidenObjectController::RefreshRow(int32_t typeID) {
  // The index is not checked here; the callers pass a loop index or one they have already checked.
  const HidenObjectType& kind = _hidenObjects[static_cast<size_t>(typeID)];
  const int32_t counter = Collected(typeID);
  if (engine::SceneObject* row = kind.row.Get()) {
    // The row's parts are found by name, and one that is missing is passed over without touching
    // the others. The fill is cut at 1: 15 of 10 shows a full bar while the count still reads
    // 15/10.
    if (engine::SceneObject* fill = row->Find("Bar/Fill"))
      if (auto* image = fill->GetComponent<engine::Image>())
        image->SetFillAmount(std::min(1.0f, static_cast<float>(counter) / kind.neededCollectedItems));
    if (engine::SceneObject* count = row->Find("Count"))
      if (auto* label = count->GetComponent<engine::Label>()) label->SetText(fmt::format("{}/{}", counter, kind.neededCollectedItems));
    if (engine::SceneObject* reward = row->Find("Collect/Reward"))
      if (auto* label = reward->GetComponent<engine::Label>()) label->SetText(fmt::format("+{}", kind.rewardCoinsCount));
    if (engine::SceneObject* icon = row->Find("Icon"))
      if (auto* image = icon->GetComponent<engine::Image>()) image->SetSprite(kind.icon);
    if (engine::SceneObject* collect = row->Find("Collect"))
      if (auto* button = collect->GetComponent<engine::Button>()) button->SetInteractable(counter >= kind.neededCollectedItems);
  }
  if (engine::SceneObject* indicator = _indicatorIcon.Get()) {
    // The badge stands for all the kinds together, so one row's change has to ask about every
    // kind.
    const bool show = AnyExchangeReady();
    if (indicator->ActiveSelf() != show) indicator->SetActive(show);
  }
}

// Sums the kinds that can be placed: 2 of 5 and 1 of 3 read as 3/8. Called after a spawn attempt,
// a collection or a change of language, as each can change the text.
void HidenObjectController::RefreshCounter() {
  engine::Label* label = _objectsCounter.Get();
  if (!label) return;
  int32_t onMap = 0, most = 0;
  for (const HidenObjectType& kind : _hidenObjects) {
    if (kind._objectPrefab.empty()) continue;
    onMap += kind.currentCount;
    most += kind.maxCount;
  }
  label->SetText(LocalizationManager::Of(GetWorld()).Localize(kOnMapText, onMap, most));
}

}  // namespace game
