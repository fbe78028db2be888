// player_data.h - the player's wallet: coins and tickets per location, diamonds, no-ad tickets,
// the timed-ad switch and the used promo codes.
//
// PlayerData is the only owner of these values; every change goes through it (normally
// through the game controller's wallet operations, which also update the HUD). It lives on a
// persistent object made by the start-up scene and survives every location change.
//
//   PlayerData* wallet = PlayerData::Instance();
//   wallet->SetCurrentLevelInfo(2);          // the location with scene number 2
//   wallet->UpdateCoins(-price);             // refused (nothing changes) when too poor
//
// The wallet works without a scene too (tests, tools): make one, give it a store and the
// location list, then run the two start-up steps by hand:
//   PlayerData wallet;
//   wallet.SetStore(store.get());
//   wallet.SetLocationItems({{1, "Stone"}, {2, "Rome"}});
//   wallet.ReadPromoCodes();   // what OnCreate does
//   wallet.LoadWallet();       // what OnStart does
//
// Saved keys (the save format; see properties_keys.h for the suffix rules):
//   "player_coins" + LocationSuffix   double as round-trip text   written on every coin change
//   "tickets_count" + scene number    integer                     written by every full save
//   "player.noadtickets", "player_diamonds"   integers            written by every full save
//   "useSimpleAd"                     1/0 (default 1)             written by every full save
//   "promocodes.usedlist"             "id-id-...-"                written when a code is used
// A full save writes, for each location in list order, its coins and tickets; then
// "useSimpleAd", "player_diamonds", "player.noadtickets". Nothing here flushes: the frame's
// end commits every write of the frame together (and focus loss and quit commit too).
// Loading resets a saved amount that can't be right (coins not finite or below 0, a count
// below 0) to 0, with a log line naming the key.
//
// Guarded operations refuse silently (no log) when spending more than is held: coins,
// tickets, no-ad tickets and diamonds never go below zero. Amounts that can't be trusted
// (a coin change that is not a finite number, a snapshot record that doesn't parse) are
// refused with an error line instead, so the wallet is never poisoned.
//
// Store: the one given with SetStore, else (when the component is created in a scene) the
// World's engine::PreferenceStore service. Without either the wallet still works in memory
// and says once, in the log, that nothing is being saved.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "game/core/scene_info.h"

namespace engine {
class World;
class PreferenceStore;
}

namespace game {

class PlayerData : public engine::Component {
 public:
  // The spending test of every guarded count (tickets, no-ad tickets, diamonds): gains always
  // pass, a spend passes when `held` covers it (in 64 bits, so that -INT32_MIN is no overflow).
  static bool CanApply(int32_t held, int32_t count) {
    return count >= 0 || static_cast<int64_t>(held) >= -static_cast<int64_t>(count);
  }

  // The wallet arrays have exactly this many slots; the location list has at most this many.
  static constexpr int kLocationSlots = 3;
  // Where the used promo codes are kept (only the wallet reads it).
  static constexpr std::string_view PromoCodesKey = "promocodes.usedlist";

  PlayerData() = default;

  // The wallet of the running game: found in the current World on first use and kept (by
  // that world, so two worlds never share a wallet) while it lives. Null when no World holds
  // one. Components ask with their own world.
  static PlayerData* Instance();
  static PlayerData* Instance(engine::World& world);

  // ---- set-up ----
  void SetStore(engine::PreferenceStore* store) { store_ = store; }
  engine::PreferenceStore* Store() const { return store_; }
  // The authored locations, in wallet order. Entries past kLocationSlots are dropped (logged).
  void SetLocationItems(std::vector<SceneInfo> items);
  const std::vector<SceneInfo>& LocationItems() const { return _locationItems; }
  // Authored fields: "useSimpleAd" (bool) and "locationItems" (records with the SceneInfo
  // field names).
  void Load(engine::Fields& fields) override;

  // Start-up step 1 (at creation): the used promo codes from the store.
  void ReadPromoCodes();
  // Start-up step 2 (when first started): every location's coins and tickets, then the
  // no-ad tickets, diamonds and the timed-ad switch.
  void LoadWallet();

  // ---- the wallet ----
  double GetCurrentCoins() const { return _playerCoins[_currentID]; }
  int32_t GetCurrentTickets() const { return _ticketsCount[_currentID]; }
  // Coins and tickets of the location at `index` in the list (0 outside the list).
  double GetCoins(int index) const;
  int32_t GetTickets(int index) const;

  // Adds `count` coins to the current location and writes its coin key at once (no flush).
  // Refused when spending more than is held, and (logged) when count is not finite. A sum
  // past the largest double stays at the largest double.
  void UpdateCoins(double count);
  // Add, then full save; refused when spending more than is held. Sums past the 32-bit range
  // stay at its largest value.
  void UpdateTickets(int32_t count);
  void UpdateNoAdTickets(int32_t count);
  void UpdateDiamonds(int32_t count);
  // Sets the timed-ad switch, then full save.
  void SetSimpleAd(bool enable);
  // Selects the location whose scene number is levelIndex; with no such location nothing
  // changes.
  void SetCurrentLevelInfo(int32_t levelIndex);
  // The first location with that scene name, or null.
  const SceneInfo* GetSceneInfo(std::string_view sceneName) const;
  // Records a used promo code and stores the whole list. Empty ids and ids holding "-" (the
  // list's separator, which would split them on reading) are refused with an error line.
  void SetPromoCode(std::string_view id);
  // Writes everything (see the top of this file); committed with the frame.
  void SaveAll();

  // ---- snapshot ----
  // Marks the wallet ready for snapshots; the argument has no further effect.
  void LoadCloudData(bool saveImmediately);
  // The wallet as {"Items": [{"key","value"}...]}: each location's coins (round-trip text)
  // and tickets, then "player.noadtickets", "player_diamonds", "useSimpleAd" ("1"/"0").
  // Empty when LoadCloudData has not run. Also handed to the snapshot sink, if one is set.
  std::string SaveCloudData();
  // Where SaveCloudData's snapshots go (a cloud save, when there is one).
  void SetSnapshotSink(std::function<void(const std::string&)> sink) { snapshotSink_ = std::move(sink); }
  // Restores from a snapshot and saves what it restored. A record whose value doesn't parse
  // (for amounts also: not finite, or negative) is skipped and logged; records with unknown
  // keys are passed over. onComplete gets true when every record was good, false when any was
  // bad or the text was no snapshot at all (then nothing changes).
  void LoadJsonData(std::string_view json, const std::function<void(bool)>& onComplete);

  // UTF-8 text <-> bytes. Bytes that are not UTF-8 decode as U+FFFD.
  static std::vector<uint8_t> StringToBytes(std::string_view text);
  static std::string BytesToString(std::span<const uint8_t> bytes);

  // ---- read-only views ----
  bool useSimpleAd() const { return _useSimpleAd; }
  int32_t noAdTicketsCount() const { return _noAdTicketsCount; }
  int32_t playerDiamonds() const { return _playerDiamonds; }
  const std::vector<std::string>& promoCodeIDs() const { return _promoCodesIDs; }
  int32_t currentID() const { return _currentID; }
  int32_t currentLevelIndex() const { return _currentLevelIndex; }

  // Set once cloud data has been requested; enables the snapshot on resume and quit.
  bool isInitialized = false;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnResume() override;
  void OnQuit() override;

 private:
  // The store to write to, or null (reported once).
  engine::PreferenceStore* WritableStore();
  // Index into the list of the location with that coin or ticket key, or -1.
  int LocationOfCoinKey(std::string_view key) const;
  int LocationOfTicketKey(std::string_view key) const;
  // Applies one snapshot record; false when its value is bad.
  bool RestoreRecord(const std::string& key, const std::string& value, bool& applied);

  bool _useSimpleAd = true;                 // interstitial ads are shown on a timer
  std::vector<SceneInfo> _locationItems;    // the playable locations, in wallet order
  std::array<double, kLocationSlots> _playerCoins{};   // coins held in each location
  std::array<int32_t, kLocationSlots> _ticketsCount{}; // tickets held in each location
  int32_t _noAdTicketsCount = 0;            // tickets that each replace one ad
  int32_t _playerDiamonds = 0;              // premium currency, shared by all locations
  std::vector<std::string> _promoCodesIDs;  // promo codes already used
  int32_t _currentID = 0;                   // index into _locationItems of the played location
  int32_t _currentLevelIndex = 0;           // scene number of the played location

  engine::PreferenceStore* store_ = nullptr;
  bool reportedNoStore_ = false;
  std::function<void(const std::string&)> snapshotSink_;
};

}  // namespace game
