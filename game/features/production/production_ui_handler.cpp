// production_ui_handler.cpp - one production bar: the cycle, the collection, the level skip.
#include "game/features/production/production_ui_handler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/random/random.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_transform.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/find_below.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/short_scale_string.h"
#include "game/features/tutorial/tutorial_controller.h"
#include "game/services/ads/rewarded_video.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/hud/game_ui.h"

namespace game {

namespace {
// A full bar's button breathes: this much bigger at the top of a breath, once a period.
constexpr float kPulseScale = 0.06f;
constexpr double kPulsePeriod = 1.2;
// A long frame pays at most this many automatic cycles (a bar of a tenth of a second on a
// frame of a minute must not turn into a busy loop).
constexpr int kMostCyclesAFrame = 64;
// How far past the screen's edge a bar's point may be before the bar hides, in pixels.
constexpr float kScreenSlack = 60.0f;
// The screen's safe margin (notches, rounded corners), in canvas units.
constexpr float kSafeMargin = 48.0f;
}  // namespace

int32_t ProductionUIHandler::SkipTargetLevel(int32_t lineLevel) {
  const int32_t raised = std::max(lineLevel, 0) + 10;
  const int32_t remainder = raised % 10;
  return remainder <= 5 ? raised - remainder : raised + (10 - remainder);
}

// ---- controls ------------------------------------------------------------------------------

void ProductionUIHandler::OnCreate() { FindControls(); }

void ProductionUIHandler::FindControls() {
  if (_controlsFound) return;
  _controlsFound = true;
  engine::SceneObject& root = Object();
  _productionPerSecondText = ControlBelow<engine::Label>(root, "ProductionText");
  _slider = ControlBelow<engine::Slider>(root, "Slider");
  if (engine::SceneObject* ui = FindBelow(root, "SliderUI")) _sliderUI = ui->GetHandle();
  if (engine::SceneObject* ui = FindBelow(root, "_takeRewardUI")) _takeRewardUI = ui->GetHandle();
  _takeRewardButton = ControlBelow<engine::Button>(root, "_takeRewardUI");
  if (engine::SceneObject* ui = FindBelow(root, "_levelSkipUI")) _levelSkipUI = ui->GetHandle();
  _levelSkipText = ControlBelow<engine::Label>(root, "LevelSkipText");
  _levelSkipSlider = ControlBelow<engine::Image>(root, "LevelSkipSlider");
  if (engine::Button* button = _takeRewardButton.Get())
    button->onClick.Subscribe(Lifetime(), [this] { TakeReward(true); });
  if (engine::Button* button = ControlBelow<engine::Button>(root, "_levelSkipUI").Get())
    button->onClick.Subscribe(Lifetime(), [this] { AdProductionLevelUpdate(); });
  if (engine::SceneObject* skip = _levelSkipUI.Get()) skip->SetActive(false);
  ChangeUI(0);
}

void ProductionUIHandler::OnEnable() {
  // The first cycle begins when the bar first shows; a bar switched off and on again goes on
  // with the cycle it had (StartCycle ignores a second start).
  if (groupHandler && !_waitingForTap) StartCycle();
}

void ProductionUIHandler::ChangeCoinsPerSecond(double count) {
  engine::Label* label = _productionPerSecondText.Get();
  if (!label) return;
  _amountText.assign("+");
  _amountText += ShortScaleString::parseDouble(_numberText, count, 2, 1000, true);
  if (label->Text() != _amountText) label->SetText(_amountText);
}

void ProductionUIHandler::ChangeUI(int32_t id) {
  if (engine::SceneObject* ui = _sliderUI.Get()) ui->SetActive(id == 0);
  if (engine::SceneObject* ui = _takeRewardUI.Get()) {
    ui->SetActive(id == 1);
    ui->SetLocalScale(1.0f);
  }
}

// ---- the cycle -----------------------------------------------------------------------------

float ProductionUIHandler::Progress() const {
  if (_waitingForTap) return 1.0f;
  if (!_isCollecting) return _cycleFrom;
  if (_cycleLength <= 0.0) return 1.0f;
  const double elapsed = GetWorld().GetClock().Time() - _cycleStart;
  const double part = std::clamp(elapsed / _cycleLength, 0.0, 1.0);
  return _cycleFrom + (1.0f - _cycleFrom) * static_cast<float>(part);
}

void ProductionUIHandler::StartCycle() {
  if (_isCollecting) return;
  StartCycleAt(GetWorld().GetClock().Time());
}

void ProductionUIHandler::StartCycleAt(double startTime) {
  const GroupHandler* group = groupHandler.Get();
  if (!group) return;
  _isCollecting = true;
  _waitingForTap = false;
  _cycleStart = startTime;
  _cycleLength = std::max(0.0, static_cast<double>(group->productionSpeed));
  if (engine::Slider* slider = _slider.Get()) _cycleFrom = slider->NormalizedValue();
}

void ProductionUIHandler::OnFrame() {
  const double now = GetWorld().GetClock().Time();
  // The bar of a tutorial group shows once the group has a level: its speed lesson may begin
  // (the big rows themselves sleep while their list is hidden).
  if (const GroupHandler* group = groupHandler.Get(); group && group->_useInTutorial)
    if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnTutorialGroup(*group);
  for (int paid = 0; _isCollecting && paid < kMostCyclesAFrame; ++paid) {
    const double end = _cycleStart + _cycleLength;
    if (now < end) break;
    EndCycle(end);
  }
  if (engine::Slider* slider = _slider.Get()) {
    const float value = Progress();
    if (slider->NormalizedValue() != value)
      slider->SetValueWithoutNotify(slider->MinValue() + value * (slider->MaxValue() - slider->MinValue()));
  }
  if (_waitingForTap)
    if (engine::SceneObject* button = _takeRewardUI.Get()) {
      const double phase = std::fmod(now, kPulsePeriod) / kPulsePeriod;
      const float breath = 0.5f - 0.5f * static_cast<float>(std::cos(phase * 2.0 * 3.14159265358979));
      button->SetLocalScale(1.0f + kPulseScale * breath);
    }
  if (_skipRoutine && _skipLength > 0.0)
    if (engine::Image* fill = _levelSkipSlider.Get())
      fill->SetFillAmount(static_cast<float>(std::clamp((now - _skipStart) / _skipLength, 0.0, 1.0)));
}

void ProductionUIHandler::EndCycle(double endTime) {
  _isCollecting = false;
  _cycleFrom = 1.0f;
  const GroupHandler* group = groupHandler.Get();
  if (group && group->autoAutoCollect) {
    Pay(false);
    EventCounters::Of(GetWorld()).Add("autoCollections");
    _cycleFrom = 0.0f;
    if (engine::Slider* slider = _slider.Get()) slider->SetValueWithoutNotify(slider->MinValue());
    StartCycleAt(endTime);
    ChangeUI(0);
    return;
  }
  ShowReward();
}

void ProductionUIHandler::Pay(bool useCoinEffect) {
  const GroupHandler* group = groupHandler.Get();
  GameController* controller = GameController::Instance();
  if (!group || !controller) return;
  controller->UpdateCoins(group->GetCurrentCurrencyTake(), true);
  if (!useCoinEffect) return;
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(GetWorld())) haptics->TriggerTaptic("Light");
  if (GameUI* hud = GameUI::Instance()) hud->FlyCoin();
}

void ProductionUIHandler::TakeReward(bool useCoinEffect) {
  Pay(useCoinEffect);
  if (useCoinEffect) EventCounters::Of(GetWorld()).Add("collections");
  else EventCounters::Of(GetWorld()).Add("autoCollections");
  _cycleFrom = 0.0f;
  if (engine::Slider* slider = _slider.Get()) slider->SetValueWithoutNotify(slider->MinValue());
  _isCollecting = false;
  _waitingForTap = false;
  StartCycleAt(GetWorld().GetClock().Time());
  ChangeUI(0);
  if (TutorialController* tutorial = TutorialController::Instance())
    tutorial->FinishAdditional(TutorialController::kProductionLesson);
}

void ProductionUIHandler::ShowReward() {
  _isCollecting = false;
  _waitingForTap = true;
  ChangeUI(1);
  // The first full bar of a tutorial group teaches taking: the hand on its button, the
  // camera on the group.
  GroupHandler* group = groupHandler.Get();
  TutorialController* tutorial = TutorialController::Instance();
  if (!group || !group->_useInTutorial || !tutorial ||
      !tutorial->AdditionalStartable(TutorialController::kProductionLesson))
    return;
  tutorial->StartAdditional(TutorialController::kProductionLesson, 0, _takeRewardUI.Get(),
                            [handle = group->HandleAs<GroupHandler>()] {
                              if (GroupHandler* owner = handle.Get()) owner->CameraFoucus();
                            });
  group->CameraFoucus();
}

// ---- placement -----------------------------------------------------------------------------

void ProductionUIHandler::PlaceAt(glm::vec2 screenSize, float x, float y, float z) {
  engine::UiTransform* rect = engine::UiTransform::Find(Object());
  if (!rect) return;
  const bool onScreen = z >= 0.0f && x >= -kScreenSlack && y >= -kScreenSlack && x <= screenSize.x + kScreenSlack &&
                        y <= screenSize.y + kScreenSlack;
  rect->SetHidden(!onScreen);
  if (!onScreen) return;
  // A point near the side of the screen keeps its whole bar inside the safe margin.
  const float width = rect->ScreenRect().width;
  const float canvasWidth = rect->Size().x;
  if (width > 0.0f && canvasWidth > 0.0f) {
    const float margin = kSafeMargin * width / canvasWidth;
    const float half = 0.5f * width;
    if (screenSize.x > width + 2.0f * margin) x = std::clamp(x, half + margin, screenSize.x - half - margin);
  }
  rect->SetScreenPosition({x, y});
}

// ---- the level skip ------------------------------------------------------------------------

bool ProductionUIHandler::IsSkipShown() const {
  const engine::SceneObject* skip = _levelSkipUI.Get();
  return skip && skip->ActiveSelf();
}

bool ProductionUIHandler::CanOfferSkip() const {
  const GroupHandler* group = groupHandler.Get();
  const GroupController* line = group ? group->groupController.Get() : nullptr;
  if (!line || group->autoCollect || group->currentLevel <= 0) return false;
  engine::World& world = GetWorld();
  const GameController* controller = GameController::Instance();
  const AdsOperations* ads = FindFeature<AdsOperations>(world);
  const bool canPay = (controller && controller->CanUseNoAdTickets(1)) ||
                      (ads && ads->Loaded(AdsOperations::AdType::RewardedVideo));
  if (!canPay) return false;
  const int32_t target = SkipTargetLevel(line->currentLevel);
  const bool fits = line->_isLevelInfinity || group->maxLevel >= target - line->currentLevel + group->currentLevel;
  return fits && !group->isLevelLocked(target, -1) && !group->IsGroupFullUpdate();
}

void ProductionUIHandler::StartShowSkipLevel(float duration) {
  StopRoutine(_skipRoutine);
  _skipRoutine = StartRoutine(SkipLevelRoutine(duration));
}

engine::Routine ProductionUIHandler::SkipLevelRoutine(float duration) {
  if (CanOfferSkip()) {
    const GroupController* line = groupHandler.Get()->groupController.Get();
    _newLevel = SkipTargetLevel(line->currentLevel);
    if (engine::SceneObject* skip = _levelSkipUI.Get()) skip->SetActive(true);
    if (engine::Label* text = _levelSkipText.Get())
      text->SetText(LocalizationManager::Of(GetWorld()).Localize(GameTexts::MainLevelUp, _newLevel));
    if (engine::Image* fill = _levelSkipSlider.Get()) fill->SetFillAmount(0.0f);
    _skipStart = GetWorld().GetClock().Time();
    _skipLength = duration;
    co_await engine::Seconds(duration);
  }
  if (engine::SceneObject* skip = _levelSkipUI.Get()) skip->SetActive(false);
  _skipRoutine = {};
  HideSkipLevel();
}

void ProductionUIHandler::HideSkipLevel() {
  StopRoutine(_skipRoutine);
  _skipRoutine = {};
  if (engine::SceneObject* skip = _levelSkipUI.Get()) skip->SetActive(false);
  if (GameController* controller = GameController::Instance())
    controller->StartShowSkipLevel(static_cast<float>(
        engine::Random::Default().Range(GameController::kSkipLevelWaitMin, GameController::kSkipLevelWaitMax)));
}

void ProductionUIHandler::AdProductionLevelUpdate() {
  GameController* controller = GameController::Instance();
  const GroupHandler* group = groupHandler.Get();
  const GroupController* line = group ? group->groupController.Get() : nullptr;
  if (!controller || !line || !IsSkipShown()) return;
  engine::World& world = GetWorld();
  if (HapticsOperations* haptics = FindFeature<HapticsOperations>(world)) haptics->TriggerTaptic("Light");
  // What the offer pays is fixed now: the distance to the target as the player saw it. A line
  // bought up to the target while the offer showed has nothing left to skip.
  const int32_t addedLevel = _newLevel - line->currentLevel;
  if (addedLevel <= 0) {
    engine::Log::Info("Level skip: the line is already at its target");
    HideSkipLevel();
    return;
  }
  _pendingSkipLevels = addedLevel;
  _skipPending = true;
  RewardedVideo video;
  video.placement = "ad_levelup1";
  video.due = [this] { return _skipPending; };  // false: a repeated report of the same video
  video.onReward = [this] { OnAdSuccesed(); };
  video.onClosed = [this] { OnAdCancel(); };
  WatchRewardedVideo(*this, std::move(video));
  HideSkipLevel();
}

void ProductionUIHandler::OnAdSuccesed() {
  _skipPending = false;
  GrantSkip(_pendingSkipLevels);
}

void ProductionUIHandler::GrantSkip(int32_t addedLevel) {
  GroupHandler* group = groupHandler.Get();
  GroupController* line = group ? group->groupController.Get() : nullptr;
  if (!line) return;
  // The line may have moved on to a group with less room while the video played.
  const GroupHandler* current = line->GetCurrentGroupHandler();
  if (current && !line->_isLevelInfinity && !current->CanUpdateTo(addedLevel)) {
    const int32_t room = std::max(0, current->maxLevel - current->currentLevel);
    engine::Log::Info(fmt::format("Level skip: {} levels taken, {} fit the line's current group", addedLevel, room));
    addedLevel = room;
  }
  if (addedLevel <= 0) {
    engine::Log::Info("Level skip: the line is already at its target");
    return;
  }
  line->UpdateLevel(true, true, addedLevel);
  EventCounters::Of(GetWorld()).Add("levelSkips");
}

void ProductionUIHandler::OnAdCancel() {
  // Closed after the reward (the network reports both) or instead of it: either way this
  // video pays nothing more.
  _skipPending = false;
}

}  // namespace game
