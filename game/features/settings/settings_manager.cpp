// settings_manager.cpp - putting the settings in force, the window's controls and the
// version record.
#include "game/features/settings/settings_manager.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/touch_camera.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_settings.h"
#include "engine/scene/fields.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_system.h"
#include "game/core/event_counters.h"
#include "game/core/feature_operations.h"
#include "game/core/game_texts.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/services/ads/ads_settings.h"
#include "game/services/haptics/taptic_handler.h"
#include "game/services/links/open_hyperlinks.h"
#include "game/services/localization/localization_data.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"
#include "game/world/day_night_cycle.h"

namespace game {

namespace {

// The previous run's version, read once per run (the world outlives every location).
struct VersionRecord {
  // Marks that the store has been asked, so a later call can't read the key again after this run's
  // version has replaced the old one.
  bool read = false;
  std::string lastVersionID;
};

// Turns 0-255 channels into the 0-1 floats of a colour, always opaque. The .0f divisor matters:
// whole-number division would give 0 for every value below 255. Rgb(243, 154, 43) becomes about
// 0.953, 0.604, 0.169.
glm::vec4 Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1.0f}; }

// The two label colours serve both the option groups and the toggles; the face colours differ,
// orange on light for options and orange on grey for toggles. A change here shows in both kinds of
// control.
const glm::vec4 kSelectedLabel = Rgb(255, 255, 255);
const glm::vec4 kOtherLabel = Rgb(82, 79, 79);
const glm::vec4 kSelectedFace = Rgb(243, 154, 43);  // the main action's orange
const glm::vec4 kOtherFace = Rgb(230, 234, 238);    // light, so the dark label reads on it
const glm::vec4 kToggleOn = Rgb(230, 123, 0);
const glm::vec4 kToggleOff = Rgb(207, 207, 207);

// The widest zoom of each preset: a weak machine draws less of the island at once.
float MaxZoomOf(int32_t preset) { return preset <= 0 ? 40.0f : preset == 1 ? 60.0f : 90.0f; }

// Uses the same cut points as MaxZoomOf: anything at or below 0 is low and anything above 1 is
// high. A new preset needs its own case in both.
engine::RenderQuality QualityOf(int32_t preset) {
  if (preset <= 0) return engine::RenderQuality::Low;
  return preset == 1 ? engine::RenderQuality::Default : engine::RenderQuality::High;
}

// Prefers the child called "Label" and falls back to the object's own component only when there is
// no such child. A child of that name without a Label component gives null, with no fallback.
// Accepts a null button, which RefreshLanguageNames relies on.
engine::Label* LabelOf(engine::SceneObject* button) {
  if (!button) return nullptr;
  if (engine::SceneObject* child = button->Find("Label")) return child->GetComponent<engine::Label>();
  return button->GetComponent<engine::Label>();
}

// A missing child is passed over, which is what lets a button do without a "Tick" or a "Lock".
void ShowChild(engine::SceneObject* button, std::string_view name, bool shown) {
  if (!button) return;
  if (engine::SceneObject* child = button->Find(name)) child->SetActive(shown);
}

}  // namespace

SettingsManager* SettingsManager::Instance() {
  static engine::SingleInstance<SettingsManager> instance;
  return instance.Get();
}

// The strings are the keys of the authored data, so renaming one here cuts existing scenes off
// from that field. The scalars hand in their present values, the initialisers from the class,
// beside the key.
void SettingsManager::Load(engine::Fields& f) {
  _autoSave = f.Bool("_autoSave", _autoSave);
  _autoSaveTime = f.Float("_autoSaveTime", _autoSaveTime);
  _targetFrameRate = f.Int("_targetFrameRate", _targetFrameRate);
  f.RefList("_languagesButtons", _languagesButtons);
  f.RefList("_qualityPresetButtons", _qualityPresetButtons);
  f.RefList("_screenResolutionButtons", _screenResolutionButtons);
  f.RefList("_decorationButtons", _decorationButtons);
  f.RefList("_musicThemeButtons", _musicThemeButtons);
  f.RefList("_numbersButtons", _numbersButtons);
  f.Ref("_soundChangeButton", _soundChangeButton);
  f.Ref("_tapticChangeButton", _tapticChangeButton);
  f.Ref("_pushChangeButton", _pushChangeButton);
  f.Ref("_largeTextButton", _largeTextButton);
  f.Ref("_reducedMotionButton", _reducedMotionButton);
  f.Ref("_currentVersionText", _currentVersionText);
  f.Ref("_savesButton", _savesButton);
  f.Ref("_statsButton", _statsButton);
  f.Ref("_termsButton", _termsButton);
  f.Ref("_privacyButton", _privacyButton);
  f.Ref("_storeButton", _storeButton);
  f.Ref("_timeOfDayPanel", _timeOfDayPanel);
}

// ---- start ---------------------------------------------------------------------------------

void SettingsManager::OnCreate() {
  // Before any start, so before anything could write this run's version.
  GetLastVersionID();
}

// Copies the saved values into the fields, puts them in force, then connects the buttons.
// Language, quality and resolution are not copied here: their change methods set the fields
// themselves once the range check has passed. Number style, decoration and music are copied only
// so the window can show them as selected.
void SettingsManager::OnStart() {
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  const SettingsValues saved = SettingsValues::Read(store);
  _isSound = saved.sound;
  _isTaptic = saved.haptics;
  _isPush = saved.push;
  _isLargeText = saved.largeText;
  _isReducedMotion = saved.reducedMotion;
  _currentNumbers = saved.numbers;
  _currentDecoration = saved.decoration;
  _currentMusicTheme = saved.music;
  // Used only when the world has no Device service, so the size is never left at zero after start.
  const glm::ivec2 screen = engine::Device::kDefaultScreenSize;
  const engine::Device* device = GetWorld().FindService<engine::Device>();
  _width = static_cast<float>(device ? device->ScreenSize().x : screen.x);
  _height = static_cast<float>(device ? device->ScreenSize().y : screen.y);

  // The language, quality and resolution calls below are the same ones the buttons use, and they
  // end in Store. With this flag up, Store still writes a missing or differing value but counts
  // and raises nothing. On a first run, quality 2 is therefore saved without counting as a
  // player's change.
  _applying = true;
  ApplySound();
  ApplyHaptics();
  ApplyPush();
  ApplyTextScale();
  ApplyMotion();
  SetLocalization(saved.language);
  ChangeQualityPreset(saved.quality);
  ChangeScreenResolution(saved.resolution);
  // The decoration and the music are not applied here: the battle pass restores the look and
  // the theme it saved, and a skin claimed there after the last choice in this window must
  // survive a restart.
  _applying = false;

  // Every level part and line reads its price terms against the previous version in this
  // first frame; this run's version goes in at its end.
  Invoke(0.0, [this] { GetVersionID(); });
  // Connected after the flag is down, so a press is treated as the player's own change.
  BindButtons();
  // The version line and the toggles' on and off words are localized when they are drawn, so they
  // need a redraw when the language changes, wherever the change came from.
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { Refresh(); });
  Refresh();
}

void SettingsManager::OnFocus(bool focused) {
  // GameApp flushes the store when focus goes; the window only needs to look right again.
  if (focused) Refresh();
}

void SettingsManager::SaveAllData() {}

// ---- versions ------------------------------------------------------------------------------

std::string SettingsManager::GetLastVersionID() {
  // The record lives in the world and not in this component, so a manager created in another
  // location finds it filled and gets the same answer.
  engine::World& world = GetWorld();
  auto* record = world.FindService<VersionRecord>();
  if (!record) record = world.SetService(std::make_unique<VersionRecord>());
  // Reads the key once and keeps the answer. If the store held A and this run is B, this method
  // still returns A after GetVersionID has written B. A missing key gives "0".
  if (!record->read) {
    record->lastVersionID = UtilityHelper::SaveStore(world).GetString(PropertiesKeys::VersionID, "0");
    record->read = true;
  }
  return record->lastVersionID;
}

// Runs at the end of the first frame through Invoke. It writes to the store directly and not
// through Store, so a new version neither counts as "settingsChanged" nor raises Changed.
void SettingsManager::GetVersionID() {
  GetLastVersionID();  // never write before the previous one is known
  _currentVersionID = engine::Device::AppVersion();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // An unchanged version causes no write.
  if (store.GetString(PropertiesKeys::VersionID) != _currentVersionID)
    store.SetString(PropertiesKeys::VersionID, _currentVersionID);
  Refresh();
}

// ---- changes -------------------------------------------------------------------------------

void SettingsManager::Store(std::string_view key, int32_t value) {
  // Last step of saving for every control in the window. Callers must have checked the range
  // already, since the value is written as given.
  engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  // HasKey is asked first because GetInt on a missing key could return the very value being set;
  // the choice would then never be written.
  const bool changed = !store.HasKey(key) || store.GetInt(key) != value;
  if (changed) store.SetInt(key, value);
  // The write comes before this return on purpose: values put in force at start are saved too,
  // only silently. Setting a value that is already stored also ends here, so it is not counted
  // twice.
  if (_applying || !changed) return;
  EventCounters::Of(GetWorld()).Add("settingsChanged");
  // Raised after the write, so a listener that reads the key from the store gets the new value.
  changed_.Raise(key);
}

// Without language data this is 0, and RefreshGroup then hides every language button.
int32_t SettingsManager::LanguageCount() {
  const LocalizationData* data = LocalizationDataService::Of(GetWorld()).Data();
  return data ? static_cast<int32_t>(data->localizationItems.size()) : 0;
}

// Takes a position in the language list, not a language name. The list can only be checked here,
// because SettingsValues::Read has no access to it.
void SettingsManager::SetLocalization(int32_t id) {
  const LocalizationData* data = LocalizationDataService::Of(GetWorld()).Data();
  if (!data || id < 0 || id >= static_cast<int32_t>(data->localizationItems.size())) {
    engine::Log::Error(fmt::format("Language {} is not in the language list ({} languages); the language stays", id,
                                   LanguageCount()));
    // At start the field still holds its initial 0, so after a bad saved index it is set to the
    // language really in use; max turns a negative lookup result into 0. Example: index 7 saved
    // with 5 languages leaves the text as it is and marks the current language's button. Later on,
    // the field already holds the last good choice. The store is not corrected in either case.
    if (_applying) _currentLanguage = std::max(0, data ? data->IndexOf(LocalizationManager::Of(GetWorld()).Language()) : 0);
    Refresh();
    return;
  }
  // Set before the language is applied: LocalizationChanged calls Refresh, which would otherwise
  // mark the old language's button.
  _currentLanguage = id;
  ApplyLanguage(id);
  Store(PropertiesKeys::Language, id);
  Refresh();
}

// Indexes the list without a range check of its own, so call it only with an id that
// SetLocalization has accepted.
void SettingsManager::ApplyLanguage(int32_t id) {
  const LocalizationData* data = LocalizationDataService::Of(GetWorld()).Data();
  if (!data) return;
  // Raises LocalizationChanged when it really changes: every label that follows it is set again.
  LocalizationManager::Of(GetWorld()).SetLanguage(data->localizationItems[static_cast<size_t>(id)].language);
}

void SettingsManager::ChangeQualityPreset(int32_t id) {
  // A refused preset leaves the field, the store and the renderer as they were.
  if (id < 0 || id >= kQualityPresetCount) {
    engine::Log::Error(fmt::format("Graphic quality preset {} does not exist; it stays {}", id, _currentQualityPreset));
    return;
  }
  engine::Log::Info(fmt::format("Graphic Quality set to: {}", _currentQualityPreset));
  _currentQualityPreset = id;
  Store(PropertiesKeys::GraphicQuality, id);
  ApplyQuality(id);
  Refresh();
}

// Sets everything that hangs on the preset. 0: low, no fog, no day and night, widest zoom 40. 1:
// default, fog, no day and night, 60. 2: high, fog, day and night, 90. The cycle, the dial and the
// camera are each optional in the world and are skipped when not found.
void SettingsManager::ApplyQuality(int32_t id) {
  engine::World& world = GetWorld();
  engine::RenderSettings& render = engine::RenderSettings::Of(world);
  render.quality = QualityOf(id);  // low also drops the contact shadows, clouds and waves
  render.fogEnabled = id > 0;
  const bool dayAndNight = id > 1;
  if (DayNightCycle* cycle = world.FindFirst<DayNightCycle>(true)) cycle->needChangingDay = dayAndNight;
  engine::SceneObject* dial = _timeOfDayPanel.Get();
  if (!dial) {  // kept once found: a hidden dial can't be found by name again
    dial = engine::UiSystem::Get(world).FindUiObject("DayDial");
    if (dial) _timeOfDayPanel = dial->GetHandle();
  }
  if (dial) dial->SetActive(dayAndNight);
  if (engine::TouchCamera* camera = world.FindFirst<engine::TouchCamera>(true)) {
    // Keeps the upper limit from falling below the lower one. With a minZoom of 50, preset 0 gives
    // max(40, 50) = 50, so the zoom is fixed at 50 rather than the limits crossing.
    const float widest = std::max(MaxZoomOf(id), camera->minZoom);
    camera->SetZoomLimits(camera->minZoom, widest);
    // Going from preset 2 to 0 with the zoom at 80 brings it to 40 at once. Going up leaves the
    // zoom where the player had it.
    if (camera->Zoom() > widest) camera->SetZoom(widest);
  }
}

// Follows the quality preset's pattern: refuse a bad id, set the field, save, put in force,
// redraw.
void SettingsManager::ChangeScreenResolution(int32_t id) {
  if (id < 0 || id >= kResolutionOptionCount) {
    engine::Log::Error(fmt::format("Screen resolution option {} does not exist; it stays {}", id,
                                   _currentScreenResolution));
    return;
  }
  _currentScreenResolution = id;
  Store(PropertiesKeys::ScreenResolution, id);
  ApplyResolution(id);
  Refresh();
}

void SettingsManager::ApplyResolution(int32_t id) {
  // The window keeps its size: the 3D picture is drawn smaller and stretched over it, the
  // interface stays sharp.
  engine::RenderSettings::Of(GetWorld()).resolutionScale = ResolutionScale(id);
}

// The size is filled in by OnStart; before that the result is 0 by 0. It follows the option in
// _currentScreenResolution, not the renderer's own scale.
glm::ivec2 SettingsManager::RenderResolution() const {
  return ScaledResolution(glm::ivec2(static_cast<int>(_width), static_cast<int>(_height)), _currentScreenResolution);
}

void SettingsManager::ChangeDecoration(int32_t id) {
  SeasonOptions* season = FindFeature<SeasonOptions>(GetWorld());
  // Set 1 always counts as present, even when the season reports none or there is no battle pass.
  const int32_t count = season ? std::max(season->DecorationCount(), 1) : 1;
  // Ids count from 1, and set 1 is never asked about a lock. With 4 sets and set 3 locked, 1
  // passes while 0, 3 and 5 are refused. Without a season the count is 1, so anything but 1 fails.
  // The lambda in Refresh follows the same rule, so change both together or a button will look
  // open and be refused.
  if (id < 1 || id > count || (season && id > 1 && !season->IsDecorationUnlocked(id))) {
    engine::Log::Error(fmt::format("Decoration set {} can't be chosen ({} sets); it stays {}", id, count,
                                   _currentDecoration));
    return;
  }
  _currentDecoration = id;
  Store(PropertiesKeys::Decoration, id);
  if (season) season->ChangeAvailbleSkins(id);
  Refresh();
}

// Same rules as ChangeDecoration, with the season's theme count and theme locks.
void SettingsManager::ChangeMusicTheme(int32_t id) {
  SeasonOptions* season = FindFeature<SeasonOptions>(GetWorld());
  const int32_t count = season ? std::max(season->MusicThemeCount(), 1) : 1;
  if (id < 1 || id > count || (season && id > 1 && !season->IsMusicThemeUnlocked(id))) {
    engine::Log::Error(fmt::format("Music theme {} can't be chosen ({} themes); it stays {}", id, count,
                                   _currentMusicTheme));
    return;
  }
  _currentMusicTheme = id;
  Store(PropertiesKeys::MusicTheme, id);
  if (season) season->ChangeAvailbleMusic(id);
  Refresh();
}

// There is no Apply step for the number style: the choice takes effect through the saved key and
// Changed, for whoever reads or follows them.
void SettingsManager::ChangeNumbers(int32_t id) {
  if (id < 0 || id >= kNumbersOptionCount) return;
  _currentNumbers = id;
  Store(SettingsKeys::Numbers, id);
  Refresh();
}

// Takes no value: each call flips the current state, so a caller that wants a given state must
// look at _isSound first.
void SettingsManager::SetSound() {
  _isSound = !_isSound;
  Refresh();
  ApplySound();
  Store(PropertiesKeys::Volume, _isSound ? 1 : 0);
}

void SettingsManager::ApplySound() {
  // Works on the master group, so the one switch covers every group mixed under it. Without an
  // audio system the choice is still kept and saved.
  if (auto* audio = GetWorld().FindService<engine::AudioSystem>())
    audio->SetVolume(engine::MixerGroup::Master,
                     _isSound ? engine::AudioSystem::kFullDecibels : engine::AudioSystem::kSilentDecibels);
}

void SettingsManager::SetTaptic() {
  _isTaptic = !_isTaptic;
  Refresh();
  ApplyHaptics();
  Store(PropertiesKeys::Taptic, _isTaptic ? 1 : 0);
}

void SettingsManager::ApplyHaptics() {
  if (TapticHandler* haptics = TapticHandler::Instance(GetWorld())) haptics->ChangeState(_isTaptic);
}

void SettingsManager::SetPush() {
  _isPush = !_isPush;
  Refresh();
  ApplyPush();
  Store(PropertiesKeys::Push, _isPush ? 1 : 0);
}

// If the scheduler is not there, the flag is still saved and is handed over at the next start that
// finds one.
void SettingsManager::ApplyPush() {
  if (NotificationScheduler* reminders = FindFeature<NotificationScheduler>(GetWorld())) reminders->ChangeState(_isPush);
}

void SettingsManager::SetLargeText() {
  _isLargeText = !_isLargeText;
  ApplyTextScale();
  Store(SettingsKeys::LargeText, _isLargeText ? 1 : 0);
  Refresh();
}

// Sets the scale outright, 1.25 or 1, so repeated calls don't build up.
void SettingsManager::ApplyTextScale() {
  engine::UiSystem::Get(GetWorld()).SetTextScale(_isLargeText ? kLargeTextScale : 1.0f);
}

void SettingsManager::SetReducedMotion() {
  _isReducedMotion = !_isReducedMotion;
  ApplyMotion();
  Store(SettingsKeys::ReducedMotion, _isReducedMotion ? 1 : 0);
  Refresh();
}

// Tweens are scaled by length and clips by speed, so the same factor multiplies one and divides
// the other. The clip list is gathered while it is empty, so if the panels are not there yet the
// next call tries again. The speeds must be noted before the loop below first changes them.
void SettingsManager::ApplyMotion() {
  const float scale = _isReducedMotion ? kReducedMotionTweenScale : 1.0f;
  engine::TweenManager::Of(GetWorld()).SetDurationScale(scale);
  // The windows' and popups' show and hide clips play in the same shorter time.
  if (_panelClips.empty())
    if (UIPanelsController* panels = UIPanelsController::Instance())
      for (const auto* list : {&panels->Windows(), &panels->Popups()})
        for (const UIPanelsController::Panel& entry : *list)
          if (engine::Animator* animator = entry.animator.Get()) _panelClips.push_back({entry.animator, animator->speed});
  // Always computed from the authored speed, never from the current one, so switching back and
  // forth can't drift. A clip authored at 1.2 plays at 1.2 / 0.5 = 2.4 with reduced motion and at
  // 1.2 again without it. Animators that no longer exist are skipped.
  for (const PanelClip& clip : _panelClips)
    if (engine::Animator* animator = clip.animator.Get()) animator->speed = clip.authoredSpeed / scale;
}

// ---- the window ----------------------------------------------------------------------------

bool SettingsManager::IsOpen() {
  UIPanelsController* panels = UIPanelsController::Instance();
  return panels && panels->IsWindowShown(kSettingsWindow);
}

// The id comes from the button's place in the authored list. An empty slot or an object without a
// Button is skipped but still uses up its id, so reordering the list changes what each button
// selects.
void SettingsManager::BindGroup(const std::vector<engine::Handle<engine::SceneObject>>& group, int32_t first,
                                void (SettingsManager::*select)(int32_t)) {
  for (size_t i = 0; i < group.size(); ++i) {
    engine::SceneObject* object = group[i].Get();
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button) continue;
    const int32_t id = first + static_cast<int32_t>(i);
    // The id is captured by value, one for each button. The press goes through the public method,
    // so its range and lock checks apply here too.
    button->onClick.Subscribe(Lifetime(), [this, select, id] { (this->*select)(id); });
  }
}

void SettingsManager::BindToggle(const engine::Handle<engine::SceneObject>& toggle, void (SettingsManager::*flip)()) {
  engine::SceneObject* object = toggle.Get();
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (button) button->onClick.Subscribe(Lifetime(), [this, flip] { (this->*flip)(); });
}

// The button is looked for before the address is checked, so an object without a Button component
// is left as it is, even when the address is empty.
void SettingsManager::BindLink(const engine::Handle<engine::SceneObject>& link, std::string url) {
  engine::SceneObject* object = link.Get();
  auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
  if (!button) return;
  if (url.empty()) {
    object->SetActive(false);  // no address authored: no button that does nothing
    return;
  }
  button->onClick.Subscribe(Lifetime(), [this, url] { OpenLink(GetWorld(), url); });
}

// Call this once only. A second call would subscribe every handler again, and a toggle would flip
// twice on one press and seem dead. The 0 or 1 given to BindGroup must match the one Refresh gives
// RefreshGroup for the same list, or the marked button and the chosen option will differ by one.
void SettingsManager::BindButtons() {
  BindGroup(_languagesButtons, 0, &SettingsManager::SetLocalization);
  BindGroup(_qualityPresetButtons, 0, &SettingsManager::ChangeQualityPreset);
  BindGroup(_screenResolutionButtons, 0, &SettingsManager::ChangeScreenResolution);
  BindGroup(_decorationButtons, 1, &SettingsManager::ChangeDecoration);
  BindGroup(_musicThemeButtons, 1, &SettingsManager::ChangeMusicTheme);
  BindGroup(_numbersButtons, 0, &SettingsManager::ChangeNumbers);
  BindToggle(_soundChangeButton, &SettingsManager::SetSound);
  BindToggle(_tapticChangeButton, &SettingsManager::SetTaptic);
  BindToggle(_pushChangeButton, &SettingsManager::SetPush);
  BindToggle(_largeTextButton, &SettingsManager::SetLargeText);
  BindToggle(_reducedMotionButton, &SettingsManager::SetReducedMotion);
  const LinkSettings links = ReadLinkSettings();
  BindLink(_termsButton, links.termsUrl);
  BindLink(_privacyButton, links.privacyUrl);
  BindLink(_storeButton, links.storeUrl);
  auto bindWindow = [this](const engine::Handle<engine::SceneObject>& handle, int window) {
    engine::SceneObject* object = handle.Get();
    auto* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // The panel controller is looked up at the press, not kept from start; without one the press
    // does nothing.
    button->onClick.Subscribe(Lifetime(), [window] {
      if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ChangeWindow(window);
    });
  };
  bindWindow(_savesButton, kSavesWindow);
  bindWindow(_statsButton, kStatsWindow);
}

void SettingsManager::RefreshGroup(const std::vector<engine::Handle<engine::SceneObject>>& group, int32_t first,
                                   int32_t selected, int32_t shown, const std::function<bool(int32_t)>& unlocked) {
  for (size_t i = 0; i < group.size(); ++i) {
    engine::SceneObject* object = group[i].Get();
    if (!object) continue;
    const int32_t id = first + static_cast<int32_t>(i);
    // Compares the position and not the id, because shown is a count. With 3 decoration sets,
    // positions 0 to 2 are shown and stand for ids 1 to 3.
    const bool visible = static_cast<int32_t>(i) < shown;
    if (object->ActiveSelf() != visible) object->SetActive(visible);
    if (!visible) continue;
    const bool isSelected = id == selected;
    // An empty function means the group has no locks, as with languages, quality, resolution and
    // numbers.
    const bool open = !unlocked || unlocked(id);
    // The selected button is switched off as well as the locked ones, so pressing the current
    // choice again does nothing.
    if (auto* button = object->GetComponent<engine::Button>()) button->SetInteractable(!isSelected && open);
    if (auto* face = object->GetComponent<engine::Image>()) face->SetColor(isSelected ? kSelectedFace : kOtherFace);
    if (engine::Label* label = LabelOf(object)) label->SetColor(isSelected ? kSelectedLabel : kOtherLabel);
    ShowChild(object, "Tick", isSelected);
    ShowChild(object, "Lock", !open);
  }
}

// Draws the state it is given and changes no setting.
void SettingsManager::RefreshToggle(const engine::Handle<engine::SceneObject>& toggle, bool on) {
  engine::SceneObject* object = toggle.Get();
  if (!object) return;
  if (auto* face = object->GetComponent<engine::Image>()) face->SetColor(on ? kToggleOn : kToggleOff);
  if (engine::Label* label = LabelOf(object)) {
    label->SetColor(on ? kSelectedLabel : kOtherLabel);
    label->SetText(LocalizationManager::Of(GetWorld()).Localize(on ? GameTexts::SettingsOn : GameTexts::SettingsOff));
  }
}

void SettingsManager::RefreshLanguageNames() {
  // Each language in its own name, whatever the current language is.
  const LocalizationData* data = LocalizationDataService::Of(GetWorld()).Data();
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  for (size_t i = 0; i < _languagesButtons.size(); ++i) {
    engine::SceneObject* object = _languagesButtons[i].Get();
    engine::Label* label = LabelOf(object);
    // A null object also gives a null label, so past this point the object is known to exist and
    // can be used without another check.
    if (!label) continue;
    const bool listed = data && i < data->localizationItems.size();
    if (!listed) {
      object->SetActive(false);
      continue;
    }
    const std::string& language = data->localizationItems[i].language;
    // For "German" the key is "Settings.LanguageName.German". If the texts lack that key, the
    // button shows the list's own name, "German".
    const std::string key = "Settings.LanguageName." + language;
    label->SetText(texts.HasKey(key) ? texts.Localize(key) : language);
  }
}

void SettingsManager::RefreshWindowButtons() {
  UIPanelsController* panels = UIPanelsController::Instance();
  // Window numbers are positions in the panel stack. With 20 panels the last position is 19, so
  // the saves button shows and the statistics button stays hidden. A slot whose panel is gone
  // counts as absent too.
  auto exists = [panels](int window) {
    return panels && window < static_cast<int>(panels->Windows().size()) &&
           panels->Windows()[static_cast<size_t>(window)].panel.Get() != nullptr;
  };
  if (engine::SceneObject* saves = _savesButton.Get()) saves->SetActive(exists(kSavesWindow));
  if (engine::SceneObject* stats = _statsButton.Get()) stats->SetActive(exists(kStatsWindow));
}

// Redraws the whole window from the fields in force and writes nothing to the store, so it can be
// called at any time and as often as needed. A change must set its field before calling this, or
// the old choice is drawn.
void SettingsManager::Refresh() {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  if (engine::Label* version = _currentVersionText.Get()) {
    // _currentVersionID is empty until the end of the first frame; until then the same version is
    // taken straight from the device.
    const std::string shown = _currentVersionID.empty() ? engine::Device::AppVersion() : _currentVersionID;
    version->SetText(texts.Localize(GameTexts::SettingsVersion, shown));
  }
  // Looked up on every redraw and not kept, so the counts and locks below are the season's present
  // ones.
  SeasonOptions* season = FindFeature<SeasonOptions>(GetWorld());
  RefreshLanguageNames();
  RefreshGroup(_languagesButtons, 0, _currentLanguage, LanguageCount(), {});
  RefreshGroup(_qualityPresetButtons, 0, _currentQualityPreset, kQualityPresetCount, {});
  RefreshGroup(_screenResolutionButtons, 0, _currentScreenResolution, kResolutionOptionCount, {});
  // Without a season only the first button shows. The count and the lock test mirror the checks in
  // ChangeDecoration.
  RefreshGroup(_decorationButtons, 1, _currentDecoration, season ? std::max(season->DecorationCount(), 1) : 1,
               [season](int32_t id) { return id == 1 || (season && season->IsDecorationUnlocked(id)); });
  RefreshGroup(_musicThemeButtons, 1, _currentMusicTheme, season ? std::max(season->MusicThemeCount(), 1) : 1,
               [season](int32_t id) { return id == 1 || (season && season->IsMusicThemeUnlocked(id)); });
  RefreshGroup(_numbersButtons, 0, _currentNumbers, kNumbersOptionCount, {});
  RefreshToggle(_soundChangeButton, _isSound);
  RefreshToggle(_tapticChangeButton, _isTaptic);
  RefreshToggle(_pushChangeButton, _isPush);
  RefreshToggle(_largeTextButton, _isLargeText);
  RefreshToggle(_reducedMotionButton, _isReducedMotion);
  RefreshWindowButtons();
}

}  // namespace game
