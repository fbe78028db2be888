// habit_tasks.cpp - a keen player's tasks: takes the fifth-video bonus as soon as it shows,
// opens the tasks window when its badge lights, claims every finished task (doubled with a
// video when one is offered), looks at the challenge now and then and claims it when done.
// Windows are closed again at once, so the economy never waits on them.
#include "apps/island-sim/habit_tasks.h"

#include <string>

#include "engine/ui/ui_system.h"

namespace sim {

namespace {

constexpr double kLookEvery = 2.0;        // seconds between looks at the badges
constexpr double kChallengeEvery = 90.0;  // the challenge is opened this often without a badge
constexpr double kVideoPatience = 3.0;    // a video button that brought no video: claim plainly
constexpr int kMaxRows = 64;

const char* const kAdTake = "AdTaskPopup/PopupCard/Card/MainButton";
const char* const kRewardPopup = "TaskRewardPopup";
const char* const kRewardVideo = "TaskRewardPopup/PopupCard/Card/VideoButton";
const char* const kRewardClaim = "TaskRewardPopup/PopupCard/Card/MainButton";
const char* const kTasksWindow = "TasksWindow";
const char* const kTasksClose = "TasksWindow/WindowCard/Card/CloseButton";
const char* const kChallengeWindow = "RandomTasksWindow";
const char* const kChallengeClose = "RandomTasksWindow/WindowCard/Card/CloseButton";
const char* const kChallengeClaim = "ClaimButton";

class TasksHabit final : public BotHabit {
 public:
  const char* Name() const override { return "tasks"; }

  void OnNewLocation(BotContext& bot) override {
    nextLook_ = bot.time + kLookEvery;
    nextChallenge_ = bot.time + kChallengeEvery;
    videoPressed_ = -1.0;
  }

  bool Play(BotContext& bot) override {
    engine::UiSystem& ui = bot.ui;
    if (ui.IsVisible(kAdTake) && bot.Press(kAdTake)) return true;  // covered: the look goes on
    if (Shown(ui, kRewardPopup)) return ClaimReward(bot);
    if (Shown(ui, kChallengeWindow)) {
      if (!bot.Press(kChallengeClaim)) bot.Press(kChallengeClose);
      return true;
    }
    if (Shown(ui, kTasksWindow)) return PlayTasksWindow(bot);
    if (bot.time < nextLook_) return false;
    nextLook_ = bot.time + kLookEvery;
    wantChallenge_ = ui.IsVisible("TasksButton/RandomBadge") || bot.time >= nextChallenge_;
    if (!ui.IsVisible("TasksButton/Badge") && !wantChallenge_) return false;
    if (wantChallenge_) nextChallenge_ = bot.time + kChallengeEvery;
    return bot.Press("TasksButton");
  }

 private:
  static bool Shown(engine::UiSystem& ui, const char* path) { return ui.FindUiObject(path) && ui.IsVisible(path); }

  bool ClaimReward(BotContext& bot) {
    // A keen player takes the doubled claim; when no video comes of it, the plain one.
    if (videoPressed_ < 0.0 && bot.Press(kRewardVideo)) {
      videoPressed_ = bot.time;
      return true;
    }
    if (videoPressed_ >= 0.0 && bot.time - videoPressed_ < kVideoPatience) return true;
    videoPressed_ = -1.0;
    bot.Press(kRewardClaim);
    return true;
  }

  bool PlayTasksWindow(BotContext& bot) {
    videoPressed_ = -1.0;
    if (wantChallenge_) {
      wantChallenge_ = false;
      if (bot.Press("RandomTab")) return true;
    }
    // Finished rows move to the top, so the first shown claim button is the one to press.
    for (int i = 0; i < kMaxRows; ++i) {
      const std::string path = "Task" + std::to_string(i) + "/GetButton";
      if (bot.ui.FindUiObject(path) && bot.Press(path)) return true;
    }
    bot.Press(kTasksClose);
    return true;
  }

  double nextLook_ = 0.0;
  double nextChallenge_ = 0.0;
  double videoPressed_ = -1.0;  // game time the reward popup's video button was pressed
  bool wantChallenge_ = false;
};

}  // namespace

std::unique_ptr<BotHabit> MakeTasksHabit() { return std::make_unique<TasksHabit>(); }

}  // namespace sim
