// game_ui.cpp - the location's heads-up display.
#include "game/ui/hud/game_ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/platform/device.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/pool/object_pool.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"
#include "game/core/convert_big_number.h"
#include "game/core/event_handler.h"
#include "game/core/fast_upgrade_item.h"
#include "game/core/feature_operations.h"
#include "game/core/find_below.h"
#include "game/core/game_controller.h"
#include "game/core/game_texts.h"
#include "game/core/short_scale_string.h"
#include "game/core/upgrade_big_item_handler.h"
#include "game/core/upgrade_item_handler.h"
#include "game/core/utility_helper.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/second_popup_text.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/ui/widgets/clickable_item_ui_handler.h"
#include "game/world/camera_mode_switch.h"
#include "game/world/ssc_script.h"

namespace game {

namespace {

// Finds the display's controls once by their paths and keeps them as handles, which are tested
// before use so that a scene may lack some. Coin, income and purchase changes arrive through the
// public methods, which write labels at once or start a count or a flight that OnFrame moves on.
// Rows sit in paired lists of raw pointers and object handles; the handle tells whether the
// pointer may still be used, so the two must grow together. A tab change stores the scroll place,
// shows its rows and asks GameController for content. Each coin change is held against the last
// fast-upgrade price.
engine::Handle<engine::SceneObject> ObjectAt(engine::SceneObject& root, std::string_view path) {
  engine::SceneObject* object = FindBelow(root, path);
  return object ? object->GetHandle() : engine::Handle<engine::SceneObject>();
}

template <class T>
engine::Handle<T> ControlAt(engine::SceneObject& root, std::string_view path) {
  return ControlBelow<T>(root, path);
}

// The day and night dial's colours.
constexpr glm::vec4 kDayColor{250.0f / 255.0f, 200.0f / 255.0f, 50.0f / 255.0f, 1.0f};
constexpr glm::vec4 kNightColor{112.0f / 255.0f, 165.0f / 255.0f, 187.0f / 255.0f, 1.0f};
// Only the colour change takes this long; the dial's fill runs for the time its caller passes.
constexpr float kDialColorSeconds = 1.0f;
// Seconds flying icons and tap popups stay out before they go back to the pool.
constexpr double kPopupLifetime = 3.0;
// Layers of the fast-upgrade panel's animator: shown or hidden, the click, offer or none.
constexpr int kFastShowLayer = 0;
constexpr int kFastClickLayer = 1;
constexpr int kFastOfferLayer = 2;
// The save store is looked at this often for the not-saving notice.
constexpr float kSaveCheckSeconds = 0.5f;
// Reusable text builders are made this big at creation (numbers with suffixes fit).
constexpr size_t kTextCapacity = 64;

// ease-out-quart
double OutQuart(double t) {
  // Fast at first, slow at the end: at t = 0.5, u^4 is 0.0625, so 0.9375 of the way is already
  // covered.
  const double u = 1.0 - t;
  return 1.0 - u * u * u * u;
}

}  // namespace

// ---- counting ------------------------------------------------------------------------------

void CountUp::Start(double start, double target, float seconds) {
  // All fields are overwritten, so starting again during a count drops the old one and the new
  // count runs its full time.
  from = start;
  to = target;
  elapsed = 0.0f;
  duration = seconds;
  running = true;
}

double CountUp::Step(float dt) {
  // A finished count keeps answering its target, so a late caller still gets the right amount.
  if (!running) return to;
  elapsed += dt;
  // Written as "not greater than zero" so that a zero, negative or NaN duration ends on the first
  // step, before the division below. The exact target is returned here, so no rounding from the
  // blend stays on the label. Counting from 100 to 200, half the time gives 193.75 and the full
  // time gives 200.
  if (!(duration > 0.0f) || elapsed >= duration) {
    running = false;
    return to;
  }
  const double t = OutQuart(static_cast<double>(elapsed) / static_cast<double>(duration));
  // from + (to - from) * t overflows to infinity when the two are far apart near the top of
  // the range; blending keeps every step finite.
  return from * (1.0 - t) + to * t;
}

// ---- creation ------------------------------------------------------------------------------

GameUI* GameUI::Instance() {
  static engine::SingleInstance<GameUI> instance;
  return instance.Get();
}

void GameUI::Load(engine::Fields& f) {
  // Each field is read with its present value as the fallback, so a scene that leaves one out
  // keeps the default set in the class.
  _needSorting = f.Bool("_needSorting", _needSorting);
  _upgradeItemPrefab = f.String("_upgradeItemPrefab", _upgradeItemPrefab);
  _upgradeBigItemPrefab = f.String("_upgradeBigItemPrefab", _upgradeBigItemPrefab);
  _researchItemPrefab = f.String("_researchItemPrefab", _researchItemPrefab);
  _generationItemPrefab = f.String("_generationItemPrefab", _generationItemPrefab);
  coinPrefab = f.String("coinPrefab", coinPrefab);
  diamondPrefab = f.String("diamondPrefab", diamondPrefab);
  popupText = f.String("popupText", popupText);
  _clickableItemUIPrefab = f.String("_clickableItemUIPrefab", _clickableItemUIPrefab);
  f.Ref("_uiPanelsController", _uiPanelsController);
}

void GameUI::FindControls() {
  // A second pass would append the boost rows and panel groups again and subscribe the camera
  // button twice, making one tap switch the mode and straight back. The flag makes later calls
  // harmless.
  if (_controlsFound) return;
  _controlsFound = true;
  engine::SceneObject& root = Object();
  coinsCount = ControlAt<engine::Label>(root, "coinsCount");
  coinAnimator = ControlAt<engine::Animator>(root, "coinsCount");
  coinsPerSeccound = ControlAt<engine::Label>(root, "coinsPerSeccound");
  coinsPerSeccoundMultiliper = ControlAt<engine::Label>(root, "coinsPerSeccoundMultiliper");
  diamondsCount = ControlAt<engine::Label>(root, "diamondsCount");
  diamondAnimator = ControlAt<engine::Animator>(root, "diamondsCount");
  ticketsCount = ControlAt<engine::Label>(root, "ticketsCount");
  noAdTicketsCount = ControlAt<engine::Label>(root, "noAdTicketsCount");
  _yearSlider = ControlAt<engine::Slider>(root, "_yearSlider");
  _yearCount = ControlAt<engine::Label>(root, "_yearCount");
  _dayTimeSlider = ControlAt<engine::Image>(root, "_dayTimeSlider");
  _freeCameraUI = ObjectAt(root, "_freeCameraUI");
  if (engine::SceneObject* freeCamera = _freeCameraUI.Get())
    if (auto* button = freeCamera->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [this] {
        // The camera switch is looked up at each tap, so it may be created after the display or be
        // absent.
        if (auto* modes = GetWorld().FindFirst<CameraModeSwitch>()) modes->ChangeCameraMode();
      });
  coinPrefabParent = ObjectAt(root, "FlyingIcons");
  // Without a layer of their own the flying icons go under the display's root, so FlyIcon still
  // has a parent to spawn into.
  if (!coinPrefabParent) coinPrefabParent = root.GetHandle();
  clikerIcon = ObjectAt(root, "clikerIcon");
  currentClickerCoins = ControlAt<engine::Label>(root, "currentClickerCoins");
  _notSavingNotice = ObjectAt(root, "NotSavingNotice");
  for (int i = 0; i < kTabCount; ++i) {
    // The tab's index is its object's name: tab 3 is "_upgradesNavigationButtons/3" and its badge
    // "_indicators/3". The button and its animator are looked for at the same path.
    const std::string tab = "_upgradesNavigationButtons/" + std::to_string(i);
    _upgradesNavigationButtons[i] = ControlAt<engine::Button>(root, tab);
    _tabAnimators[i] = ControlAt<engine::Animator>(root, tab);
    _indicators[i] = ObjectAt(root, "_indicators/" + std::to_string(i));
  }
  _currentStateNavigationButton = ControlAt<engine::Image>(root, "_currentStateNavigationButton");
  _scrollRect = ControlAt<engine::ScrollView>(root, "_scrollRect");
  _openItemsList = ObjectAt(root, "_openItemsList");
  _disableItemsList = ObjectAt(root, "_disableItemsList");
  _buyedList = ObjectAt(root, "_buyedList");
  _closeItemsList = ObjectAt(root, "_closeItemsList");
  _secondUpgrades = ObjectAt(root, "SecondUpgrades");
  _secondUpgradeList = ObjectAt(root, "_secondUpgradeList");
  _upgradeBigList = ObjectAt(root, "_upgradeBigList");
  _indicator = ObjectAt(root, "_indicator");
  // The boost tab's rows are authored (the boosters fill them); they show with their tab.
  if (engine::SceneObject* boosts = ObjectAt(root, "upgradesListBoosts").Get())
    for (engine::SceneObject* child : boosts->Children())
      if (auto* row = child->GetComponent<UpgradeItemHandler>()) {
        // Pointer and handle are pushed as a pair, as Row and UpdateIndicators use one index for
        // both lists. These rows are not added to _allRows, so WatchRowsForSound doesn't follow
        // them.
        _rows[5].push_back(row);
        _rowObjects[5].push_back(child->GetHandle());
      }
  for (int i = 0; i < 2; ++i) {
    const std::string tab = "_secondUpgradesNavigationButtons/" + std::to_string(i);
    _secondUpgradesNavigationButtons[i] = ControlAt<engine::Button>(root, tab);
    _secondTabAnimators[i] = ControlAt<engine::Animator>(root, tab);
  }
  _secondCurrentStateNavigationButton = ControlAt<engine::Image>(root, "_secondCurrentStateNavigationButton");
  _fastUpgradeAnimator = ControlAt<engine::Animator>(root, "FastUpgrade");
  _fastUpgradeButton = ControlAt<engine::Button>(root, "_fastUpgradeButton");
  _fastButtonAnimator = ControlAt<engine::Animator>(root, "_fastUpgradeButton");
  _fastUpgradeItem = ControlAt<FastUpgradeItem>(root, "_fastUpgradeButton");
  _iconUpgradable = ControlAt<engine::Image>(root, "FastUpgrade/_iconUpgradable");
  _nameUpgradable = ControlAt<engine::Label>(root, "FastUpgrade/_nameUpgradable");
  _coinsPerSecondUpgradable = ControlAt<engine::Label>(root, "FastUpgrade/_coinsPerSecondUpgradable");
  _priceUpgradable = ControlAt<engine::Label>(root, "FastUpgrade/_priceUpgradable");
  _currentLevel = ControlAt<engine::Label>(root, "FastUpgrade/_currentLevel");
  _levelSlider = ControlAt<engine::Slider>(root, "FastUpgrade/_levelSlider");
  for (std::string_view panel : {"TopBar", "FastUpgrade", "UpgradePanel", "SideButtons"})
    if (auto group = ControlAt<engine::OpacityGroup>(root, panel)) _uiPanels.push_back(group);

  // Text builders get their room now, so counting and refreshing never grow them.
  for (std::string* text : {&_coinsString, &_incomeString, &_yearString, &_countString, &_currentClickerCoinsString,
                            &_nameUpgradableString, &_currentLevelString, &_fastIncomeString, &_fastPriceString,
                            &_number, &_diamondsMultilipeString, &_diamondsMultiliperString})
    text->reserve(kTextCapacity);
}

void GameUI::OnCreate() {
  // Everything below uses the handles this fills, so it has to run first.
  FindControls();
  // 2. The black cover lifts.
  if (UIPanelsController* panels = PanelsController()) panels->DoBlackFade(false, 2.0f);
  // 3.
  if (engine::SceneObject* indicator = _indicator.Get()) indicator->SetActive(false);
  // 4-6. The age names and suffixes follow the language.
  if (const GameController* game = GameController::Instance()) _locationIndex = game->currentLevelIndex;
  // The texts are built once directly, as the subscription below only hears later language
  // changes.
  BuildAgeTexts();
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] {
    BuildAgeTexts();
    _fastNameKey.clear();  // the offer's name is translated again at the next offer
  });
  // 7.
  InvokeRepeating(kBadgeEvery, kBadgeEvery, [this] { UpdateIndicators(); });
  // The badges are refreshed by timers rather than in OnFrame, so the rows are not all asked
  // whether they can be bought on each frame.
  InvokeRepeating(kBadgeEvery, kBadgeEvery, [this] { UpdateSecondIndicators(); });

  // Buttons of the HUD itself.
  for (int i = 0; i < kTabCount; ++i)
    if (engine::Button* tab = _upgradesNavigationButtons[i].Get())
      tab->onClick.Subscribe(Lifetime(), [this, i] {
        // The tab is changed before the tutorial hears of it, so the rows of list i are already
        // showing when the tutorial reacts.
        ChangeCurrentNavigationButton(i);
        if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnUpgradeListShown(i);
      });
  for (int i = 0; i < 2; ++i)
    if (engine::Button* tab = _secondUpgradesNavigationButtons[i].Get())
      tab->onClick.Subscribe(Lifetime(), [this, i] {
        ChangeSecondCurrentNavigationButton(i);
        if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnSecondListTab(i);
      });
  if (engine::SceneObject* tap = clikerIcon.Get())
    if (auto* button = tap->GetComponent<engine::Button>())
      button->onClick.Subscribe(Lifetime(), [] {
        if (GameController* game = GameController::Instance()) game->RewardedClick();
      });
  if (engine::Button* fast = _fastUpgradeButton.Get())
    fast->onPress.Subscribe(Lifetime(), [this] { Sound("click"); });
  std::vector<engine::Button*> buttons;
  // Only buttons that exist under the display now get the click sound; those inside rows
  // instantiated later are not reached from here. The fast-upgrade button is left out of the loop
  // because it already sounds on press, and would otherwise sound a second time on release.
  Object().GetComponentsInChildren(buttons, true);
  for (engine::Button* button : buttons)
    if (button != _fastUpgradeButton.Get())
      button->onClick.Subscribe(Lifetime(), [this] { Sound("click"); });
}

void GameUI::OnStart() {
  // Without a controller the tap label shows a reward of 1 instead of staying blank.
  ClickerInfoUpdate(GameController::Instance() ? GameController::Instance()->TapReward() : 1);
  // The income label in the player's language from the first frame, also while it is 0 (the
  // controller only reports changes).
  if (const GameController* game = GameController::Instance()) UpdateCoinsPerSeccound(game->playerCoinsPerSeccond(), 0.0);
  // The first tab opens once every line has spread its levels (their starts run this frame).
  Invoke(0.0, [this] {
    // The order matters for the second list: the research tab is shown or hidden first, then the
    // list opens on tab 1 when there are no research rows, or on the remembered tab otherwise.
    ChangeCurrentNavigationButton(_currentUpgradeNavButton);
    ShowResearchTabWhenUsed();
    ChangeSecondCurrentNavigationButton(upgradesListResearch.empty() ? 1 : _secondCurrentUpgradeNavButton);
  });
}

// Research rows come only through the treasure list, which nothing in the game opens: until a
// row is added the research tab stays hidden, so no player meets an empty tab, and the second
// list opens on its other tab.
void GameUI::ShowResearchTabWhenUsed() {
  // Called at start and again after each research row is added, so the first row brings the tab
  // back without anyone switching tabs.
  const bool used = !upgradesListResearch.empty();
  if (engine::Button* tab = _secondUpgradesNavigationButtons[0].Get())
    if (tab->Object().ActiveSelf() != used) tab->Object().SetActive(used);
}

void GameUI::OnEnable() {
  // The subscription tokens are kept because Lifetime() ends with the object, not with its
  // disabling. OnDisable uses them to stop listening, and without that each disable and enable
  // would add one more handler for the same event.
  EventHandler& events = EventHandler::Of(GetWorld());
  _panelCloseSubscription = events.onPanelClose.Subscribe(Lifetime(), [this] { CloseUpgradeList(); });
  _internetSubscription = events.onRefreshInternetConection.Subscribe(Lifetime(), [this] {
    const engine::Device* device = GetWorld().FindService<engine::Device>();
    // The event only says that the connection was looked at again; the popup is closed only if the
    // device reports the network as reachable.
    if (device && device->IsNetworkReachable())
      if (UIPanelsController* panels = PanelsController()) panels->ClosePopup(4);
  });
}

void GameUI::OnDisable() {
  // Both tokens come from the latest OnEnable, so the two methods must stay in step: an event
  // added there needs its removal here.
  EventHandler& events = EventHandler::Of(GetWorld());
  events.onPanelClose.Unsubscribe(_panelCloseSubscription);
  events.onRefreshInternetConection.Unsubscribe(_internetSubscription);
}

void GameUI::BuildAgeTexts() {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  // The translated pieces are kept as members because the year, income and level texts are put
  // together often, and a lookup for every refresh would be wasted work.
  _ages = AgeTexts::Localized(texts);
  _secText = texts.Localize(GameTexts::MainSec);
  _lvlText = texts.Localize(GameTexts::MainLvL);
}

UIPanelsController* GameUI::PanelsController() const {
  // The controller linked in the scene is preferred; the shared instance is used when the link is
  // empty or its object lacks the component. The result may still be null, so callers test it.
  if (engine::SceneObject* object = _uiPanelsController.Get())
    if (auto* panels = object->GetComponent<UIPanelsController>()) return panels;
  return UIPanelsController::Instance();
}

void GameUI::Sound(std::string_view effect) {
  // A world without audio, such as one run without sound, simply stays silent.
  if (auto* audio = GetWorld().FindService<engine::AudioSystem>()) audio->PlayEffect(effect);
}

void GameUI::PlayAnimator(engine::Animator* animator, std::string_view state, int layer) {
  // A null animator, one without a controller and one lacking this state on this layer are all
  // skipped, so callers can pass handle results straight in and templates may leave animations
  // out.
  if (animator && animator->Controller() && animator->HasState(state, layer)) animator->Play(state, layer);
}

// ---- the frame -----------------------------------------------------------------------------

void GameUI::OnFrame() {
  // One delta time drives the count, the flights and the save check, so they all keep to the same
  // clock.
  const float dt = GetWorld().GetClock().DeltaTime();
  if (_coinCount.running) WriteCoins(_coinCount.Step(dt));
  StepFlights(dt);

  // The notice shows while the store can't write (a folder that can't be written, a full disk).
  _saveCheck -= dt;
  if (_saveCheck <= 0.0f) {
    // The timer is set anew rather than added to, so a long stall leads to one check and not a
    // burst of overdue ones.
    _saveCheck = kSaveCheckSeconds;
    if (engine::SceneObject* notice = _notSavingNotice.Get()) {
      const bool saving = UtilityHelper::SaveStore(GetWorld()).IsSaving();
      // The notice is wrong exactly when its active flag equals saving: shown while saves work, or
      // hidden while they fail. Only then is it switched, so a steady state costs no activation.
      if (notice->ActiveSelf() == saving) notice->SetActive(!saving);
    }
  }
  WatchRowsForSound();
  WatchRandomRewardTargets();
}

// The free-camera button shows while a treasure is out (and stays while its mode is on, so
// the player can always come back); the markers follow their targets.
void GameUI::WatchRandomRewardTargets() {
  // With no target registered the free-camera button is left as the scene has it.
  if (_randomRewardTargets.empty()) return;
  bool anyActive = false;
  for (size_t i = 0; i < _randomRewardTargets.size(); ++i) {
    const engine::SceneObject* target = _randomRewardTargets[i].Get();
    const bool active = target && target->ActiveInHierarchy();
    anyActive = anyActive || active;
    // Markers and targets share an index. There can be fewer markers than targets, since a target
    // may be added after the markers were made, and such a target still counts toward anyActive.
    if (!_clickableItemsShown || i >= _clickableItems.size()) continue;
    if (engine::SceneObject* marker = _clickableItems[i].Get()) {
      // A target that is gone or inactive hides its marker but keeps its place in the list, so the
      // indices of the others don't shift.
      if (marker->ActiveSelf() != active) marker->SetActive(active);
      if (active)
        if (auto* handler = marker->GetComponent<ClickableItemUIHandler>()) handler->targetPoint = target->Position();
    }
  }
  if (engine::SceneObject* freeCamera = _freeCameraUI.Get()) {
    const bool show = anyActive || _clickableItemsShown;
    if (freeCamera->ActiveSelf() != show) freeCamera->SetActive(show);
  }
}

void GameUI::AddRandomRewardTarget(engine::SceneObject& target) {
  // The same object added twice would get two markers, so a known one is ignored. Handles are
  // compared through the objects they point to.
  for (const auto& known : _randomRewardTargets)
    if (known.Get() == &target) return;
  _randomRewardTargets.push_back(target.GetHandle());
}

// A row purchase that reached the row's next stage chimes once.
void GameUI::WatchRowsForSound() {
  for (size_t i = 0; i < _allRows.size(); ++i) {
    const UpgradeItemHandler* row = _allRows[i].Get();
    // The counter is compared for difference and then stored, so a row that gained two stages
    // since the last frame sounds once. Rows that no longer exist are skipped, which keeps both
    // lists aligned.
    if (!row || row->NewLevelCount() == _newLevelsHeard[i]) continue;
    _newLevelsHeard[i] = row->NewLevelCount();
    Sound("levelup");
  }
}

// ---- counters ------------------------------------------------------------------------------

void GameUI::WriteCoins(double value) {
  // The text is formatted into a member with room reserved at creation, because this runs on every
  // frame of a count.
  _shownCoins = value;
  if (engine::Label* label = coinsCount.Get())
    label->SetText(ShortScaleString::parseDouble(_coinsString, value, 2, 1000, true));
}

void GameUI::UpdateCoins(double current, double added) {
  // A new change starts from the caller's value, wherever the running count was.
  _coinCount.Start(current, current + added, kCountSeconds);
  // Without this the label would keep the previous count's number until the next OnFrame.
  WriteCoins(current);
  if (engine::Animator* animator = coinAnimator.Get())
    if (animator->HasState("AddCoins")) animator->Play("AddCoins");
  // The offer is judged by the final amount at once, while the label is still counting toward it.
  CheckFastUpdate(current, added);
}

void GameUI::SetCount(engine::Label* label, int32_t value) {
  if (!label) return;
  // The longest int32_t, -2147483648, takes 11 characters, so 16 are enough and the to_chars
  // result needs no error check.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  label->SetText(std::string_view(digits, static_cast<size_t>(end - digits)));
}

void GameUI::UpdateDiamonds(int32_t current, int32_t added) {
  // Like tickets, diamonds jump straight to the sum; only coins count up.
  SetCount(diamondsCount.Get(), current + added);
  if (engine::Animator* animator = diamondAnimator.Get())
    if (animator->HasState("AddCoins")) animator->Play("AddCoins");
}

void GameUI::UpdateTickets(int32_t current, int32_t added) { SetCount(ticketsCount.Get(), current + added); }

void GameUI::UpdateNoAdTickets(int32_t current, int32_t added) { SetCount(noAdTicketsCount.Get(), current + added); }

void GameUI::UpdateCoinsPerSeccound(double current, double added) {
  engine::Label* label = coinsPerSeccound.Get();
  if (!label) return;
  // The number is formatted in _number and copied before the separator and the unit are added, so
  // the scratch buffer can serve other labels too.
  _incomeString.assign(ShortScaleString::parseDouble(_number, current + added, 2, 1000, true));
  _incomeString += '/';
  _incomeString += _secText;
  label->SetText(_incomeString);
}

void GameUI::UpdateCoinsPerSeccoundMuliliper(std::string_view current, bool enable) {
  if (engine::Label* label = coinsPerSeccoundMultiliper.Get()) {
    // The text is set even when the badge is being hidden, so the right multiplier is there the
    // next time it is shown.
    label->SetText(current);
    // The badge's object may carry a background; the label's own object is shown with it.
    label->Object().SetActive(enable);
  }
}

void GameUI::UpdateYear(float value, float maxValue) {
  if (engine::Slider* slider = _yearSlider.Get()) {
    // The range comes before the value, as the value belongs to the new maximum. A negative
    // maximum is raised to 0 so the range never runs backwards; the label below still gets the
    // maximum as passed.
    slider->SetRange(0.0f, std::max(maxValue, 0.0f));
    // Set without notifying, so the slider's listeners don't take the passing of time for a change
    // made by the player.
    slider->SetValueWithoutNotify(value);
  }
  if (engine::Label* label = _yearCount.Get())
    label->SetText(YearText(_yearString, value, maxValue, _locationIndex, _ages));
}

void GameUI::DoDayTimeSlider(float delay, bool isDay) {
  engine::Image* dial = _dayTimeSlider.Get();
  if (!dial) return;
  // The dial's fill follows the day's clock for the whole 200 s: the world's own motion, which
  // must not hold the window at its full frame rate.
  engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
  // Colour and fill are tweened through these accessors with the dial itself as the target, so one
  // KillTarget(dial) stops both.
  const auto getColor = [dial] { return dial->Color(); };
  const auto setColor = [dial](const glm::vec4& c) { dial->SetColor(c); };
  const auto getFill = [dial] { return dial->FillAmount(); };
  const auto setFill = [dial](float f) { dial->SetFillAmount(f); };
  if (isDay) {
    // Day opens the cycle: the fill goes back to 0 and whatever still runs from the night is
    // stopped, or it would keep pulling the fill toward 1.
    dial->SetFillAmount(0.0f);
    tweens.KillTarget(dial);
    tweens.Color(dial, getColor, setColor, kDayColor, kDialColorSeconds);
    // Day fills the first half and night the second, from 0.5 to 1. Here delay is the tween's
    // length, in the same place as the colour's seconds, and not a wait before it: a value of 100
    // fills half the dial in 100 seconds.
    tweens.Float(dial, getFill, setFill, 0.5f, delay).SetAmbient();
  } else {
    // Night resets nothing; colour and fill carry on from what the day left.
    tweens.Color(dial, getColor, setColor, kNightColor, kDialColorSeconds);
    tweens.Float(dial, getFill, setFill, 1.0f, delay).SetAmbient();
  }
}

// ---- taps and flying rewards ---------------------------------------------------------------

void GameUI::ClickerInfoUpdate(int32_t score) {
  engine::Label* label = currentClickerCoins.Get();
  if (!label) return;
  // The sign and the number are joined in a member string, as this runs on every rewarded tap.
  _currentClickerCoinsString.assign("+");
  _currentClickerCoinsString += ConvertBigNumberToString(_number, score);
  label->SetText(_currentClickerCoinsString);
}

void GameUI::PopupAdd(int32_t score) {
  // The sound and the label come before the checks, so a tap is still answered when there is no
  // pool or no anchor for the popup.
  Sound("coin");
  ClickerInfoUpdate(score);
  engine::SceneObject* anchor = clikerIcon.Get();
  auto* pool = GetWorld().FindService<engine::ObjectPool>();
  if (!anchor || !pool || !GetWorld().FindService<engine::TemplateLibrary>()) return;
  engine::SceneObject* popup = pool->Spawn(popupText, anchor, anchor->Position());
  if (!popup) return;
  // A popup taken from the pool can carry the scale its last use ended with, so it is set back
  // before its motion starts.
  popup->SetLocalScale(1.0f);
  if (auto* text = popup->GetComponent<SecondPopupText>()) text->StartMotion(score);
  // The return to the pool is scheduled here, 3 seconds ahead, so nothing else has to remember the
  // popup.
  pool->Despawn(popup, kPopupLifetime);
}

void GameUI::FlyIcon(const std::string& templateName, engine::SceneObject* target, const char* sound) {
  engine::World& world = GetWorld();
  auto* pool = world.FindService<engine::ObjectPool>();
  engine::SceneObject* parent = coinPrefabParent.Get();
  engine::UiTransform* goal = target ? engine::UiTransform::Find(*target) : nullptr;
  // All the needs are checked before anything is spawned, so giving up here leaves no icon behind.
  // A null goal also covers a null target, which is why target is used freely further down.
  if (!pool || !parent || !goal || !world.FindService<engine::TemplateLibrary>()) return;
  engine::UiSystem& ui = engine::UiSystem::Get(world);
  // The positions read below depend on the layout, so it is brought up to date first.
  ui.UpdateLayout();
  // From the tap button when the pointer's place isn't known (a script, the bot).
  glm::vec2 start = ui.ScreenSize() * 0.5f;
  // The tap button's place is used whenever it has a transform; the middle of the screen is only
  // the fallback.
  if (engine::SceneObject* tap = clikerIcon.Get())
    if (engine::UiTransform* from = engine::UiTransform::Find(*tap)) start = from->ScreenPosition();
  engine::SceneObject* icon = pool->Spawn(templateName, parent);
  if (!icon) return;
  engine::UiTransform& rect = engine::UiTransform::Of(*icon);
  rect.SetScreenPosition(start);
  const glm::vec2 end = goal->ScreenPosition();
  // The arc bows up and to the side, like a coin tossed toward its counter.
  const glm::vec2 control = (start + end) * 0.5f + glm::vec2(-0.25f * (end.y - start.y), -0.15f * ui.ScreenSize().y);
  // The flights are a fixed set of slots, so no memory is taken per icon. The first free slot
  // wins; when all are busy, times of 0.2, 0.7 and 0.5 pick the second, whose early landing is
  // noticed least.
  Flight* slot = &_flights[0];
  for (Flight& flight : _flights) {
    if (!flight.flying) {
      slot = &flight;
      break;
    }
    if (flight.time > slot->time) slot = &flight;  // all busy: the one furthest along
  }
  // Stepping by the full flight time takes it past the end, so the old icon goes back to the pool
  // and its counter still bounces and sounds before the slot is overwritten.
  if (slot->flying) StepFlight(*slot, kFlySeconds);  // lands now to make room
  slot->icon = icon->GetHandle();
  // The counter's animator is kept as a handle because the counter may be gone by the time the
  // icon lands; a counter without one just doesn't bounce.
  engine::Animator* bounce = target->GetComponent<engine::Animator>();
  slot->bounce = bounce ? bounce->HandleAs<engine::Animator>() : engine::Handle<engine::Animator>();
  slot->start = start;
  slot->control = control;
  slot->end = end;
  slot->time = 0.0f;
  slot->sound = sound;
  slot->flying = true;
}

void GameUI::StepFlights(float dt) {
  for (Flight& flight : _flights)
    if (flight.flying) StepFlight(flight, dt);
}

void GameUI::StepFlight(Flight& flight, float dt) {
  // The icon can be destroyed while flying. The flight's time still runs on, so the slot is freed
  // and the landing is still heard.
  engine::SceneObject* icon = flight.icon.Get();
  flight.time += dt;
  // The ratio is capped at 1 so that a long frame can't carry the icon past its counter. The
  // easing starts and ends gently: a quarter of the time covers 0.125 of the curve, half the time
  // covers half.
  const float t = static_cast<float>(engine::Ease(engine::Easing::InOutQuad, std::min(flight.time / kFlySeconds, 1.0f)));
  if (icon) {
    const float u = 1.0f - t;
    // A quadratic curve whose weights always add up to 1: at t = 0.5 the start and end count 0.25
    // each and the control point 0.5. The icon bends toward the control point without touching it.
    engine::UiTransform::Of(*icon).SetScreenPosition(u * u * flight.start + 2.0f * u * t * flight.control + t * t * flight.end);
  }
  if (flight.time < kFlySeconds) return;
  // The slot is marked free before the landing effects run, so StepFlights won't land it a second
  // time.
  flight.flying = false;
  if (icon)
    if (auto* pool = GetWorld().FindService<engine::ObjectPool>()) pool->Despawn(icon);
  PlayAnimator(flight.bounce.Get(), "AddCoins");
  Sound(flight.sound);
}

// The handle is tested before its object is taken, so without a counter FlyIcon gets null and
// returns before spawning.
void GameUI::FlyCoin() { FlyIcon(coinPrefab, coinsCount ? &coinsCount.Get()->Object() : nullptr, "coin"); }

void GameUI::FlyDiamond() {
  FlyIcon(diamondPrefab, diamondsCount ? &diamondsCount.Get()->Object() : nullptr, "reward");
}

void GameUI::ChangeMultilipeInfo(int32_t count, int32_t multilipe) {
  engine::World& world = GetWorld();
  // One buffer serves both numbers, since each is copied into its own string before the next is
  // written. A count of 5 and a multiplier of 2 read "+5" and "x2".
  char digits[16];
  // These labels are looked up by name in the world at each call, not kept by FindControls, so the
  // window holding them may come and go.
  if (engine::SceneObject* object = world.FindObject("_diamondsMultilipe"))
    if (auto* label = object->GetComponent<engine::Label>()) {
      _diamondsMultilipeString.assign("+");
      _diamondsMultilipeString.append(digits, std::to_chars(digits, digits + sizeof digits, count).ptr);
      label->SetText(_diamondsMultilipeString);
    }
  if (engine::SceneObject* object = world.FindObject("_diamondsMultiliper"))
    if (auto* label = object->GetComponent<engine::Label>()) {
      _diamondsMultiliperString.assign("x");
      _diamondsMultiliperString.append(digits, std::to_chars(digits, digits + sizeof digits, multilipe).ptr);
      label->SetText(_diamondsMultiliperString);
    }
}

void GameUI::UpdateOfflineReward(std::string_view time, double rewardCount) {
  // The offline window is the clock feature's; its labels are found by name when it is there.
  engine::World& world = GetWorld();
  // A missing object or label is passed over. The three amounts, for a reward of 300, are 300, 600
  // and 1500; each is handed to its label before the shared text is overwritten by the next.
  const auto set = [&world](std::string_view name, std::string_view text) {
    if (engine::SceneObject* object = world.FindObject(name, true))
      if (auto* label = object->GetComponent<engine::Label>()) label->SetText(text);
  };
  set("_offlineTimeText", time);
  std::string text;
  set("_currentAtomsText", ShortScaleString::parseDouble(text, rewardCount, 2, 1000, true));
  set("_multilipeAtomsText", ShortScaleString::parseDouble(text, 2.0 * rewardCount, 2, 1000, true));
  set("_multilipeSecondAtomsTimeText", ShortScaleString::parseDouble(text, 5.0 * rewardCount, 2, 1000, true));
}

// ---- rows ----------------------------------------------------------------------------------

engine::SceneObject* GameUI::RowParent(int32_t stateId) const {
  // States 3 and 4 share one list. An unknown state gives null, which ChangeItemState takes as
  // "leave the row where it is".
  switch (stateId) {
    case 0: return _closeItemsList.Get();
    case 1: return _disableItemsList.Get();
    case 2: return _openItemsList.Get();
    case 3:
    case 4: return _buyedList.Get();
    default: return nullptr;
  }
}

void GameUI::ChangeItemState(engine::SceneObject& item, int32_t stateId) {
  // With sorting off, rows stay under the parent they were created in, whatever their state.
  if (!_needSorting) return;
  engine::SceneObject* parent = RowParent(stateId);
  // A row already under the right list is not attached again, so it keeps its place among its
  // neighbours.
  if (parent && item.Parent() != parent) item.SetParent(parent, false);
}

void GameUI::AddUpgradeItem(const UpgradeItemValues& values) {
  const int32_t tab = static_cast<int32_t>(values.levelItemType);
  // Only tabs 0 to 4 get rows this way; the sixth tab's rows come from the scene.
  if (tab < 0 || tab > 4) return;
  engine::SceneObject* parent = _buyedList.Get();
  if (!parent) parent = &Object();
  engine::SceneObject* object = engine::Instantiate(GetWorld(), _upgradeItemPrefab, parent);
  if (!object) return;
  // The name is built from tab and id, so id 7 on tab 2 is "Row2_7" and can be found by path.
  object->SetName("Row" + std::to_string(tab) + "_" + std::to_string(values.id));
  auto* row = object->GetComponent<UpgradeItemHandler>();
  // A template without the handler gets one added, so the row is never null from here on.
  if (!row) row = object->AddComponent<UpgradeItemHandler>();
  // The id, the group and the island part are set before the row is filled, so they are already in
  // place when SetCurrentInfoUpdate runs.
  row->id = values.id;
  row->groupController = values.groupController;
  if (values.levelItemType == LevelItemType::Island) row->levelPartHandler = values.levelPartHandler;
  row->SetCurrentInfoUpdate(values.info, values.stateId, values.currentlevel, values.nextVisualLevel,
                            values.coinsPerSecond, values.price, values.description, 0.0f);
  _rows[static_cast<size_t>(tab)].push_back(row);
  _rowObjects[static_cast<size_t>(tab)].push_back(object->GetHandle());
  _allRows.push_back(row->HandleAs<UpgradeItemHandler>());
  // Grows together with _allRows, as WatchRowsForSound uses one index for both. Starting at 0
  // means that a row whose count is already higher chimes on the next check.
  _newLevelsHeard.push_back(0);
  ChangeItemState(*object, values.stateId);
  // A row made for a tab that isn't open stays hidden until its tab is.
  object->SetActive(tab == _currentUpgradeNavButton);
}

void GameUI::AddUpgradeItem(int32_t typeId, int32_t id, const GroupInfo& info, int32_t stateId,
                            int32_t currentlevel, int32_t maxLevel, int32_t price, std::string_view description) {
  // Here typeId picks the template, 0 for research and 1 for generation, and has nothing to do
  // with the main tabs' numbers.
  if (typeId != 0 && typeId != 1) return;
  engine::SceneObject* parent = _secondUpgradeList.Get();
  if (!parent) parent = &Object();
  const std::string& prefab = typeId == 0 ? _researchItemPrefab : _generationItemPrefab;
  engine::SceneObject* object = engine::Instantiate(GetWorld(), prefab, parent);
  if (!object) return;
  auto* row = object->GetComponent<UpgradeItemHandler>();
  if (!row) row = object->AddComponent<UpgradeItemHandler>();
  row->id = id;
  row->SetCurrentInfoUpdate(info, stateId, currentlevel, maxLevel, static_cast<double>(price), description);
  if (typeId == 0) {
    // The pointer and handle lists must grow as a pair before the tab is refreshed, because
    // ShowResearchTabWhenUsed decides by whether the list is empty.
    upgradesListResearch.push_back(row);
    _researchObjects.push_back(object->GetHandle());
    ShowResearchTabWhenUsed();
  }
  ChangeItemState(*object, stateId);
}

UpgradeItemHandler* GameUI::Row(int32_t tab, int32_t id) const {
  if (tab < 0 || tab >= kTabCount) return nullptr;
  const auto& rows = _rows[static_cast<size_t>(tab)];
  const auto& objects = _rowObjects[static_cast<size_t>(tab)];
  // The handle is tested before the pointer is followed, as a destroyed row leaves its pointer
  // dangling in the list. With two rows of the same id the first one added is returned.
  for (size_t i = 0; i < rows.size(); ++i)
    if (objects[i] && rows[i]->id == id) return rows[i];
  return nullptr;
}

void GameUI::UpgradeUpgradedbleItem(const UpgradeItemValues& values) {
  const int32_t tab = static_cast<int32_t>(values.levelItemType);
  if (tab < 0 || tab > 4) return;
  UpgradeItemHandler* row = Row(tab, values.id);
  // A purchase can concern a tab whose rows were never made; there is then nothing to refresh.
  if (!row) return;
  row->UpdateCurrentInfoUpdate(values.stateId, values.currentlevel, values.nextVisualLevel, values.coinsPerSecond,
                               values.price, values.description, values.coinsProductionTime);
  // The row is moved after its values are written, since a purchase may have changed the state
  // that decides its list.
  ChangeItemState(row->Object(), values.stateId);
}

UpgradeBigItemHandler* GameUI::InstantateNewUpgradeBigItem() {
  engine::SceneObject* parent = _upgradeBigList.Get();
  // Unlike the other rows, a big row has no fallback parent: without its list the caller gets null
  // and must test for it. The caller also fills in the returned row.
  if (!parent) return nullptr;
  engine::SceneObject* object = engine::Instantiate(GetWorld(), _upgradeBigItemPrefab, parent);
  if (!object) return nullptr;
  object->SetName("BigRow" + std::to_string(_bigRows.size()));
  auto* row = object->GetComponent<UpgradeBigItemHandler>();
  if (!row) row = object->AddComponent<UpgradeBigItemHandler>();
  _bigRows.push_back(row);
  _bigRowObjects.push_back(object->GetHandle());
  // Big rows belong to tab 1 of the second list, so one made while the research tab is open waits
  // hidden until ChangeCurrentSecondUpdatesList shows it.
  object->SetActive(_secondCurrentUpgradeNavButton == 1);
  return row;
}

// ---- tabs ----------------------------------------------------------------------------------

void GameUI::ChangeCurrentNavigationButton(int32_t id) {
  // The id indexes several fixed arrays below, so a bad one is logged and nothing changes.
  if (id < 0 || id >= kTabCount) {
    engine::Log::Error("GameUI: tab " + std::to_string(id) + " is outside the 6 tabs");
    return;
  }
  engine::ScrollView* scroll = _scrollRect.Get();
  if (id != _currentUpgradeNavButton) {
    // The scroll place is stored before the rows are swapped, while it still belongs to the old
    // tab. Opening the tab that is already open stores nothing and glides back to its last stored
    // place.
    if (scroll) _scrollbarDirections[static_cast<size_t>(_currentUpgradeNavButton)] = scroll->NormalizedPosition();
    PlayAnimator(_tabAnimators[static_cast<size_t>(_currentUpgradeNavButton)].Get(), "Unpress");
  }
  PlayAnimator(_tabAnimators[static_cast<size_t>(id)].Get(), "Press");
  if (engine::Image* selected = _currentStateNavigationButton.Get())
    if (engine::Button* tab = _upgradesNavigationButtons[static_cast<size_t>(id)].Get())
      if (auto* image = tab->Object().GetComponent<engine::Image>()) selected->SetColor(image->Color());
  // Both indices are set before the list changes, because ShowTabRows and UpdateIndicators run
  // inside that call and the open tab must already be the new one.
  _currentUpgradeNavButton = _currentUpdatebleNavigationList = id;
  ChangeCurrentUpdatesList(id);
  if (scroll) {
    engine::TweenManager& tweens = engine::TweenManager::Of(GetWorld());
    // Quick tab changes would otherwise leave two glides pulling the same view to different
    // places.
    tweens.KillTarget(scroll);
    tweens.Float(
        scroll, [scroll] { return scroll->NormalizedPosition(); },
        [scroll](float p) { scroll->SetNormalizedPosition(p); }, _scrollbarDirections[static_cast<size_t>(id)],
        kTabScrollSeconds);
  }
}

void GameUI::ShowTabRows(int32_t id) {
  // One pass over all tabs both hides the old rows and shows the new ones. Only rows in the wrong
  // state are switched, so calling this again for the same tab changes nothing.
  for (int32_t t = 0; t < kTabCount; ++t)
    for (const auto& handle : _rowObjects[static_cast<size_t>(t)])
      if (engine::SceneObject* row = handle.Get())
        if (row->ActiveSelf() != (t == id)) row->SetActive(t == id);
  // The second list (research and the big rows of hand-collected groups) lives on the last tab.
  if (engine::SceneObject* second = _secondUpgrades.Get())
    if (second->ActiveSelf() != (id == 5)) second->SetActive(id == 5);
}

void GameUI::ChangeCurrentUpdatesList() { ChangeCurrentUpdatesList(_currentUpdatebleNavigationList); }

void GameUI::ChangeCurrentUpdatesList(int32_t id) {
  // The rows are switched first, so the open list is right even in a world without a controller.
  ShowTabRows(id);
  if (GameController* game = GameController::Instance()) {
    if (id >= 0 && id <= 4) {
      // A tab that already has rows is refreshed; an empty one asks the controller to generate its
      // list. Tab 5 asks for nothing, as its rows are authored.
      if (!_rows[static_cast<size_t>(id)].empty()) game->UpdateUpdatesList(id);
      else game->GenerateUpdateList(id);
    } else if (id != 5) {
      game->UpdateUpdatesList(id);
    }
  }
  // Run at once so that the opened tab loses its badge now and not at the next timer tick.
  UpdateIndicators();
}

void GameUI::CloseUpgradeList() {
  // The place is kept only when the first tab has rows; before that, the value stored earlier
  // stands. The tutorial is told either way.
  if (engine::ScrollView* scroll = _scrollRect.Get())
    if (!_rows[0].empty()) _scrollbarDirections[static_cast<size_t>(_currentUpgradeNavButton)] = scroll->NormalizedPosition();
  if (TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld())) tutorial->OnUpgradeListClosed();
}

void GameUI::CloseAllPanels() {
  if (UIPanelsController* panels = PanelsController()) panels->CloseAllWindows();
}

void GameUI::ChangeSecondCurrentNavigationButton(int32_t id) {
  // Unlike the main tabs, an id outside 0 and 1 is dropped without a log line.
  if (id < 0 || id > 1) return;
  if (id != _secondCurrentUpgradeNavButton)
    PlayAnimator(_secondTabAnimators[static_cast<size_t>(_secondCurrentUpgradeNavButton)].Get(), "Unpress");
  PlayAnimator(_secondTabAnimators[static_cast<size_t>(id)].Get(), "Press");
  if (engine::Image* selected = _secondCurrentStateNavigationButton.Get())
    if (engine::Button* tab = _secondUpgradesNavigationButtons[static_cast<size_t>(id)].Get())
      if (auto* image = tab->Object().GetComponent<engine::Image>()) selected->SetColor(image->Color());
  // Set before the rows are switched, and also read by InstantateNewUpgradeBigItem to decide
  // whether a new big row shows.
  _secondCurrentUpgradeNavButton = _secondCurrentUpdatebleNavigationList = id;
  ChangeCurrentSecondUpdatesList(id);
}

void GameUI::ChangeCurrentSecondUpdatesList(int32_t id) {
  // Both groups are set on each call, so exactly one is active afterwards: research for 0, big
  // rows for 1.
  for (const auto& handle : _researchObjects)
    if (engine::SceneObject* row = handle.Get()) row->SetActive(id == 0);
  for (const auto& handle : _bigRowObjects)
    if (engine::SceneObject* row = handle.Get()) row->SetActive(id == 1);
}

void GameUI::UpdateIndicators() {
  for (int32_t t = 0; t < kTabCount; ++t) {
    engine::SceneObject* badge = _indicators[static_cast<size_t>(t)].Get();
    if (!badge) continue;
    bool show = false;
    // The open tab never carries a badge, since its rows are already in view. show stays false for
    // it, which also takes down a badge left from before.
    if (t != _currentUpgradeNavButton) {
      // Every row is asked: the badge is a sum, not a search.
      for (size_t i = 0; i < _rows[static_cast<size_t>(t)].size(); ++i)
        if (_rowObjects[static_cast<size_t>(t)][i] && _rows[static_cast<size_t>(t)][i]->CanBuy()) show = true;
    }
    if (badge->ActiveSelf() != show) badge->SetActive(show);
  }
}

void GameUI::UpdateSecondIndicators() {
  engine::SceneObject* badge = _indicator.Get();
  if (!badge) return;
  // One badge covers both halves of the second list, and unlike the main tabs it also counts rows
  // of the half that is open.
  bool show = false;
  for (size_t i = 0; i < upgradesListResearch.size(); ++i)
    if (_researchObjects[i] && upgradesListResearch[i]->CanBuy()) show = true;
  for (size_t i = 0; i < _bigRows.size(); ++i)
    if (_bigRowObjects[i] && _bigRows[i]->CanBuy()) show = true;
  if (badge->ActiveSelf() != show) badge->SetActive(show);
}

// ---- fast upgrade --------------------------------------------------------------------------

void GameUI::ChangeCurrentFastUpdate(const FastUpdateOffer& offer) {
  // The item on the button learns the offer's type here, so this has to stay in step with the
  // price, name and level shown beside it.
  if (FastUpgradeItem* item = _fastUpgradeItem.Get()) item->typeId = static_cast<int32_t>(offer.info.levelItemType);
  // This is the price CheckFastUpdate holds against the coins. Storing it doesn't show or hide the
  // panel; that waits for the next coin change.
  _currentFastUpgradeItemPrice = offer.price;
  if (engine::Image* icon = _iconUpgradable.Get()) {
    icon->SetSprite(offer.info.icon);
    // NullFastUpdate switches the image off, so a real offer has to switch it on again.
    if (!icon->Enabled()) icon->SetEnabled(true);
  }
  // The offer is checked after every purchase (every frame while the button is held): the name
  // and level texts are made again only when they change.
  if (offer.info.name != _fastNameKey) {
    _fastNameKey = offer.info.name;
    if (engine::Label* name = _nameUpgradable.Get())
      name->SetText(LocalizationManager::Of(GetWorld()).Localize(_fastNameKey));
  }
  if (engine::Label* income = _coinsPerSecondUpgradable.Get()) {
    _fastIncomeString.assign(ShortScaleString::parseDouble(_number, offer.coinsPerSecond, 2, 1000, true));
    _fastIncomeString += '/';
    _fastIncomeString += _secText;
    income->SetText(_fastIncomeString);
  }
  if (engine::Label* price = _priceUpgradable.Get())
    price->SetText(ShortScaleString::parseDouble(_fastPriceString, offer.price, 2, 1000, true));
  if (engine::Slider* slider = _levelSlider.Get()) {
    // The bar runs from 0 to the next visual level, not from the last one reached: level 7 with
    // the next at 10 fills 0.7 of it.
    slider->SetRange(0.0f, static_cast<float>(offer.nextVisualLevel));
    slider->SetValueWithoutNotify(static_cast<float>(offer.currentlevel));
  }
  if (engine::Label* level = _currentLevel.Get(); level && offer.currentlevel != _fastLevelShown) {
    _fastLevelShown = offer.currentlevel;
    char digits[16];
    _currentLevelString.assign(_lvlText);
    _currentLevelString += ' ';
    _currentLevelString.append(digits, std::to_chars(digits, digits + sizeof digits, offer.currentlevel).ptr);
    level->SetText(_currentLevelString);
  }
  engine::Animator* panel = _fastUpgradeAnimator.Get();
  // An offer at level 0 uses "Disable", the same state as having no offer; "Open" needs at least
  // one level.
  const char* state = offer.currentlevel != 0 ? "Open" : "Disable";
  // The state is played only when it isn't the current one, because this runs on every frame while
  // the button is held and would otherwise start the animation over each time.
  if (panel && panel->Controller() && !panel->IsInState(state, kFastOfferLayer)) PlayAnimator(panel, state, kFastOfferLayer);
}

void GameUI::NullFastUpdate() {
  if (FastUpgradeItem* item = _fastUpgradeItem.Get()) item->typeId = 0;
  // A price of 0 counts as affordable for any amount of coins from 0 up, so CheckFastUpdate brings
  // the panel out while its offer layer says "Disable".
  _currentFastUpgradeItemPrice = 0.0;
  // An image without a sprite is a plain white card: with nothing offered there is no icon.
  if (engine::Image* icon = _iconUpgradable.Get()) {
    icon->SetSprite("");
    if (icon->Enabled()) icon->SetEnabled(false);
  }
  // Stored as the current key so that the next real offer, having another name, is seen as a
  // change and gets translated.
  _fastNameKey = "Nothing :)";
  if (engine::Label* name = _nameUpgradable.Get())
    name->SetText(LocalizationManager::Of(GetWorld()).Localize(_fastNameKey));
  if (engine::Label* income = _coinsPerSecondUpgradable.Get()) {
    _fastIncomeString.assign("0/");
    _fastIncomeString += _secText;
    income->SetText(_fastIncomeString);
  }
  if (engine::Label* price = _priceUpgradable.Get())
    price->SetText(ShortScaleString::parseDouble(_fastPriceString, 0.0, 2, 1000, true));
  if (engine::Slider* slider = _levelSlider.Get()) {
    slider->SetRange(0.0f, 0.0f);
    slider->SetValueWithoutNotify(0.0f);
  }
  // Matches the " 0" written below, so an offer at level 0 finds its text already right and any
  // other level replaces it.
  _fastLevelShown = 0;
  if (engine::Label* level = _currentLevel.Get()) {
    _currentLevelString.assign(_lvlText);
    _currentLevelString += " 0";
    level->SetText(_currentLevelString);
  }
  engine::Animator* panel = _fastUpgradeAnimator.Get();
  if (panel && panel->Controller() && !panel->IsInState("Disable", kFastOfferLayer))
    PlayAnimator(panel, "Disable", kFastOfferLayer);
}

void GameUI::CheckFastUpdate(double current, double added) {
  engine::Animator* panel = _fastUpgradeAnimator.Get();
  engine::Animator* button = _fastButtonAnimator.Get();
  // The total after the change decides. At a price of 500, having 450 and gaining 60 makes 510 and
  // shows the panel; spending 100 of that makes 410 and hides it. Exactly 500 is enough.
  const bool affordable = _currentFastUpgradeItemPrice <= current + added;
  if (panel && panel->Controller()) {
    // The panel's own state is the memory of whether it is out, so each animation plays only on a
    // crossing of the price and not on every coin change.
    if (affordable && panel->IsInState("Hide", kFastShowLayer)) {
      panel->Play("Show", kFastShowLayer);
      if (button && button->HasParameter("DisabledBool")) {
        // Clearing the trigger as well as the flag keeps a request to disable that was not used up
        // yet from firing after the button is back.
        button->ResetTrigger("Disabled");
        button->SetBool("DisabledBool", false);
      }
    } else if (!affordable && !panel->IsInState("Hide", kFastShowLayer)) {
      panel->Play("Hide", kFastShowLayer);
      if (button && button->HasParameter("DisabledBool")) {
        button->SetTrigger("Disabled");
        button->SetBool("DisabledBool", true);
      }
    }
  }
}

void GameUI::ClickFastUpgrade() {
  // The click has its own layer, so it plays over the panel without disturbing the shown or offer
  // state.
  if (engine::Animator* panel = _fastUpgradeAnimator.Get())
    if (panel->Controller() && panel->HasState("Click", kFastClickLayer)) panel->Play("Click", kFastClickLayer);
}

// ---- free camera ---------------------------------------------------------------------------

void GameUI::SetClickableItems(bool active) {
  // Set first because WatchRandomRewardTargets reads it each frame, both to move the markers and
  // to keep the way out of this mode visible.
  _clickableItemsShown = active;
  // One marker per random-reward target, made the first time the mode is on.
  if (active && _clickableItems.size() < _randomRewardTargets.size()) {
    SSCScript* canvas = SSCScript::Instance();
    // Starts at the number already made, so targets added since the last time get their markers
    // and the indices stay paired.
    for (size_t i = _clickableItems.size(); i < _randomRewardTargets.size(); ++i) {
      engine::SceneObject* marker = engine::Instantiate(GetWorld(), _clickableItemUIPrefab, &Object());
      if (!marker) {
        engine::Log::Error("No marker template " + _clickableItemUIPrefab);
        // Stopping keeps marker i with target i. The list stays shorter than the targets, so the
        // next switch into the mode tries again from this point.
        break;
      }
      // The marker is first made under the display, and stays there when there is no canvas to
      // move it to.
      if (canvas) canvas->AddToCanvas(marker, SSCScript::kMarkers);
      _clickableItems.push_back(marker->GetHandle());
    }
  }
  for (size_t i = 0; i < _clickableItems.size(); ++i) {
    engine::SceneObject* marker = _clickableItems[i].Get();
    if (!marker) continue;
    const engine::SceneObject* target = i < _randomRewardTargets.size() ? _randomRewardTargets[i].Get() : nullptr;
    const bool show = active && target && target->ActiveInHierarchy();
    // The position is handed over before the marker is switched on, so it doesn't appear for a
    // moment at its old place.
    if (show)
      if (auto* handler = marker->GetComponent<ClickableItemUIHandler>()) handler->targetPoint = target->Position();
    marker->SetActive(show);
  }
  for (const auto& handle : _uiPanels)
    if (engine::OpacityGroup* group = handle.Get()) {
      // Hiding takes all three settings: with the alpha alone at 0 the panels would be invisible
      // but still catch taps meant for the scene. The objects stay active, so counters and flights
      // carry on while the mode is on.
      group->SetAlpha(active ? 0.0f : 1.0f);
      group->SetBlocksInput(!active);
      group->SetInteractable(!active);
    }
}

}  // namespace game
