// Routines and timed calls on a hand-driven clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/world.h"

namespace engine {
namespace {

class Host : public Component {};

struct Fixture : ::testing::Test {
  World world;
  SceneObject* object = world.CreateObject("host");
  Host* host = object->AddComponent<Host>();
  std::vector<std::string> steps;

  void Frames(int count, double dt = 0.1) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }
};

Routine Waits(std::vector<std::string>* steps) {
  steps->push_back("first");
  co_await Seconds(1.0);
  steps->push_back("after 1s");
  co_await NextFrame();
  steps->push_back("next frame");
}

TEST_F(Fixture, FirstStepRunsInsideStartAndGameSecondsFollowTheClock) {
  auto handle = host->StartRoutine(Waits(&steps));
  EXPECT_EQ(steps, (std::vector<std::string>{"first"}));
  Frames(9);
  EXPECT_EQ(steps.size(), 1u);
  Frames(1);  // 1.0 s reached on the tenth frame of 0.1 s
  EXPECT_EQ(steps.back(), "after 1s");
  Frames(1);
  EXPECT_EQ(steps.back(), "next frame");
  EXPECT_FALSE(world.GetScheduler().IsRunning(handle));
}

Routine GameAndReal(std::vector<std::string>* steps, bool real) {
  if (real) {
    co_await RealSeconds(0.5);
  } else {
    co_await Seconds(0.5);
  }
  steps->push_back(real ? "real" : "game");
}

TEST_F(Fixture, PausedGameTimeHoldsGameWaitsButNotRealWaits) {
  world.GetClock().SetTimeScale(0.0f);
  host->StartRoutine(GameAndReal(&steps, false));
  host->StartRoutine(GameAndReal(&steps, true));
  Frames(10);
  EXPECT_EQ(steps, (std::vector<std::string>{"real"}));
  world.GetClock().SetTimeScale(1.0f);
  Frames(5);
  EXPECT_EQ(steps, (std::vector<std::string>{"real", "game"}));
}

TEST_F(Fixture, ARealWaitStartedAfterAPauseLastsItsRealSeconds) {
  // Five real seconds paused, then slowed: game time now trails real time by 5.5 s.
  world.GetClock().SetTimeScale(0.0f);
  Frames(50);
  world.GetClock().SetTimeScale(0.5f);
  Frames(10);
  ASSERT_GT(world.GetClock().RealTime() - world.GetClock().Time(), 5.0);

  host->StartRoutine(GameAndReal(&steps, true));
  Frames(4);
  EXPECT_TRUE(steps.empty()) << "ended before its half real second";
  Frames(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"real"}));
}

Routine Forever(int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame();
  }
}

TEST_F(Fixture, StopByHandleAndStopWithOwnerAndDeactivation) {
  int a = 0, b = 0, c = 0;
  auto first = host->StartRoutine(Forever(&a));
  host->StartRoutine(Forever(&b));
  Frames(3);
  EXPECT_EQ(a, 4);
  host->StopRoutine(first);
  Frames(3);
  EXPECT_EQ(a, 4);
  EXPECT_EQ(b, 7);

  object->SetActive(false);  // deactivation ends the object's routines
  Frames(2);
  EXPECT_EQ(b, 7);
  object->SetActive(true);
  host->StartRoutine(Forever(&c));
  world.Destroy(object);
  Frames(3);
  EXPECT_EQ(c, 2) << "the object lives until the end of the frame it is destroyed in";
  EXPECT_EQ(world.GetScheduler().RoutineCount(), 0u);
}

TEST_F(Fixture, StartOnInactiveObjectIsRefused) {
  int a = 0;
  object->SetActive(false);
  EXPECT_FALSE(host->StartRoutine(Forever(&a)));
  EXPECT_EQ(a, 0);
}

Routine Inner(std::vector<std::string>* steps) {
  steps->push_back("inner start");
  co_await Seconds(0.2);
  steps->push_back("inner end");
}

Routine Outer(std::vector<std::string>* steps, bool* flag) {
  steps->push_back("outer start");
  co_await Inner(steps);
  steps->push_back("outer resumed");
  co_await Until([flag] { return *flag; });
  steps->push_back("flag seen");
}

TEST_F(Fixture, NestedRoutineAndUntil) {
  bool flag = false;
  host->StartRoutine(Outer(&steps, &flag));
  EXPECT_EQ(steps, (std::vector<std::string>{"outer start", "inner start"}));
  Frames(2);
  EXPECT_EQ(steps.back(), "outer resumed");
  Frames(3);
  EXPECT_EQ(steps.back(), "outer resumed");
  flag = true;
  Frames(1);
  EXPECT_EQ(steps.back(), "flag seen");
}

// Starts a routine from a hook, and notes the frame each of its waits ends in.
class Starter : public Component {
 public:
  enum class From { Start, Frame };
  From from = From::Start;
  std::vector<std::pair<std::string, uint64_t>> ends;  // wait, frame it ended in
  uint64_t startedIn = 0;

 protected:
  void OnStart() override {
    if (from == From::Start) Begin();
  }
  void OnFrame() override {
    if (from == From::Frame && startedIn == 0) Begin();
  }

 private:
  void Begin() {
    startedIn = GetWorld().GetClock().FrameCount();
    StartRoutine(EveryWait());
  }
  Routine EveryWait() {
    const Clock& clock = GetWorld().GetClock();
    co_await NextFrame();
    ends.emplace_back("next frame", clock.FrameCount());
    const uint64_t before = clock.FrameCount();
    co_await Seconds(0.0);
    ends.emplace_back("zero seconds", clock.FrameCount() - before);
    co_await RealSeconds(0.0);
    ends.emplace_back("zero real seconds", clock.FrameCount() - before);
    co_await Until([] { return true; });
    ends.emplace_back("until true", clock.FrameCount() - before);
  }
};

TEST_F(Fixture, AWaitBegunInsideAFrameEndsInALaterOne) {
  for (const Starter::From from : {Starter::From::Start, Starter::From::Frame}) {
    SCOPED_TRACE(from == Starter::From::Start ? "from OnStart" : "from OnFrame");
    World fresh;
    Starter* starter = fresh.CreateObject("starter")->AddComponent<Starter>();
    starter->from = from;
    for (int i = 0; i < 10; ++i) fresh.Step(0.1);
    ASSERT_NE(starter->startedIn, 0u);
    ASSERT_EQ(starter->ends.size(), 4u);
    EXPECT_EQ(starter->ends[0].second, starter->startedIn + 1) << "NextFrame ends in the very next frame";
    // Each later wait counts frames from the one before it ended in: one each, never zero.
    EXPECT_EQ(starter->ends[1].second, 1u) << starter->ends[1].first;
    EXPECT_EQ(starter->ends[2].second, 2u) << starter->ends[2].first;
    EXPECT_EQ(starter->ends[3].second, 3u) << starter->ends[3].first;
  }
}

Routine StopsItself(Component* host, RoutineHandle* self, int* count) {
  ++*count;
  co_await NextFrame();
  ++*count;
  host->StopRoutine(*self);
  co_await NextFrame();
  ++*count;  // never reached
}

TEST_F(Fixture, RoutineMayStopItself) {
  int count = 0;
  RoutineHandle self;
  self = host->StartRoutine(StopsItself(host, &self, &count));
  Frames(4);
  EXPECT_EQ(count, 2);
}

TEST_F(Fixture, DelayedAndRepeatingCallsAndCancel) {
  int once = 0, repeats = 0;
  host->Invoke(0.25, [&] { ++once; });
  TimerId repeating = host->InvokeRepeating(0.5, 1.0, [&] { ++repeats; });
  Frames(2);
  EXPECT_EQ(once, 0);
  Frames(1);
  EXPECT_EQ(once, 1);
  Frames(2);  // t = 0.5
  EXPECT_EQ(repeats, 1);
  Frames(10);  // t = 1.5
  EXPECT_EQ(repeats, 2);
  world.Step(3.0);  // one long frame pays every period it covers
  EXPECT_EQ(repeats, 5);
  host->CancelInvoke(repeating);
  Frames(20);
  EXPECT_EQ(repeats, 5);
  EXPECT_EQ(once, 1);
}

TEST_F(Fixture, CallsStopWithTheirOwner) {
  int calls = 0;
  host->InvokeRepeating(0.1, 0.1, [&] { ++calls; });
  Frames(3);
  const int before = calls;
  world.Destroy(host);
  Frames(5);
  EXPECT_EQ(calls, before);
}

}  // namespace
}  // namespace engine
