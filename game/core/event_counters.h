// event_counters.h - how many times each kind of thing happened in this run.
//
//   EventCounters::Of(GetWorld()).Add("purchases");
//   EventCounters::Of(world).Get("taps");   // 0 when it never happened
//
// One counter per kind, named in camel case ("taps", "rowPresses", "adsCompleted", ...). The
// headless runner writes them as the report's `events`; tests read them to see that a feature
// really ran through its road. Counting a kind that has been counted before allocates nothing,
// so it is fine in a frame step. The counts are for the run only: nothing is saved.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace game {

class EventCounters {
 public:
  // The world's counters, made the first time they are asked for.
  static EventCounters& Of(engine::World& world);

  void Add(std::string_view kind, int64_t count = 1) {
    auto found = counts_.find(kind);
    if (found == counts_.end()) found = counts_.emplace(std::string(kind), 0).first;
    found->second += count;
  }
  int64_t Get(std::string_view kind) const {
    const auto found = counts_.find(kind);
    return found == counts_.end() ? 0 : found->second;
  }
  // Every kind counted so far, in name order.
  const std::map<std::string, int64_t, std::less<>>& All() const { return counts_; }

 private:
  std::map<std::string, int64_t, std::less<>> counts_;
};

}  // namespace game
