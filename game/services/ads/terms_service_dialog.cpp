// terms_service_dialog.cpp - the terms popup and the start chain after it.
#include "game/services/ads/terms_service_dialog.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "game/core/auntification_controller.h"
#include "game/core/properties_keys.h"
#include "game/core/utility_helper.h"
#include "game/services/ads/ads_controller.h"
#include "game/services/ads/ads_settings.h"
#include "game/services/localization/localization_manager.h"

namespace game {
namespace {

// The first object named `name` at or below `root` (depth first), so the popup's layout may
// nest its controls as it likes.
engine::SceneObject* FindNamed(engine::SceneObject* root, std::string_view name) {
  if (!root) return nullptr;
  if (root->Name() == name) return root;
  for (engine::SceneObject* child : root->Children())
    if (engine::SceneObject* found = FindNamed(child, name)) return found;
  return nullptr;
}

// `path` is a name below the popup, then a path below that ("Toggle0/Label").
void SetLabel(engine::SceneObject* popup, std::string_view path, const std::string& text) {
  // "Toggle0/Label" splits into "Toggle0", searched at any depth, and "Label", looked up from
  // there. "Title" has no slash: substr(0, npos) is then the whole name and the second step is
  // skipped.
  const size_t slash = path.find('/');
  engine::SceneObject* object = FindNamed(popup, path.substr(0, slash));
  if (object && slash != std::string_view::npos) object = object->Find(path.substr(slash + 1));
  engine::Label* label = object ? object->GetComponent<engine::Label>() : nullptr;
  if (label) label->SetText(text);
}

}  // namespace

// ---- AdTrackingDialog --------------------------------------------------------------------

void AdTrackingDialog::Load(engine::Fields& f) {
  _dialogID = f.Int("_dialogID", _dialogID);
  f.Ref("_popup", _popup);
  f.Ref("_adsController", _adsController);
  f.Ref("_auntificationController", _auntificationController);
}

void AdTrackingDialog::Accept() {
  if (accepted_) return;
  // Set before anything starts, so a call that comes back in from one of the Init calls below ends
  // at the check above.
  accepted_ = true;
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(false);
  engine::World& world = GetWorld();
  // Ads start before the start-up routine. A missing one is logged and doesn't hold up the other.
  AdsController* ads = _adsController.Get() ? _adsController.Get() : AdsController::Instance(world);
  if (ads) ads->Init();
  else engine::Log::Error("AdTrackingDialog: no AdsController in the scene; the game runs without ads");
  AuntificationController* startup =
      _auntificationController.Get() ? _auntificationController.Get() : world.FindFirst<AuntificationController>(true);
  if (startup) startup->Init();
  else engine::Log::Error("AdTrackingDialog: no AuntificationController in the scene; nothing loads the location");
}

// ---- TermsServiceDialog ------------------------------------------------------------------

void TermsServiceDialog::Load(engine::Fields& f) {
  _dialogID = f.Int("_dialogID", _dialogID);
  f.Ref("_popup", _popup);
  f.Ref("_button", _button);
  f.RefList("_toggles", _toggles);
  f.Ref("_adTrackingDialog", _adTrackingDialog);
}

// The authored dialog, or else one found in the world. Null when there is neither, which each
// caller has to test.
AdTrackingDialog* TermsServiceDialog::Tracking() {
  if (AdTrackingDialog* tracking = _adTrackingDialog.Get()) return tracking;
  return GetWorld().FindFirst<AdTrackingDialog>(true);
}

// Fills in only what the scene left out. It has to run before OnStart subscribes, since the
// subscriptions go to whatever _button and _toggles hold at that moment.
void TermsServiceDialog::FindControls() {
  engine::SceneObject* popup = _popup.Get();
  if (!popup) return;
  if (!_button.Get())
    if (engine::SceneObject* accept = FindNamed(popup, "AcceptButton"))
      if (auto* button = accept->GetComponent<engine::Button>()) _button = button->HandleAs<engine::Button>();
  // Counts up and stops at the first number without a toggle, so the names must run without a gap:
  // with Toggle0, Toggle1 and Toggle3 the list gets two entries.
  if (_toggles.empty())
    for (int i = 0;; ++i) {
      engine::SceneObject* object = FindNamed(popup, "Toggle" + std::to_string(i));
      engine::Toggle* toggle = object ? object->GetComponent<engine::Toggle>() : nullptr;
      if (!toggle) break;
      _toggles.push_back(toggle->HandleAs<engine::Toggle>());
    }
}

// Either goes straight on to the tracking dialog's Accept, or wires up the popup and leaves that
// call to AcceptConsent. Going on without a popup saves nothing, so the next start looks at the
// terms again.
void TermsServiceDialog::OnStart() {
  if (UtilityHelper::SaveStore(GetWorld()).GetInt(PropertiesKeys::AcceptTermsOfService, 0) == 1 ||
      GetWorld().FindService<TermsAcceptedForRun>()) {
    if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(false);
    if (AdTrackingDialog* tracking = Tracking()) tracking->Accept();
    return;
  }
  engine::SceneObject* popup = _popup.Get();
  if (!popup) {
    // Without a popup nobody could ever accept: go on rather than keep the player here.
    engine::Log::Error("TermsServiceDialog: no terms popup in the scene; the start goes on without it");
    if (AdTrackingDialog* tracking = Tracking()) tracking->Accept();
    return;
  }
  FindControls();
  popup->SetActive(true);
  for (const engine::Handle<engine::Toggle>& handle : _toggles)
    if (engine::Toggle* toggle = handle.Get()) toggle->onValueChanged.Subscribe(Lifetime(), [this](bool) { CheckAception(); });
  if (engine::Button* button = _button.Get()) button->onClick.Subscribe(Lifetime(), [this] { AcceptConsent(); });
  // The labels keep the plain text they are given, so it is written now and again on each language
  // change.
  Localize();
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { Localize(); });
  // No toggle has reported a change yet: without this call the button would keep the state its
  // layout gave it until the first click on a toggle.
  CheckAception();
}

// Works without a popup and with labels missing from the layout: FindNamed then returns null and
// SetLabel passes over that text.
void TermsServiceDialog::Localize() {
  engine::SceneObject* popup = _popup.Get();
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  const LinkSettings links = ReadLinkSettings();
  SetLabel(popup, "Title", texts.Localize("Terms.Title"));
  SetLabel(popup, "Body", texts.Localize("Terms.Body", links.termsUrl, links.privacyUrl));
  SetLabel(popup, "Toggle0/Label", texts.Localize("Terms.AcceptTerms"));
  SetLabel(popup, "Toggle1/Label", texts.Localize("Terms.AcceptPrivacy"));
  SetLabel(popup, "AcceptButton/Label", texts.Localize("Terms.Accept"));
}

// True for an empty list, so a popup without toggles can be accepted at once. A handle whose
// toggle is gone counts as off and keeps the button disabled.
bool TermsServiceDialog::AllTogglesOn() const {
  for (const engine::Handle<engine::Toggle>& handle : _toggles) {
    const engine::Toggle* toggle = handle.Get();
    if (!toggle || !toggle->IsOn()) return false;
  }
  return true;
}

void TermsServiceDialog::CheckAception() {
  if (engine::Button* button = _button.Get()) button->SetInteractable(AllTogglesOn());
}

void TermsServiceDialog::AcceptConsent() {
  // Asked again here because the method is public: a caller other than the button isn't held back
  // by its interactable state.
  if (!AllTogglesOn()) return;
  // OnStart compares with exactly this 1. It is stored before Accept goes on, so the start-up
  // routine already finds the terms accepted.
  UtilityHelper::SaveStore(GetWorld()).SetInt(PropertiesKeys::AcceptTermsOfService, 1);
  if (engine::SceneObject* popup = _popup.Get()) popup->SetActive(false);
  // The acceptance leads on: without this the very first start would wait here for good.
  if (AdTrackingDialog* tracking = Tracking()) tracking->Accept();
}

}  // namespace game
