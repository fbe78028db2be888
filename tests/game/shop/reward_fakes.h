// reward_fakes.h - stand-ins for the features a reward reaches: the wheel's spins, time
// travel, the ad network and the device's reminders, as components a test scene places when it wants them.
//
//   world.FindService<engine::ComponentRegistry>() ... RegisterRewardFakes(registry);
//   {"id": "ads", "components": [{"type": "FakeAds"}]}
//   FakeAds* ads = ...; ads->outcome = FakeAds::Outcome::ClosedEarly;
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/component.h"
#include "engine/scene/component_registry.h"
#include "game/core/feature_operations.h"

namespace test {

class FakeSpinWallet : public engine::Component, public game::SpinWallet {
 public:
  std::vector<int32_t> added;
  void AddFreeSpins(int32_t count) override { added.push_back(count); }
};

class FakeTimeTravel : public engine::Component, public game::TimeTravelOperations {
 public:
  std::vector<int32_t> travels;  // seconds of each
  void TimeBoostSimple(int32_t seconds) override { travels.push_back(seconds); }
};

// A rewarded video that is always loaded (unless `loaded` is off) and ends as `outcome` says,
// or stays on screen with `hold` until Finish.
class FakeAds : public engine::Component, public game::AdsOperations {
 public:
  enum class Outcome { WatchedToEnd, ClosedEarly };
  bool loaded = true;
  bool hold = false;
  Outcome outcome = Outcome::WatchedToEnd;
  int shows = 0;

  bool Loaded(AdType) const override { return loaded; }
  void Show(AdType, std::function<void()> onCompleted, std::function<void()> onClosed) override {
    if (!loaded) return;
    ++shows;
    completed_ = std::move(onCompleted);
    closed_ = std::move(onClosed);
    if (!hold) Finish(outcome);
  }
  void Finish(Outcome how) {
    auto completed = std::move(completed_);
    auto closed = std::move(closed_);
    if (how == Outcome::WatchedToEnd && completed) completed();
    if (how == Outcome::ClosedEarly && closed) closed();
  }

 private:
  std::function<void()> completed_, closed_;
};

class FakeReminders : public engine::Component, public game::NotificationScheduler {
 public:
  struct Reminder {
    std::string message;
    int64_t seconds;
  };
  std::vector<Reminder> scheduled;
  void AddNotification(std::string_view message, int32_t delay, game::TimeDelayType timeType) override {
    scheduled.push_back({std::string(message), int64_t{delay} * static_cast<int64_t>(timeType)});
  }
};

inline void RegisterRewardFakes(engine::ComponentRegistry& registry) {
  registry.Register<FakeSpinWallet>("FakeSpinWallet");
  registry.Register<FakeTimeTravel>("FakeTimeTravel");
  registry.Register<FakeAds>("FakeAds");
  registry.Register<FakeReminders>("FakeReminders");
}

}  // namespace test
