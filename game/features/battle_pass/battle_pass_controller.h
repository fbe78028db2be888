// battle_pass_controller.h - the season's reward ladder (window 10): a free and a premium
// track of rewards, and a repeating random reward past their end.
//
// Points ("event.christmas.coins") come from the gifts collected on the island (the hidden
// objects room adds them through AddCoins). Reward k of either track (from 1) is ready once
// the points reach k x _allRewardPointCost. Past the end of the tracks a random reward is
// offered every _randomRewardPointCost further points.
//
//   BattlePassController* pass = BattlePassController::Instance();
//   pass->AddCoins(120); pass->UpdateBattlePassUI();
//   pass->GetRewrad(pass->Item(false, 0));   // the row's collect button: popup, 1.5 s, pay
//
// A claim shows the reward popup (_rewardPopupID) with the item's picture and title, waits
// kClaimTime and pays: diamonds, tickets, no-ad tickets, spins and time travel minutes go to
// the shop's reward panel (RewardDelivery, paid at once), a skin switches the skin holders
// (SkinEvents), music unlocks its theme. The row is inert from the press on, so a second
// press during those 1.5 s claims nothing.
//
// The random reward's kind and amount are rolled once when it is offered and stored, so a
// restart shows (and pays) the same; kind 0 is time travel in minutes, shown as minutes.
//
// Season options (the settings' decoration set and music theme, ids from 1): set 1 is the
// plain island, set d shows skin variant d - 1 once a skin reward of that variant is claimed.
// Theme 1 is always there; theme t once a music reward t is claimed. Themes are the audio
// system's synthesised loops named in _musicThemes.
//
// Saved keys (shared by every location): "event.christmas.coins", each item's key (see
// battle_pass_item.h), "randomreward.battlepass.collect" / ".id" / ".type" / ".count".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"
#include "game/features/battle_pass/battle_pass_item.h"

namespace engine {
class Image;
class Label;
class SceneObject;
class ScrollView;
}  // namespace engine

namespace game {

struct BattlePassRandomReward {
  std::string icon = "gift";
  std::string name;            // localization key
  glm::vec4 textColor{1.0f};
  int32_t minRewardCount = 1;
  int32_t maxRewardCount = 2;  // exclusive, unless equal to the minimum

  void Load(engine::Fields& fields);
};

class BattlePassController final : public engine::Component, public SeasonOptions {
 public:
  static constexpr float kClaimTime = 1.5f;
  static constexpr std::string_view CoinsKey = "event.christmas.coins";
  static constexpr std::string_view RandomCollectKey = "randomreward.battlepass.collect";
  static constexpr std::string_view RandomIdKey = "randomreward.battlepass.id";
  static constexpr std::string_view RandomTypeKey = "randomreward.battlepass.type";
  static constexpr std::string_view RandomCountKey = "randomreward.battlepass.count";
  static constexpr std::string_view MusicThemeKey = "uq.settings.musictheme";
  enum RandomKind : int32_t { TimeTravel = 0, Diamonds = 1, Spins = 2, Tickets = 3 };

  static BattlePassController* Instance();

  // ---- authored ----
  std::vector<BattlePassItem> _simpleBattlePassItems, _premiumBattlePassItems;
  int32_t _allRewardPointCost = 500;
  int32_t _randomRewardPointCost = 300;
  int32_t _rewardPopupID = 0;
  int32_t _descriptionPopupID = 18;
  int32_t _previewPopupID = 21;
  std::vector<BattlePassRandomReward> _randomRewardItems;
  std::vector<std::string> _musicThemes{"calm", "winter", "festive"};  // theme 1 first
  std::string _stepTemplate = "ui/BattlePassStep";

  // ---- points ----
  void AddCoins(int32_t count);
  int32_t coinsCount() const { return _coinsCount; }
  int32_t mainMaxProgress() const { return _mainMaxProgress; }
  void UpdateBattlePassUI();
  // Screen position (canvas units) of the step marker that flying points aim at.
  glm::vec2 GetPointForFlyIcon() const;

  // ---- claims ----
  void GetRewrad(BattlePassItem* item);
  void GetRandomReward();
  bool RandomRewardReady() const;
  bool AnyClaimReady() const;
  BattlePassItem* Item(bool premium, int32_t index);
  int32_t RandomRewardType() const { return _randomRewardType; }
  int32_t RandomRewardCount() const { return _randomRewardCount; }
  int32_t RandomRewardShowCount() const { return _randomRewardShowCount; }
  int32_t RandomRewardTarget() const { return _mainMaxProgress + _randomRewardPointCost * _randomRewardShowCount; }

  // ---- descriptions and previews ----
  void ShowRewardDescription(std::string_view title, std::string_view icon);
  void PreviewSkin(const BattlePassItem& item);
  void ChangePreview(bool show);
  bool InPreview() const { return _inPreview; }

  // ---- season options ----
  void ChangeAvailbleSkins(int32_t id) override;
  void ChangeAvailbleMusic(int32_t id) override;
  int32_t DecorationCount() const override;
  bool IsDecorationUnlocked(int32_t id) const override;
  int32_t MusicThemeCount() const override { return static_cast<int32_t>(_musicThemes.size()); }
  bool IsMusicThemeUnlocked(int32_t id) const override;
  // The theme playing now (0: none).
  int32_t CurrentMusicTheme() const { return _currentMusicTheme; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnLateFrame() override;

 private:
  engine::Routine ClaimRoutine(BattlePassItem* item);
  void PayItem(BattlePassItem& item);
  void BuildSteps();
  void LoadRandomReward();
  void SetRandomReward();
  void RollRandomAmount();
  void UpdateRandomRewardUI();
  void RefreshBadge();
  void PlayTheme(int32_t id);
  int32_t ItemState(const BattlePassItem& item, int32_t index) const;
  int32_t StepCount() const;
  std::vector<std::string> SkinNames() const;
  void SetShown(const engine::Handle<engine::SceneObject>& object, bool shown) const;

  // ---- authored references ----
  engine::Handle<engine::SceneObject> _stepList;       // the scroll view's content: one step per row
  engine::Handle<engine::ScrollView> _scrollRect;
  std::vector<engine::Handle<engine::SceneObject>> _uiPanels;  // faded out during a preview
  engine::Handle<engine::Image> _rewardedIcon, _descriptionIcon, _randomRewardIcon, _randomRewardProgressSlider;
  engine::Handle<engine::Label> _rewardedCountText, _descriptionText, _randomRewardCountText;
  engine::Handle<engine::Label> _currentRandomCoinsCount, _currentCoinsCount;
  engine::Handle<engine::SceneObject> _collectRandomRewardButton, _previewBackButton, _indicator;
  engine::Handle<engine::SceneObject> _rewardPopupButton, _descriptionPopupButton;

  // ---- run time ----
  std::vector<engine::Handle<engine::SceneObject>> _steps;  // the made step rows, step 1 first
  int32_t _coinsCount = 0;
  int32_t _mainMaxProgress = 0;
  bool _isRandomRewardCollect = false;
  int32_t _randomRewardCount = 0, _randomRewardType = 0, _randomRewardShowCount = 0;
  bool _inPreview = false;
  bool _stepsBuilt = false;
  int32_t _currentMusicTheme = 0;
  float _badgeCheck = 0.0f;
};

}  // namespace game
