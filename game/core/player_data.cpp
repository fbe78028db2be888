// player_data.cpp - the wallet.
#include "game/core/player_data.h"

#include <cmath>
#include <memory>
#include <limits>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/utf8.h"
#include "game/core/json_helper.h"
#include "game/core/json_prefs.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"

namespace game {

namespace {

// Keyed by the scene's build number, not by the place in the list, so reordering the authored
// locations doesn't hand one location's saved coins to another.
std::string CoinKey(const SceneInfo& location) {
  return LocationKey(PropertiesKeys::PlayerCoinsCount, location.sceneBuildIndex);
}

// Built with NumberedKey where the coins use LocationKey. Both forms are part of the save format:
// change either helper and amounts already saved are no longer found.
std::string TicketKey(const SceneInfo& location) {
  return NumberedKey(PropertiesKeys::PlayerTicketsCount, location.sceneBuildIndex);
}

// a + b kept inside the 32-bit range.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  // Widening one operand makes the addition 64-bit, so it can't overflow. 2147483600 + 100 gives
  // 2147483700, which is then cut to 2147483647.
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// A snapshot's coin text: a finite, non-negative double (empty reads as 0).
bool ParseAmount(const std::string& text, double& out) {
  double value = 0.0;
  // The text is parsed into a local, so `out` keeps its old value when any of the three tests
  // fails.
  if (!UtilityHelper::TryStringToDouble(text, value) || !std::isfinite(value) || value < 0.0) return false;
  out = value;
  return true;
}

// A snapshot's count text: a non-negative 32-bit integer.
bool ParseCount(const std::string& text, int32_t& out) {
  int32_t value = 0;
  if (!JsonHelper::TryGetInt(text, value) || value < 0) return false;
  // Written after both tests have passed. RestoreRecord hands in the wallet's own fields, and a
  // refused text must leave them as they were.
  out = value;
  return true;
}

// A saved count (tickets, diamonds): never below 0. Only a damaged save holds a negative one;
// loaded as it is, it would be a debt no purchase could ever pass.
int32_t LoadCount(const engine::PreferenceStore& store, std::string_view key) {
  const int32_t saved = store.GetInt(key, 0);
  if (saved >= 0) return saved;
  // The repair is in memory; the store keeps the negative number until the next full save writes
  // over it.
  engine::Log::Error(fmt::format("PlayerData: saved \"{}\" of {} is below 0; loaded as 0", key, saved));
  return 0;
}

}  // namespace

// ---- instance and set-up -------------------------------------------------------------------

namespace {
// The world's link to its wallet, so the search runs once per wallet and not per call.
struct WalletLink {
  engine::Handle<PlayerData> wallet;
};
}  // namespace

PlayerData* PlayerData::Instance() {
  engine::World* world = engine::World::Current();
  return world ? Instance(*world) : nullptr;
}

PlayerData* PlayerData::Instance(engine::World& world) {
  // The link is made on the first call for a world. When its handle no longer yields a wallet, the
  // search below runs again.
  WalletLink* link = world.FindService<WalletLink>();
  if (!link) link = world.SetService(std::make_unique<WalletLink>());
  if (PlayerData* wallet = link->wallet.Get()) return wallet;
  PlayerData* found = world.FindFirst<PlayerData>(/*includeInactive=*/true);
  // A failed search is not remembered, so a call made before the wallet exists does not block
  // later ones from finding it.
  if (found) link->wallet = found->HandleAs<PlayerData>();
  return found;
}

void PlayerData::SetLocationItems(std::vector<SceneInfo> items) {
  // List positions double as indexes into the fixed coin and ticket arrays, so a longer list would
  // make loading and saving run past their ends.
  if (items.size() > static_cast<size_t>(kLocationSlots)) {
    engine::Log::Error(fmt::format("PlayerData: {} locations authored, the wallet keeps {}; the rest are ignored",
                                   items.size(), kLocationSlots));
    items.resize(kLocationSlots);
  }
  _locationItems = std::move(items);
}

void PlayerData::Load(engine::Fields& fields) {
  _useSimpleAd = fields.Bool("_useSimpleAd", true);
  std::vector<SceneInfo> locations;
  for (engine::Fields& record : fields.Records("_locationItems")) locations.push_back(LoadSceneInfo(record));
  // Goes through the setter so that an authored list gets the same length limit as one given by
  // hand.
  SetLocationItems(std::move(locations));
}

engine::PreferenceStore* PlayerData::WritableStore() {
  // The store is tested on each call, so one set later is picked up. The flag keeps frequent coin
  // changes from repeating the log line.
  if (!store_ && !reportedNoStore_) {
    engine::Log::Error("PlayerData: no preference store; the wallet is not being saved");
    reportedNoStore_ = true;
  }
  return store_;
}

void PlayerData::OnCreate() {
  // One wallet for the whole run: a second copy (the start-up scene loaded again) would read
  // and write the same keys with stale values, so the newcomer bows out before it touches any.
  std::vector<PlayerData*> wallets;
  GetWorld().FindAll(wallets, true);
  for (PlayerData* other : wallets) {
    // Another wallet counts as the existing one when it is enabled and its object is persistent.
    // The first wallet gets that mark further down, after it has passed this same check.
    if (other != this && other->Enabled() && other->Object().IsPersistent()) {
      engine::Log::Info("PlayerData: the wallet already exists; the new copy is dropped");
      SetEnabled(false);
      GetWorld().Destroy(&Object());
      return;
    }
  }
  // The wallet outlives every location scene.
  GetWorld().MarkPersistent(&Object());
  // Must come before ReadPromoCodes, which would otherwise report a missing store and leave the
  // list of used codes empty.
  if (!store_) store_ = GetWorld().FindService<engine::PreferenceStore>();
  ReadPromoCodes();
  // Resume and quit produce no snapshot until LoadCloudData sets this.
  isInitialized = false;
}

void PlayerData::OnStart() { LoadWallet(); }

// The returned text is dropped here, so on resume and quit the snapshot gets out through the sink
// alone.
void PlayerData::OnResume() { SaveCloudData(); }

void PlayerData::OnQuit() { SaveCloudData(); }

// ---- start-up ------------------------------------------------------------------------------

void PlayerData::ReadPromoCodes() {
  // Appends to the list without clearing it, so run it once per wallet; a second run would double
  // the ids, and the next SetPromoCode would store them doubled.
  engine::PreferenceStore* store = WritableStore();
  if (!store) return;
  const std::string list = store->GetString(PromoCodesKey, "");
  size_t start = 0;
  // With "A-B-" the pieces are A (0 to 1) and B (2 to 3). Then start is 4, the size, and the piece
  // after the last separator is empty and skipped; start becomes 5 and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find('-', start);
    if (end == std::string::npos) end = list.size();
    if (end > start) _promoCodesIDs.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
}

void PlayerData::LoadWallet() {
  engine::PreferenceStore* store = WritableStore();
  if (!store) return;
  for (size_t i = 0; i < _locationItems.size(); ++i) {
    const std::string key = CoinKey(_locationItems[i]);
    double coins = UtilityHelper::GetDouble(*store, key, 0.0);
    // The finite test is needed beside the sign test because NaN < 0 is false. A NaN balance would
    // also pass the spending test in UpdateCoins, whatever the price.
    if (!std::isfinite(coins) || coins < 0.0) {
      // Only a damaged save holds these; a wallet must never start poisoned.
      engine::Log::Error(fmt::format("PlayerData: saved \"{}\" of {} is not a usable amount; using 0", key,
                                     UtilityHelper::DoubleToString(coins)));
      coins = 0.0;
    }
    _playerCoins[i] = coins;
    _ticketsCount[i] = LoadCount(*store, TicketKey(_locationItems[i]));
  }
  _noAdTicketsCount = LoadCount(*store, PropertiesKeys::PlayerNoAdTicketsCount);
  _playerDiamonds = LoadCount(*store, PropertiesKeys::PlayerDiamondsCount);
  _useSimpleAd = UtilityHelper::GetBool(*store, PropertiesKeys::PlayerForcedAd, true);
}

// ---- the wallet ----------------------------------------------------------------------------

double PlayerData::GetCoins(int index) const {
  // The limit is the array size, not the list length, so a slot beyond a short list can be read;
  // it holds 0 unless coins were added there.
  return index >= 0 && index < kLocationSlots ? _playerCoins[index] : 0.0;
}

int32_t PlayerData::GetTickets(int index) const {
  return index >= 0 && index < kLocationSlots ? _ticketsCount[index] : 0;
}

void PlayerData::UpdateCoins(double count) {
  // NaN has to stop here: comparisons with it are false, so it would slip through the checks below
  // and turn the balance into NaN for good.
  if (!std::isfinite(count)) {
    engine::Log::Error(fmt::format("PlayerData: coin change {} refused", UtilityHelper::DoubleToString(count)));
    return;
  }
  // The index is 0 until a location is selected, so early coins go to the first slot.
  // SetCurrentLevelInfo sets it from list positions, which keeps it inside the array.
  double& coins = _playerCoins[_currentID];
  // Holding 50, a change of -80 is refused since 50 < 80, while -50 passes and leaves exactly 0.
  if (count < 0.0 && coins < -count) return;
  coins += count;
  if (coins < 0.0) coins = 0.0;
  // Two finite amounts can still add up to infinity, which the next LoadWallet would treat as
  // damaged and reset to 0.
  if (coins > std::numeric_limits<double>::max()) coins = std::numeric_limits<double>::max();
  // The key of the slot the coins went to (as the full save writes it), so coins earned before
  // a location was picked can't land under a key that no load ever reads.
  if (engine::PreferenceStore* store = WritableStore()) {
    // With locations 1 and 2 listed and none selected, the slot is 0 and _currentLevelIndex is 0.
    // The key is then that of scene 1, which LoadWallet reads, not one for scene 0. The level
    // index is used when the list has no entry for the slot, as with an empty list.
    const std::string key = static_cast<size_t>(_currentID) < _locationItems.size()
                                ? CoinKey(_locationItems[static_cast<size_t>(_currentID)])
                                : LocationKey(PropertiesKeys::PlayerCoinsCount, _currentLevelIndex);
    UtilityHelper::SetDouble(*store, key, coins);
  }
}

void PlayerData::UpdateTickets(int32_t count) {
  int32_t& tickets = _ticketsCount[_currentID];
  // A refusal returns before the save. Holding 3, a change of -4 fails because 3 >= 4 is false; -3
  // passes and leaves 0.
  if (!CanApply(tickets, count)) return;
  tickets = SaturatingAdd(tickets, count);
  SaveAll();
}

void PlayerData::UpdateNoAdTickets(int32_t count) {
  if (!CanApply(_noAdTicketsCount, count)) return;
  // A covered spend can't go below 0, so the saturation matters for gains alone.
  _noAdTicketsCount = SaturatingAdd(_noAdTicketsCount, count);
  SaveAll();
}

void PlayerData::UpdateDiamonds(int32_t count) {
  // Guarded like the tickets: a spend the player can't cover must not leave a debt.
  if (!CanApply(_playerDiamonds, count)) return;
  _playerDiamonds = SaturatingAdd(_playerDiamonds, count);
  SaveAll();
}

void PlayerData::SetSimpleAd(bool enable) {
  _useSimpleAd = enable;
  SaveAll();
}

void PlayerData::SetCurrentLevelInfo(int32_t levelIndex) {
  // The loop goes on after a match, so if two entries share a scene number the last one is
  // selected.
  for (size_t i = 0; i < _locationItems.size(); ++i) {
    if (_locationItems[i].sceneBuildIndex != levelIndex) continue;
    _currentID = static_cast<int32_t>(i);
    _currentLevelIndex = levelIndex;
  }
}

// The pointer leads into the wallet's own list, so it must not be kept across a SetLocationItems
// call, which replaces that list.
const SceneInfo* PlayerData::GetSceneInfo(std::string_view sceneName) const {
  for (const SceneInfo& location : _locationItems)
    if (location.sceneName == sceneName) return &location;
  return nullptr;
}

void PlayerData::SetPromoCode(std::string_view id) {
  if (id.empty() || id.find('-') != std::string_view::npos) {
    engine::Log::Error(fmt::format("PlayerData: promo code id \"{}\" can't be recorded (empty or holds \"-\")", id));
    return;
  }
  // There is no test for an id already present; the same code recorded twice is listed twice.
  // Callers can look in promoCodeIDs first.
  _promoCodesIDs.emplace_back(id);
  // The stored text is rebuilt from memory, so ReadPromoCodes must have run before; otherwise the
  // codes used in earlier runs would be overwritten by the new one alone.
  std::string list;
  for (const std::string& used : _promoCodesIDs) {
    list += used;
    list += '-';
  }
  if (engine::PreferenceStore* store = WritableStore()) store->SetString(PromoCodesKey, list);
}

// Writes memory over the store without comparing. It must not run before LoadWallet, or the zero
// defaults would replace the saved amounts; the ticket and diamond updates and SetSimpleAd all end
// here.
void PlayerData::SaveAll() {
  engine::PreferenceStore* store = WritableStore();
  if (!store) return;
  for (size_t i = 0; i < _locationItems.size(); ++i) {
    UtilityHelper::SetDouble(*store, CoinKey(_locationItems[i]), _playerCoins[i]);
    store->SetInt(TicketKey(_locationItems[i]), _ticketsCount[i]);
  }
  UtilityHelper::SetBool(*store, PropertiesKeys::PlayerForcedAd, _useSimpleAd);
  store->SetInt(PropertiesKeys::PlayerDiamondsCount, _playerDiamonds);
  store->SetInt(PropertiesKeys::PlayerNoAdTicketsCount, _noAdTicketsCount);
}

// ---- snapshot ------------------------------------------------------------------------------

void PlayerData::LoadCloudData(bool /*saveImmediately*/) { isInitialized = true; }

std::string PlayerData::SaveCloudData() {
  if (!isInitialized) return {};
  std::vector<JsonPrefs> records;
  // Two records per location plus the three shared ones: 9 for a full list of 3.
  records.reserve(_locationItems.size() * 2 + 3);
  for (size_t i = 0; i < _locationItems.size(); ++i) {
    // Round-trip text: a snapshot must give back exactly the coins it was made from.
    records.emplace_back(CoinKey(_locationItems[i]), UtilityHelper::DoubleToString(_playerCoins[i]));
    records.emplace_back(TicketKey(_locationItems[i]), _ticketsCount[i]);
  }
  records.emplace_back(PropertiesKeys::PlayerNoAdTicketsCount, _noAdTicketsCount);
  records.emplace_back(PropertiesKeys::PlayerDiamondsCount, _playerDiamonds);
  // Written as a number because RestoreRecord reads this key back as an integer and compares it
  // with 1.
  records.emplace_back(PropertiesKeys::PlayerForcedAd, _useSimpleAd ? 1 : 0);
  std::string snapshot = JsonHelper::ToJson(records);
  if (snapshotSink_) snapshotSink_(snapshot);
  return snapshot;
}

// Rebuilds each location's key with the helper that saving uses, so reading a snapshot can't drift
// from the way it was written.
int PlayerData::LocationOfCoinKey(std::string_view key) const {
  for (size_t i = 0; i < _locationItems.size(); ++i)
    if (CoinKey(_locationItems[i]) == key) return static_cast<int>(i);
  return -1;
}

int PlayerData::LocationOfTicketKey(std::string_view key) const {
  for (size_t i = 0; i < _locationItems.size(); ++i)
    if (TicketKey(_locationItems[i]) == key) return static_cast<int>(i);
  return -1;
}

// `applied` is set on success and not cleared otherwise, so one variable passed through a run of
// records tells whether any of them changed the wallet.
bool PlayerData::RestoreRecord(const std::string& key, const std::string& value, bool& applied) {
  if (const int i = LocationOfCoinKey(key); i >= 0) {
    double coins = 0.0;
    if (!ParseAmount(value, coins)) return false;
    _playerCoins[i] = coins;
  } else if (const int t = LocationOfTicketKey(key); t >= 0) {
    if (!ParseCount(value, _ticketsCount[t])) return false;
  } else if (key == PropertiesKeys::PlayerNoAdTicketsCount) {
    if (!ParseCount(value, _noAdTicketsCount)) return false;
  } else if (key == PropertiesKeys::PlayerDiamondsCount) {
    if (!ParseCount(value, _playerDiamonds)) return false;
  } else if (key == PropertiesKeys::PlayerForcedAd) {
    int32_t flag = 0;
    if (!JsonHelper::TryGetInt(value, flag)) return false;
    // Any integer other than 1 turns the switch off and still counts as a good record.
    _useSimpleAd = flag == 1;
  } else {
    return true;  // a key this wallet doesn't keep: nothing to restore, nothing wrong
  }
  applied = true;
  return true;
}

void PlayerData::LoadJsonData(std::string_view json, const std::function<void(bool)>& onComplete) {
  size_t badElements = 0;
  // An empty result means the text as a whole was unreadable. Single unusable elements are counted
  // in badElements instead, and the remaining records are still restored.
  const std::optional<std::vector<JsonPrefs>> records = JsonHelper::TryFromJson<JsonPrefs>(json, &badElements);
  if (!records) {
    engine::Log::Error("PlayerData: the snapshot could not be read; the wallet is unchanged");
    if (onComplete) onComplete(false);
    return;
  }
  bool allGood = badElements == 0;
  bool applied = false;
  // Records are applied in order, so a repeated key ends with its last good value. With three
  // records and one bad, the other two are restored and saved, and the result is still false.
  for (const JsonPrefs& record : *records) {
    if (RestoreRecord(record.key, record.value, applied)) continue;
    engine::Log::Error(fmt::format("PlayerData: snapshot record \"{}\" skipped: \"{}\" is not a usable value",
                                   record.key, record.value));
    allGood = false;
  }
  // What came back must survive a restart.
  if (applied) SaveAll();
  // Called after the save, so a callback that reads the wallet or the store sees the restored
  // values.
  if (onComplete) onComplete(allGood);
}

// ---- bytes ---------------------------------------------------------------------------------

std::vector<uint8_t> PlayerData::StringToBytes(std::string_view text) {
  // Copies byte for byte with no UTF-8 check; text that isn't valid UTF-8 will therefore not come
  // back unchanged from BytesToString.
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::string PlayerData::BytesToString(std::span<const uint8_t> bytes) {
  // The text system's decoder: one reading of UTF-8 (and of what is not UTF-8) in the game.
  const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string text;
  // A starting size, not a limit: a single bad byte becomes U+FFFD, which takes three bytes in
  // UTF-8.
  text.reserve(bytes.size());
  // The loop has no step of its own because DecodeUtf8 moves `i` past what it has read.
  for (size_t i = 0; i < view.size();) engine::AppendUtf8(text, engine::DecodeUtf8(view, i));
  return text;
}

}  // namespace game
