// gdpr.cpp - the consent window's pages, the banner and the data requests.
#include "game/services/consent/gdpr.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/net/http_client.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/time/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/toggle.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/services/consent/consent_flags.h"
#include "game/services/consent/form_field.h"
#include "game/services/consent/geo.h"
#include "game/services/localization/localization_manager.h"
#include "game/services/service_endpoints.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {
namespace {

// Runs the consent window, its banner, the two data requests and the button that opens the window.
// The stored flags are the reference: ShowWindow copies them into the toggles, SaveChoices writes
// the toggles back, and ShowBanner looks at what is stored. Both data requests build a message and
// meet in Send, each with its own state and status, so one doesn't block the other. OnCreate reads
// the address and timeout that Send uses, and OnStart connects the buttons and delays the first
// question.
void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (engine::SceneObject* o = object.Get()) o->SetActive(active);
}

// A missing field reads as empty text, so a delete request without a name field ends as incomplete
// instead of failing on a null.
std::string FieldText(const engine::Handle<FormField>& field) { return field ? field->Text() : std::string(); }

void SetField(const engine::Handle<FormField>& field, std::string_view text) {
  if (FormField* f = field.Get()) f->SetText(text);
}

// The object's own Label wins; otherwise its child named "Label" is used, which lets a status or
// link be either a bare label or a container. The result is null when neither exists, and callers
// check for that.
engine::Label* LabelIn(engine::SceneObject* object) {
  if (!object) return nullptr;
  if (auto* label = object->GetComponent<engine::Label>()) return label;
  engine::SceneObject* child = object->Find("Label");
  return child ? child->GetComponent<engine::Label>() : nullptr;
}

}  // namespace

GDPR* GDPR::Instance(engine::World& world) { return world.FindFirst<GDPR>(true); }

// The strings are the names used in the scene data, so renaming a member must leave them as they
// are. The send buttons and status labels go into the two Status values, which Send and ShowStatus
// receive as one piece.
void GDPR::Load(engine::Fields& f) {
  f.Ref("SettingsTab", SettingsTab);
  f.Ref("DeleteDataTab", DeleteDataTab);
  f.Ref("AccessModifyTab", AccessModifyTab);
  f.Ref("DeleteDataSureTab", DeleteDataSureTab);
  f.Ref("AdsToggle", AdsToggle);
  f.Ref("AnalyticsToggle", AnalyticsToggle);
  f.Ref("DeleteIDFAInput", DeleteIDFAInput);
  f.Ref("DeleteNameInput", DeleteNameInput);
  f.Ref("DeleteEmailInput", DeleteEmailInput);
  f.Ref("DeleteResetLink", DeleteResetLink);
  f.Ref("ModifyIDFAInput", ModifyIDFAInput);
  f.Ref("ModifyNameInput", ModifyNameInput);
  f.Ref("ModifyMessageInput", ModifyMessageInput);
  f.Ref("BannerObject", BannerObject);
  f.Ref("_saveButton", saveButton_);
  f.Ref("_deleteButton", deleteButton_);
  f.Ref("_modifyButton", modifyButton_);
  f.Ref("_sureConfirmButton", sureConfirmButton_);
  f.Ref("_sureBackButton", sureBackButton_);
  f.Ref("_bannerButton", bannerButton_);
  f.RefList("_backButtons", backButtons_);
  f.Ref("_deleteSendButton", deleteStatus_.sendButton);
  f.Ref("_deleteStatus", deleteStatus_.label);
  f.Ref("_modifySendButton", modifyStatus_.sendButton);
  f.Ref("_modifyStatus", modifyStatus_.label);
}

void GDPR::OnCreate() {
  // Without a Device service IDFA keeps the value it had, and the request forms are filled with
  // that.
  if (const auto* device = GetWorld().FindService<engine::Device>()) IDFA = device->DeviceId();
  const ServiceRecord record = ServiceRecord::Read(GetWorld(), "consent.json");
  productName_ = record.Text("productName", "Island");
  apiUrl_ = record.Text("apiUrl");
  helpLink_ = record.Text("resetHelpLink");
  requestTimeout_ = record.Number("requestTimeout", kRequestTimeout, 0.1, 120.0);
}

// A missing object, or one without a Button, is skipped, so a scene may leave out a control
// without breaking the others. The subscription is tied to this component's Lifetime().
void GDPR::Bind(const engine::Handle<engine::SceneObject>& button, std::function<void()> action) {
  engine::SceneObject* object = button.Get();
  auto* control = object ? object->GetComponent<engine::Button>() : nullptr;
  if (control) control->onClick.Subscribe(Lifetime(), std::move(action));
}

// Connects the submit event of a field the player types in; a field without an InputField has none
// and is skipped. The submitted text is ignored, because the action reads all the fields of its
// form again.
void GDPR::BindSubmit(const engine::Handle<FormField>& field, std::function<void()> action) {
  FormField* form = field.Get();
  engine::InputField* input = form ? form->Input() : nullptr;
  if (input) input->onSubmit.Subscribe(Lifetime(), [action = std::move(action)](const std::string&) { action(); });
}

void GDPR::OnStart() {
  // Closed until the delayed routine below opens it, so an AskOnFirstLaunch call that comes early
  // doesn't put the window over the starting scene.
  started_ = false;
  BindSubmit(DeleteEmailInput, [this] { SendDeleteRequest(); });
  BindSubmit(ModifyMessageInput, [this] { SendModifyRequest(); });
  Bind(saveButton_, [this] { SaveChoices(false); });
  Bind(deleteButton_, [this] { ShowDeleteWindow(); });
  Bind(modifyButton_, [this] { ShowModifyWindow(); });
  Bind(sureConfirmButton_, [this] { SaveChoices(true); });
  Bind(sureBackButton_, [this] { BackToSettings(); });
  Bind(bannerButton_, [this] { ShowWindow(); });
  Bind(deleteStatus_.sendButton, [this] { SendDeleteRequest(); });
  Bind(modifyStatus_.sendButton, [this] { SendModifyRequest(); });
  for (const auto& back : backButtons_) Bind(back, [this] { BackToSettings(); });
  ShowStatus(deleteStatus_, RequestState::Idle);
  ShowStatus(modifyStatus_, RequestState::Idle);
  SetActive(BannerObject, false);
  // Runs after the banner was switched off, since ShowBanner can only turn it on.
  ShowBanner();
  // The location's own start opens and closes what it needs first (the cover, the offline
  // earnings); the question comes once the island shows.
  StartRoutine([](engine::Handle<GDPR> self) -> engine::Routine {
    // The lambda takes the handle as a parameter and captures nothing: a parameter is kept in the
    // coroutine's frame across the wait, while captures would go with the temporary lambda. The
    // handle is looked up again afterwards, as the component may be gone by then.
    co_await engine::RealSeconds(kAskDelay);
    GDPR* gdpr = self.Get();
    if (!gdpr) co_return;
    gdpr->started_ = true;
    gdpr->AskOnFirstLaunch();
  }(HandleAs<GDPR>()));
}

// Opens the window by itself when the start delay is over, the first-launch flag is still 1 and
// the last known country code counts as European. It can be called repeatedly: asked_ stops a
// second question in this run, and ShowWindow clears the stored flag for later runs. When the
// country is not European yet, asked_ stays false, so a later call with a new code can still ask.
void GDPR::AskOnFirstLaunch() {
  if (!started_) return;  // the scene's start asks in a moment
  if (asked_ || !ConsentFlags::FirstLaunch(GetWorld())) return;
  if (!GEO::IsEuropeanCountry(GEO::LastGeoCode(GetWorld()))) return;
  asked_ = true;
  ShowWindow();
}

// ---- the window ----------------------------------------------------------------------------

void GDPR::ShowWindow() {
  // The ads facade's close action: it reads the flags at its next start, so nothing to do.
  ShowWindow(nullptr);
  HideBanner();
}

// Opens the window on its settings page with the stored choices. Showing it is enough to end the
// first launch, whether or not the player saves anything. The callback replaces an earlier one and
// is kept until HideWindow runs it.
void GDPR::ShowWindow(std::function<void()> closeCallback) {
  engine::World& world = GetWorld();
  engine::PreferenceStore& store = UtilityHelper::SaveStore(world);
  if (store.GetInt(ConsentFlags::FirstLaunchKey, 1) != 0) store.SetInt(ConsentFlags::FirstLaunchKey, 0);
  onWindowClosed_ = std::move(closeCallback);
  // Set without notifying, because this only mirrors the stored flags and is not a choice by the
  // player.
  if (engine::Toggle* ads = AdsToggle.Get()) ads->SetIsOnWithoutNotify(ConsentFlags::AdsAllowed(world));
  if (engine::Toggle* analytics = AnalyticsToggle.Get())
    analytics->SetIsOnWithoutNotify(ConsentFlags::AnalyticsAllowed(world));
  ChangeTab(TabType::Settings);
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ChangeWindow(kWindowIndex);
  EventCounters::Of(world).Add("consentRequests");
}

void GDPR::HideWindow() {
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->CloseAllWindows();
  // The callback is moved to a local and the member cleared before it runs, so it runs once, and a
  // callback that opens the window again doesn't have its new close action erased here.
  std::function<void()> action = std::move(onWindowClosed_);
  onWindowClosed_ = nullptr;
  if (action) action();
}

// Shows one of the four pages and hides the other three, then fills in what the new page needs.
// The identifier is written again each time a request page opens, replacing what its field held;
// the name, email and message fields are left as they were.
void GDPR::ChangeTab(TabType tab) {
  tab_ = tab;
  SetActive(SettingsTab, tab == TabType::Settings);
  SetActive(DeleteDataTab, tab == TabType::DeleteData);
  SetActive(AccessModifyTab, tab == TabType::AccessModifyData);
  SetActive(DeleteDataSureTab, tab == TabType::DeleteDataSure);
  if (tab == TabType::DeleteData) {
    SetField(DeleteIDFAInput, IDFA);
    // The label keeps its text when it is missing a help address to point to.
    if (engine::Label* link = LabelIn(DeleteResetLink.Get()); link && !helpLink_.empty())
      link->SetText(fmt::format("<link=\"{}\">{}</link>", helpLink_,
                                LocalizationManager::Of(GetWorld()).Localize("GDPR.ResetLink")));
  } else if (tab == TabType::AccessModifyData) {
    SetField(ModifyIDFAInput, IDFA);
  }
}

// Stores the toggles and closes the window, unless both are off and force is false: then nothing
// is stored and the confirmation page opens. With ads on and analytics off, 1 and 0 are stored at
// once. With both off, the first call leads to the confirmation page, whose confirm button calls
// again with force true and stores 0 and 0.
void GDPR::SaveChoices(bool force) {
  // A toggle missing from the scene counts as off.
  const bool ads = AdsToggle && AdsToggle->IsOn();
  const bool analytics = AnalyticsToggle && AnalyticsToggle->IsOn();
  if (force || ads || analytics) {
    engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
    // Written only on a change. The default of 1 matches ConsentFlags, so on a fresh save a toggle
    // left on writes nothing and the key stays absent.
    if (store.GetInt(ConsentFlags::AdsAllowedKey, 1) != (ads ? 1 : 0)) store.SetInt(ConsentFlags::AdsAllowedKey, ads ? 1 : 0);
    if (store.GetInt(ConsentFlags::AnalyticsAllowedKey, 1) != (analytics ? 1 : 0))
      store.SetInt(ConsentFlags::AnalyticsAllowedKey, analytics ? 1 : 0);
    HideWindow();
  } else {
    ChangeTab(TabType::DeleteDataSure);
  }
  // Reads the stored flags, so after a confirmed refusal the banner appears, while on the way to
  // the confirmation page it still follows the earlier choice.
  ShowBanner();
}

// ---- the banner ----------------------------------------------------------------------------

void GDPR::ShowBanner() {
  engine::World& world = GetWorld();
  // Both consents must be off; one that is still allowed keeps the banner from being shown. This
  // never hides a banner that is already up.
  if (!ConsentFlags::AdsAllowed(world) && !ConsentFlags::AnalyticsAllowed(world)) SetActive(BannerObject, true);
}

void GDPR::HideBanner() {
  engine::SceneObject* banner = BannerObject.Get();
  // An inactive banner needs no timer, so opening the window without a banner starts no routine.
  if (!banner || !banner->ActiveSelf()) return;
  const engine::Handle<engine::SceneObject> handle = BannerObject;
  StartRoutine([](engine::Handle<engine::SceneObject> target) -> engine::Routine {
    // Its close animation runs in real time: a paused game still clears the banner.
    co_await engine::RealSeconds(0.5);
    // The banner's object may have been destroyed during the half second, so the handle is
    // resolved again after the wait.
    if (engine::SceneObject* object = target.Get()) object->SetActive(false);
  }(handle));
}

// ---- data requests -------------------------------------------------------------------------

std::string GDPR::DeleteMessage(std::string_view name, std::string_view email, std::string_view idfa) {
  // The fields are joined with HTML breaks as one message text; the encoding for the form body
  // comes later, in RequestBody.
  return fmt::format("Type: <b>Delete Request</b><br><br>Name: {}<br>Email: {}<br>IDFA: {}", name, email, idfa);
}

std::string GDPR::ModifyMessage(std::string_view name, std::string_view message, std::string_view idfa) {
  return fmt::format("Type: <b>Modify Request</b><br><br>Name: {}<br>Message: {}<br>IDFA: {}", name, message, idfa);
}

std::string GDPR::RequestBody(std::string_view productName, std::string_view message) {
  // The two values are encoded one by one, while the separators stay plain, so an ampersand typed
  // in a message doesn't begin another form field.
  return "space=gdpr&action=email&game=" + PercentEncode(productName) + "&message=" + PercentEncode(message);
}

// A check of shape, not of existence: at most 254 characters, exactly one @ with 1 to 64
// characters before it, no spaces or control characters, and a dotted domain without empty parts.
bool GDPR::IsPlausibleEmail(std::string_view email) {
  if (email.size() > 254) return false;
  const size_t at = email.find('@');
  if (at == std::string_view::npos || at == 0 || at > 64 || email.find('@', at + 1) != std::string_view::npos)
    return false;
  // The cast matters where char is signed: bytes of 0x80 and above would be negative there and be
  // refused as control characters.
  for (const char c : email)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  const std::string_view domain = email.substr(at + 1);
  if (domain.find('.') == std::string_view::npos) return false;
  // Every label of the domain has something in it: no "a@.b", "a@b.", "a@b..c".
  size_t start = 0;
  // The bound includes domain.size() so that an empty last part is seen. For "b." the first dot is
  // at 1 and start becomes 2, equal to the size; the search then gives 2 as well, and the address
  // is refused. For "b.c" the parts end at 1 and 3, start becomes 4 and the loop ends.
  while (start <= domain.size()) {
    const size_t dot = std::min(domain.find('.', start), domain.size());
    if (dot == start) return false;
    start = dot + 1;
  }
  return true;
}

void GDPR::SendDeleteRequest() {
  const std::string name = FieldText(DeleteNameInput);
  // A name made of spaces alone counts as missing.
  if (name.find_first_not_of(' ') == std::string::npos || !IsPlausibleEmail(FieldText(DeleteEmailInput))) {
    // A running request keeps its state: changing Sending to Incomplete would enable the button
    // again and let a second request start.
    if (deleteState_ == RequestState::Sending) return;
    deleteState_ = RequestState::Incomplete;
    ShowStatus(deleteStatus_, deleteState_);
    return;
  }
  // The fields are cleared only when the request succeeded, so after a failure the player can send
  // again without retyping. The identifier stays in either case.
  Send(DeleteMessage(FieldText(DeleteNameInput), FieldText(DeleteEmailInput), FieldText(DeleteIDFAInput)),
       deleteState_, deleteStatus_, [this] {
         if (FormField* f = DeleteNameInput.Get()) f->Clear();
         if (FormField* f = DeleteEmailInput.Get()) f->Clear();
       });
}

// Uses its own state and status, so it can be in flight together with a delete request.
void GDPR::SendModifyRequest() {
  Send(ModifyMessage(FieldText(ModifyNameInput), FieldText(ModifyMessageInput), FieldText(ModifyIDFAInput)),
       modifyState_, modifyStatus_, [this] {
         if (FormField* f = ModifyNameInput.Get()) f->Clear();
         if (FormField* f = ModifyMessageInput.Get()) f->Clear();
       });
}

// Posts one message and carries its state from Sending to Sent or Failed, updating the label and
// button at each step. A call during Sending is ignored, which keeps each form to one request at a
// time. The state and status must be members of this component, because the callback uses their
// addresses after this method has returned.
void GDPR::Send(std::string message, RequestState& state, Status& status, std::function<void()> onSent) {
  if (state == RequestState::Sending) return;
  auto* http = GetWorld().FindService<engine::HttpClient>();
  // Without a usable address or an HTTP service no request starts; the state becomes Failed at
  // once, and the player can press the button again.
  if (apiUrl_.empty() || !AllowedEndpoint(apiUrl_) || !http) {
    engine::Log::Error(apiUrl_.empty() ? "Data request not sent: settings/consent.json gives no \"apiUrl\""
                                       : "Data request not sent: \"apiUrl\" is neither https nor this machine");
    state = RequestState::Failed;
    ShowStatus(status, state);
    return;
  }
  std::string url = apiUrl_;
  // The address may be given with or without its closing slash; the path is joined with one either
  // way.
  if (!url.ends_with('/')) url += '/';
  url += "api/index.php";
  state = RequestState::Sending;
  ShowStatus(status, state);
  const std::weak_ptr<bool> alive = alive_;
  RequestState* target = &state;
  Status* shown = &status;
  http->Post(url, RequestBody(productName_, message), "application/x-www-form-urlencoded", requestTimeout_,
             [this, alive, target, shown, onSent = std::move(onSent)](const engine::HttpResponse& response) {
               // Checked first, because this, target and shown all point into the component, which
               // may have been destroyed while the request was under way.
               if (alive.expired()) return;
               if (response.ok) {
                 engine::Log::Info("Data request sent");
                 *target = RequestState::Sent;
                 onSent();
               } else {
                 engine::Log::Error(fmt::format(
                     "Data request failed: {}",
                     response.statusCode ? fmt::format("HTTP {}", response.statusCode) : "no answer"));
                 *target = RequestState::Failed;
               }
               ShowStatus(*shown, *target);
             });
}

// Makes the button and label agree with the state. The button is disabled while Sending and
// enabled in every other state, so a failed or incomplete request can be tried again. Either part
// may be missing from the scene.
void GDPR::ShowStatus(Status& status, RequestState state) {
  if (engine::SceneObject* button = status.sendButton.Get())
    if (auto* control = button->GetComponent<engine::Button>()) control->SetInteractable(state != RequestState::Sending);
  engine::Label* label = LabelIn(status.label.Get());
  if (!label) return;
  const char* key = state == RequestState::Sending ? "GDPR.Sending"
                    : state == RequestState::Sent  ? "GDPR.Sent"
                    : state == RequestState::Failed ? "GDPR.Failed"
                    : state == RequestState::Incomplete ? "GDPR.Incomplete"
                                                    : nullptr;
  // Idle has no key and clears the text; Failed, for instance, shows "GDPR.Failed" in the player's
  // language, in red.
  label->SetText(key ? LocalizationManager::Of(GetWorld()).Localize(key) : std::string());
  const bool bad = state == RequestState::Failed || state == RequestState::Incomplete;
  label->SetColor(bad ? glm::vec4(1.0f, 0.45f, 0.4f, 1.0f)
                                                : glm::vec4(0.3f, 0.76f, 0.35f, 1.0f));
}

// ---- the privacy button --------------------------------------------------------------------

GDPRButton* GDPRButton::Instance(engine::World& world) { return world.FindFirst<GDPRButton>(true); }

void GDPRButton::Load(engine::Fields& f) { f.Ref("ButtonObject", ButtonObject); }

void GDPRButton::OnStart() {
  if (engine::SceneObject* object = ButtonObject.Get())
    if (auto* control = object->GetComponent<engine::Button>()) control->onClick.Subscribe(Lifetime(), [this] { OpenWindow(); });
  Redraw();
}

// Shows the button for European country codes. The code held by a GEO object is preferred; when
// there is none or it is empty, the last stored code decides, so the button can be right before a
// new answer arrives.
void GDPRButton::Redraw() {
  const GEO* geo = GEO::Instance(GetWorld());
  const std::string code = geo && !geo->Info.Data.Code.empty() ? geo->Info.Data.Code : GEO::LastGeoCode(GetWorld());
  SetActive(ButtonObject, GEO::IsEuropeanCountry(code));
}

void GDPRButton::OpenWindow() {
  // The overload without a callback also takes the banner away, so the button and the banner open
  // the window in the same manner.
  if (GDPR* gdpr = GDPR::Instance(GetWorld())) gdpr->ShowWindow();
}

}  // namespace game
