// terms_service_dialog.h - the terms of service on a first start, and the ad-start step that
// follows them.
//
//   start-up: terms accepted before ("accept_termsofservice" = 1)  ->  AdTrackingDialog.Accept()
//             otherwise the popup shows; its accept button is interactable only while every
//             toggle is on; AcceptConsent saves the acceptance and goes on to Accept()
//   Accept:   hides the popup, AdsController.Init(), AuntificationController.Init()
//
// The popup is an object of the scene (the template ui/TermsPopup): its toggles ("Toggle0",
// "Toggle1", ...), "AcceptButton" and the labels "Title", "Body", "Toggle<i>/Label" and
// "AcceptButton/Label" are found by name under it unless "_toggles" and "_button" are
// authored. The body names the terms and privacy addresses of content/settings/links.json as
// links; a HyperLinksHandler on it opens them.
//
// TermsServiceDialog fields: "_dialogID" (the popup's number in the panel stack, kept for
// it), "_popup" (the popup object), "_button", "_toggles", "_adTrackingDialog".
// AdTrackingDialog fields: "_dialogID", "_popup", "_adsController", "_auntificationController"
// (each found in the world when left out).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace engine {
class Button;
class Toggle;
class SceneObject;
}  // namespace engine

namespace game {

class AdsController;
class AuntificationController;

// A world service: this run counts the terms as accepted without asking and saves nothing
// (headless runs and tests; the window asks).
struct TermsAcceptedForRun {};

class AdTrackingDialog final : public engine::Component {
 public:
  int32_t _dialogID = 0;
  engine::Handle<engine::SceneObject> _popup;
  engine::Handle<AdsController> _adsController;
  engine::Handle<AuntificationController> _auntificationController;

  // For interface bindings: the same as Accept.
  void Init() { Accept(); }
  // Closes the popup, starts the ads and the start-up routine. Once: later calls do nothing.
  void Accept();
  bool Accepted() const { return accepted_; }

  void Load(engine::Fields& fields) override;

 private:
  bool accepted_ = false;
};

class TermsServiceDialog final : public engine::Component {
 public:
  int32_t _dialogID = 0;
  engine::Handle<engine::SceneObject> _popup;
  engine::Handle<engine::Button> _button;
  std::vector<engine::Handle<engine::Toggle>> _toggles;
  engine::Handle<AdTrackingDialog> _adTrackingDialog;

  // The accept button is interactable exactly when every toggle is on.
  void CheckAception();
  // With every toggle on: saves the acceptance, closes the popup and starts the ads and the
  // loading. Otherwise nothing happens.
  void AcceptConsent();
  bool AllTogglesOn() const;

  void Load(engine::Fields& fields) override;

 protected:
  void OnStart() override;

 private:
  void FindControls();
  void Localize();
  AdTrackingDialog* Tracking();
};

}  // namespace game
