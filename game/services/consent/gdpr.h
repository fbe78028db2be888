// gdpr.h - the consent window (window 17): the ads and analytics switches, the notice banner
// shown while both are refused, and the two forms that ask the maker for a player's data or
// for its deletion.
//
//   GDPR::Instance(world)->ShowWindow();                 // from the privacy button
//   GDPR::Instance(world)->ShowWindow([] { ... });       // with a close action of its own
//
// The stored flags are ConsentFlags' (consent_flags.h); every service reads them where its
// behaviour lives (the analytics records nothing without "GPDR_AnalyticsAllowed").
//
// Data requests go to "apiUrl" of content/settings/consent.json + "/api/index.php" as an
// HTTPS POST whose form body is space=gdpr&action=email&game=<productName>&message=<text>,
// every value percent-encoded; nothing of the player's rides in the address. It waits at most
// "requestTimeout" seconds (15). The page says
// "sending", then "sent" (the form empties) or "failed" (the form keeps what was typed, to try
// again). An empty or refused address fails at once. A deletion request with no name or an
// e-mail that can't be one (IsPlausibleEmail) is not sent: the page asks for it and keeps
// the form. Enter in a form's last field sends it, as its button does. The log says only that a request went
// or failed, never what it carried.
//
// One per location scene (the window lives in the location's panel stack); a first start in
// the European region opens it once (AskOnFirstLaunch, from the region lookup or the scene's
// start).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"

namespace engine {
class SceneObject;
class Toggle;
}  // namespace engine

namespace game {

class FormField;

class GDPR final : public engine::Component {
 public:
  enum class TabType : int { Settings = 0, DeleteData = 1, AccessModifyData = 2, DeleteDataSure = 3 };
  enum class RequestState : int { Idle, Sending, Sent, Failed, Incomplete };
  static constexpr int kWindowIndex = 17;
  static constexpr double kRequestTimeout = 15.0;
  static constexpr double kAskDelay = 1.0;  // real seconds after the scene's start

  engine::Handle<engine::SceneObject> SettingsTab, DeleteDataTab, AccessModifyTab, DeleteDataSureTab;
  engine::Handle<engine::Toggle> AdsToggle, AnalyticsToggle;
  engine::Handle<FormField> DeleteIDFAInput, DeleteNameInput, DeleteEmailInput;
  engine::Handle<engine::SceneObject> DeleteResetLink;  // its label shows the help page link
  engine::Handle<FormField> ModifyIDFAInput, ModifyNameInput, ModifyMessageInput;
  engine::Handle<engine::SceneObject> BannerObject;
  std::string IDFA;  // the advertising identifier (this machine's id)

  static GDPR* Instance(engine::World& world);

  void ShowWindow();
  void ShowWindow(std::function<void()> closeCallback);
  void ShowDeleteWindow() { ChangeTab(TabType::DeleteData); }
  void ShowModifyWindow() { ChangeTab(TabType::AccessModifyData); }
  void BackToSettings() { ChangeTab(TabType::Settings); }
  void SaveChoices(bool force);
  void SendDeleteRequest();
  void SendModifyRequest();
  void HideWindow();
  void ShowBanner();
  void HideBanner();
  // Opens the window when this is a first start and the stored region is European.
  void AskOnFirstLaunch();

  TabType CurrentTab() const { return tab_; }
  RequestState DeleteRequestState() const { return deleteState_; }
  RequestState ModifyRequestState() const { return modifyState_; }
  static std::string DeleteMessage(std::string_view name, std::string_view email, std::string_view idfa);
  static std::string ModifyMessage(std::string_view name, std::string_view message, std::string_view idfa);
  // One "@" between a local part and a dotted domain, no spaces, no empty labels, within the
  // lengths mail allows (64 before the "@", 254 in all). A typing check, not a mailbox check.
  static bool IsPlausibleEmail(std::string_view email);
  // The POST's form body for `message`.
  static std::string RequestBody(std::string_view productName, std::string_view message);

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  struct Status {
    engine::Handle<engine::SceneObject> label;
    engine::Handle<engine::SceneObject> sendButton;
  };
  void ChangeTab(TabType tab);
  void Send(std::string message, RequestState& state, Status& status, std::function<void()> onSent);
  void ShowStatus(Status& status, RequestState state);
  void Bind(const engine::Handle<engine::SceneObject>& button, std::function<void()> action);
  void BindSubmit(const engine::Handle<FormField>& field, std::function<void()> action);

  TabType tab_ = TabType::Settings;
  RequestState deleteState_ = RequestState::Idle;
  RequestState modifyState_ = RequestState::Idle;
  Status deleteStatus_, modifyStatus_;
  std::function<void()> onWindowClosed_;
  engine::Handle<engine::SceneObject> saveButton_, deleteButton_, modifyButton_, sureConfirmButton_, sureBackButton_,
      bannerButton_;
  std::vector<engine::Handle<engine::SceneObject>> backButtons_;
  std::string productName_;
  std::string apiUrl_;
  std::string helpLink_;
  double requestTimeout_ = kRequestTimeout;
  bool asked_ = false;
  bool started_ = false;  // the scene's start is over: the window may open on its own
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The privacy button: shown only for a European region.
class GDPRButton final : public engine::Component {
 public:
  engine::Handle<engine::SceneObject> ButtonObject;

  static GDPRButton* Instance(engine::World& world);
  void Redraw();
  void OpenWindow();

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;
};

}  // namespace game
