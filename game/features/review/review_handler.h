// review_handler.h - asks a player who has been through the first steps whether they like
// the game and would rate it, and offers the one-time community popup.
//
//   ReviewHandler* review = ReviewHandler::Instance();
//   review->SetReviewState(true);    // the question's "rate" button (also opens the store page)
//   review->CheckComunityAds(true);  // the community popup's "join": 15 diamonds, once
//
// Ten seconds into a location it looks at the answer. Not answered yet, or answered "later"
// once: the question comes 120 s after that, or, while the first part of the tutorial still
// runs, every 60 s until that part is over. Answered "later" once more (or "rate"), it never
// comes again. The community popup comes with the question (after it, when both are due:
// two cards never stack) and at every later start until one of its buttons is pressed.
// The timed interstitials of the game controller wait for a state above 0 (ReviewPrompt).
//
// Saved keys (written only when they change):
//   "review_question_state"  integer, default 0: 0 never answered, 1 "later" once, 2 or more
//                            finished ("later" twice makes 4, "rate" adds 2)
//   "comunity_ads"           integer, 1: the community popup has been answered
//
// Authored fields: "_dialogIndex" (the question popup, 14), "_comunityIndex" (7),
// "_androidLink" (the store page "rate" opens; empty opens nothing), "_rateButton",
// "_laterButton" (the question's buttons), "_joinButton", "_noThanksButton" (the community
// popup's), "_laterText", "_noThanksText" (their labels: "Review.Later",
// "Community.NoThanks"). Counter: "reviewAsked" each time the question shows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/handle.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "game/core/feature_operations.h"

namespace engine {
class Button;
class Label;
}

namespace game {

class ReviewHandler final : public engine::Component, public ReviewPrompt {
 public:
  static constexpr std::string_view StateKey = "review_question_state";
  static constexpr std::string_view ComunityKey = "comunity_ads";
  static constexpr float kFirstLook = 10.0f;    // s after the start
  static constexpr float kFirstWait = 120.0f;   // s after the first look
  static constexpr float kTutorialWait = 60.0f; // s between looks while the first steps run
  static constexpr float kLaterWait = 300.0f;   // s after the first "later"
  static constexpr int32_t kComunityDiamonds = 15;

  static ReviewHandler* Instance();

  int32_t reviewQuestionState = 0;
  int32_t _dialogIndex = 14;
  int32_t _comunityIndex = 7;
  std::string _androidLink;

  // The question's buttons: true "rate", false "later".
  void SetReviewState(bool goTo);
  // Opens the store page, when there is one.
  void OpenReview();
  // The community popup's buttons: the answer is kept; `go` pays 15 diamonds.
  void CheckComunityAds(bool go);
  // Stops the pending show.
  void HideReviewPanel();

  bool ComunityAnswered() const { return _comunityAnswered; }
  // Game seconds until the pending show looks again (-1: none pending).
  double ShowDueIn() const;

  int32_t ReviewQuestionState() const override { return reviewQuestionState; }

  void Load(engine::Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  engine::Routine FirstLook();
  engine::Routine ShowRoutine(float wait);
  void StartShow(float wait);
  void ShowDue();
  void ShowComunity();
  void SaveState();
  void LocalizeButtons();

  engine::Handle<engine::Button> _rateButton, _laterButton, _joinButton, _noThanksButton;
  engine::Handle<engine::Label> _laterText, _noThanksText;
  engine::RoutineHandle _showRoutine;
  double _showAt = -1.0;         // game time of the pending show's look
  bool _comunityAnswered = false;
  bool _comunityPending = false; // due, waiting for the question to be answered
  int32_t _savedState = 0;
};

}  // namespace game
