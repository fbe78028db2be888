// review_handler.cpp - the question, the community popup and their timing.
#include "game/features/review/review_handler.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/single_instance.h"
#include "engine/object/world.h"
#include "engine/platform/device.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/event_counters.h"
#include "game/core/utility_helper.h"
#include "game/services/localization/localization_manager.h"
#include "game/ui/panels/ui_panels_controller.h"

namespace game {

// Runs two popups, a question and a community offer, whose answers are kept in the save store.
// OnCreate wires the buttons; OnStart reads the saved answers and starts FirstLook, which leads to
// the timed ShowRoutine or straight to the community popup. ShowDue opens the question and,
// through _comunityPending, holds the community popup back until SetReviewState has taken the
// answer. Presses come back through SetReviewState and CheckComunityAds, which update the store.
ReviewHandler* ReviewHandler::Instance() {
  static engine::SingleInstance<ReviewHandler> instance;
  return instance.Get();
}

void ReviewHandler::Load(engine::Fields& f) {
  _dialogIndex = f.Int("_dialogIndex", _dialogIndex);
  _comunityIndex = f.Int("_comunityIndex", _comunityIndex);
  _androidLink = f.String("_androidLink", _androidLink);
  f.Ref("_rateButton", _rateButton);
  f.Ref("_laterButton", _laterButton);
  f.Ref("_joinButton", _joinButton);
  f.Ref("_noThanksButton", _noThanksButton);
  f.Ref("_laterText", _laterText);
  f.Ref("_noThanksText", _noThanksText);
}

void ReviewHandler::LocalizeButtons() {
  const LocalizationManager& texts = LocalizationManager::Of(GetWorld());
  if (engine::Label* later = _laterText.Get()) later->SetText(texts.Localize("Review.Later"));
  if (engine::Label* no = _noThanksText.Get()) no->SetText(texts.Localize("Community.NoThanks"));
}

void ReviewHandler::OnCreate() {
  // SetReviewState(true) runs whether or not a page opened, because OpenReview reports nothing
  // back.
  if (engine::Button* rate = _rateButton.Get()) rate->onClick.Subscribe(Lifetime(), [this] {
    OpenReview();
    SetReviewState(true);
  });
  if (engine::Button* later = _laterButton.Get()) later->onClick.Subscribe(Lifetime(), [this] { SetReviewState(false); });
  if (engine::Button* join = _joinButton.Get()) join->onClick.Subscribe(Lifetime(), [this] { CheckComunityAds(true); });
  if (engine::Button* no = _noThanksButton.Get()) no->onClick.Subscribe(Lifetime(), [this] { CheckComunityAds(false); });
  LocalizeButtons();
  LocalizationManager::Of(GetWorld()).LocalizationChanged.Subscribe(Lifetime(), [this] { LocalizeButtons(); });
}

void ReviewHandler::OnStart() {
  const engine::PreferenceStore& store = UtilityHelper::SaveStore(GetWorld());
  reviewQuestionState = store.GetInt(StateKey, 0);
  if (reviewQuestionState < 0) {
    engine::Log::Error(fmt::format("Review: saved state {} can't be below zero; read as 0", reviewQuestionState));
    reviewQuestionState = 0;
  }
  // Takes the stored number before the correction to 0: with -3 in the store, reviewQuestionState
  // is 0 but _savedState is -3, so SaveState sees a difference and can write.
  _savedState = store.GetInt(StateKey, 0);
  _comunityAnswered = store.GetInt(ComunityKey, 0) == 1;
  StartRoutine(FirstLook());
}

engine::Routine ReviewHandler::FirstLook() {
  co_await engine::Seconds(kFirstLook);
  // In states 0 and 1 the question may still come, so the community popup isn't opened from here;
  // ShowDue brings it in its turn.
  if (reviewQuestionState <= 1) {
    StartShow(kFirstWait);
  } else if (!_comunityAnswered) {
    ShowComunity();
  }
}

void ReviewHandler::StartShow(float wait) {
  // Ends an earlier wait first, so StartShow leaves one ShowRoutine running and _showAt belongs to
  // it.
  HideReviewPanel();
  _showRoutine = StartRoutine(ShowRoutine(wait));
}

void ReviewHandler::HideReviewPanel() {
  StopRoutine(_showRoutine);
  _showAt = -1.0;
}

double ReviewHandler::ShowDueIn() const {
  // A look already due gives 0, so it can't be mistaken for the -1 of no pending show.
  return _showAt < 0.0 ? -1.0 : std::max(0.0, _showAt - GetWorld().GetClock().Time());
}

engine::Routine ReviewHandler::ShowRoutine(float wait) {
  for (;;) {
    // Set on each round so that ShowDueIn follows the coming look: a wait of 120 begun at second
    // 10 gives 130, and if the tutorial still runs then, the next look is at 190.
    _showAt = GetWorld().GetClock().Time() + wait;
    co_await engine::Seconds(wait);
    // A player still in the first guided steps isn't asked yet: look again in a minute.
    const TutorialSteps* tutorial = FindFeature<TutorialSteps>(GetWorld());
    // A world without a tutorial has nothing to wait for, so the question goes ahead.
    if (!tutorial || tutorial->FirstTutorialEnded()) break;
    wait = kTutorialWait;
  }
  _showAt = -1.0;
  ShowDue();
}

void ReviewHandler::ShowDue() {
  UIPanelsController* panels = UIPanelsController::Instance();
  if (!panels) return;
  if (reviewQuestionState <= 1) {
    panels->ShowPopup(_dialogIndex);
    EventCounters::Of(GetWorld()).Add("reviewAsked");
    // The community card waits for the answer: two cards never stack.
    _comunityPending = !_comunityAnswered;
    return;
  }
  if (!_comunityAnswered) ShowComunity();
}

void ReviewHandler::ShowComunity() {
  _comunityPending = false;
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ShowPopup(_comunityIndex);
}

void ReviewHandler::SaveState() {
  if (reviewQuestionState == _savedState) return;
  UtilityHelper::SaveStore(GetWorld()).SetInt(StateKey, reviewQuestionState);
  _savedState = reviewQuestionState;
}

void ReviewHandler::SetReviewState(bool goTo) {
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_dialogIndex);
  if (goTo) {
    // From 0 this gives 2 and from 1 it gives 3, both beyond the <= 1 tests that let the question
    // show.
    reviewQuestionState += 2;
  } else {
    reviewQuestionState += 1;
    if (reviewQuestionState == 1) {
      StartShow(kLaterWait);
    } else {
      reviewQuestionState += 2;  // the second "later" is the last
    }
  }
  SaveState();
  // Comes last, after the question's popup has been told to close and its answer is saved.
  if (_comunityPending) ShowComunity();
}

void ReviewHandler::OpenReview() {
  if (_androidLink.empty()) return;
  const engine::Device* device = GetWorld().FindService<engine::Device>();
  if (!device) {
    engine::Log::Error("Review: no device to open the store page with");
    return;
  }
  if (device->OpenUrl(_androidLink)) EventCounters::Of(GetWorld()).Add("linksOpened");
}

void ReviewHandler::CheckComunityAds(bool go) {
  if (UIPanelsController* panels = UIPanelsController::Instance()) panels->ClosePopup(_comunityIndex);
  _comunityPending = false;
  // One answer, one payment: a second press while the card closes pays nothing more.
  if (_comunityAnswered) return;
  // Recorded before the branch on `go`, so a refusal settles the offer just as joining does, only
  // without diamonds.
  _comunityAnswered = true;
  UtilityHelper::SaveStore(GetWorld()).SetInt(ComunityKey, 1);
  if (!go) return;
  if (RewardDelivery* shop = FindFeature<RewardDelivery>(GetWorld()))
    shop->OnPurchaseComplete(kComunityDiamonds, 0, 0, 0, 0, true);
  else
    engine::Log::Error("Review: no reward panel to pay the community diamonds");
}

}  // namespace game
