// TweenManager: values at chosen times, transform channels, delay, loops, kill versus
// complete, lookups by target, targets that die mid-tween, game versus real time, and tweens
// started from callbacks. The clock is stepped by hand through World::Step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/expect_near.h"

namespace engine {
namespace {

using support::ExpectNear;

// The same rotation, whichever sign the quaternion carries.
void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, 1e-5f)
      << "angle apart: " << glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(actual, expected)))));
}

class TweenTest : public ::testing::Test {
 protected:
  // A float the tweens drive, with counts of what reached it.
  float value = 0.0f;
  int sets = 0;
  int updates = 0;
  int completes = 0;
  std::function<void(float)> Setter() {
    return [this](float v) {
      value = v;
      ++sets;
    };
  }
  std::function<float()> Getter() {
    return [this] { return value; };
  }
  TweenHandle Counted(TweenHandle handle) {
    return handle.OnUpdate([this] { ++updates; }).OnComplete([this] { ++completes; });
  }
  void Frame(double seconds) { world.Step(seconds); }
  void Frames(int count, double seconds) {
    for (int i = 0; i < count; ++i) world.Step(seconds);
  }

  World world;
  TweenManager& tweens = TweenManager::Of(world);
  SceneObject* box = world.CreateObject("box");
};

// ---- values over time ------------------------------------------------------------------------

TEST_F(TweenTest, FloatTweenFollowsItsEaseAtChosenTimesAndLandsExactlyOnce) {
  struct Case {
    Easing easing;
    float atQuarters[4];  // after 0.5, 1.0, 1.5 and 2.0 seconds of a 2-second tween 0 -> 10
  };
  const Case cases[] = {
      {Easing::Linear, {2.5f, 5.0f, 7.5f, 10.0f}},
      {Easing::InQuad, {0.625f, 2.5f, 5.625f, 10.0f}},
      {Easing::OutQuad, {4.375f, 7.5f, 9.375f, 10.0f}},
      {Easing::OutQuart, {6.8359375f, 9.375f, 9.9609375f, 10.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EasingName(c.easing));
    completes = 0;
    Counted(tweens.Float(&value, 0.0f, 10.0f, 2.0f, Setter())).SetEase(c.easing);
    for (float expected : c.atQuarters) {
      Frame(0.5);
      EXPECT_NEAR(value, expected, 1e-5f);
    }
    EXPECT_EQ(value, 10.0f);  // exactly, not nearly
    EXPECT_EQ(completes, 1);
    value = -1.0f;
    Frames(3, 0.5);
    EXPECT_EQ(value, -1.0f) << "a finished tween kept writing";
    EXPECT_EQ(completes, 1);
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndDoubleTweensKeepTheirPrecision) {
  tweens.Float(&value, 0.0f, 1.0f, 1.0f, Setter());
  double big = 0.0;
  tweens.Double(&big, 0.0, 1e12 + 1.0, 1.0f, [&big](double v) { big = v; }).SetEase(Easing::Linear);
  Frame(0.5);
  EXPECT_FLOAT_EQ(value, 0.75f);
  EXPECT_EQ(big, 5e11 + 0.5);  // a float would be tens of thousands off
}

TEST_F(TweenTest, TransformTweensDriveTheirOwnChannels) {
  SceneObject* parent = world.CreateObject("parent");
  parent->SetPosition({10, 0, 0});
  box->SetParent(parent, false);
  box->SetLocalPosition({1, 0, 0});
  SceneObject* crate = world.CreateObject("crate");
  SceneObject* flag = world.CreateObject("flag");

  tweens.Move(box, {13, 0, 4}, 1.0f).SetEase(Easing::Linear);  // world position
  tweens.LocalMove(crate, {0, 2, 0}, 1.0f).SetEase(Easing::Linear);
  tweens.Scale(flag, glm::vec3(1, 3, 5), 1.0f).SetEase(Easing::Linear);
  Frame(0.5);
  ExpectNear(box->Position(), {12, 0, 2}, 1e-4f);
  ExpectNear(box->LocalPosition(), {2, 0, 2}, 1e-4f);
  ExpectNear(crate->LocalPosition(), {0, 1, 0}, 1e-4f);
  ExpectNear(flag->LocalScale(), {1, 2, 3}, 1e-4f);
  Frame(0.5);
  ExpectNear(box->Position(), {13, 0, 4}, 1e-6f);  // through the parent: float round-off
  EXPECT_EQ(crate->LocalPosition(), glm::vec3(0, 2, 0));
  EXPECT_EQ(flag->LocalScale(), glm::vec3(1, 3, 5));

  tweens.Scale(flag, 2.0f, 1.0f);  // uniform
  Frame(1.0);
  EXPECT_EQ(flag->LocalScale(), glm::vec3(2.0f));
}

TEST_F(TweenTest, RotationsUseTheObjectsEulerConventionAndTheShortWayRound) {
  SceneObject* reference = world.CreateObject("reference");
  const glm::vec3 angles{30, 60, 10};
  reference->SetEulerAngles(angles);
  tweens.Rotate(box, angles, 1.0f);
  Frame(1.0);
  ExpectSameRotation(box->Rotation(), reference->Rotation());

  // From yaw 350 to yaw 10 passes through 0, not through 180.
  box->SetLocalEulerAngles({0, 350, 0});
  reference->SetLocalEulerAngles({0, 10, 0});
  tweens.LocalRotate(box, reference->LocalRotation(), 1.0f).SetEase(Easing::Linear);
  Frame(0.5);
  ExpectSameRotation(box->LocalRotation(), glm::quat(1, 0, 0, 0));
  Frame(0.5);
  ExpectSameRotation(box->LocalRotation(), reference->LocalRotation());

  box->SetRotation(glm::quat(1, 0, 0, 0));
  tweens.Rotate(box, glm::vec3(0, 90, 0), 1.0f).SetEase(Easing::Linear);
  Frame(0.5);
  EXPECT_NEAR(box->EulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(TweenTest, PunchScaleSwingsAroundTheStartAndEndsOnIt) {
  box->SetLocalScale(2.0f);
  tweens.PunchScale(box, glm::vec3(0.5f), 1.0f, 3);
  float largest = 0.0f, smallest = 10.0f;
  for (int i = 0; i < 99; ++i) {
    Frame(0.01);
    largest = std::max(largest, box->LocalScale().x);
    smallest = std::min(smallest, box->LocalScale().x);
  }
  EXPECT_GT(largest, 2.3f);
  EXPECT_LT(smallest, 1.7f);
  EXPECT_LE(largest, 2.5f);
  EXPECT_GE(smallest, 1.5f);
  Frame(0.02);
  EXPECT_EQ(box->LocalScale(), glm::vec3(2.0f));
}

TEST_F(TweenTest, FadeAndFillStayWithinZeroAndOneWhenTheEaseOvershoots) {
  float alpha = 0.0f, plain = 0.0f, highest = 0.0f, highestPlain = 0.0f;
  tweens.FadeTo(&alpha, [&] { return alpha; }, [&](float a) { alpha = a; }, 1.0f, 1.0f)
      .SetEase(Easing::OutBack);
  tweens.Float(&plain, [&] { return plain; }, [&](float a) { plain = a; }, 1.0f, 1.0f)
      .SetEase(Easing::OutBack);
  float fill = 0.5f;
  tweens.FillTo(&fill, [&] { return fill; }, [&](float f) { fill = f; }, 1.7f, 1.0f);
  for (int i = 0; i < 20; ++i) {
    Frame(0.05);
    highest = std::max(highest, alpha);
    highestPlain = std::max(highestPlain, plain);
    EXPECT_TRUE(alpha >= 0.0f && alpha <= 1.0f) << alpha;
    EXPECT_TRUE(fill >= 0.0f && fill <= 1.0f) << fill;
  }
  EXPECT_GT(highestPlain, 1.05f);  // the curve does overshoot; only the fade cuts it
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(fill, 1.0f);
}

// ---- delay, start values and loops -----------------------------------------------------------

TEST_F(TweenTest, DelayWaitsThenStartsFromTheValueAtThatMomentWithoutLosingTime) {
  value = 3.0f;
  Counted(tweens.Float(&value, Getter(), Setter(), 13.0f, 1.0f)).SetEase(Easing::Linear).SetDelay(0.5f);
  Frame(0.25);
  EXPECT_EQ(sets, 0);
  EXPECT_EQ(updates, 0);
  EXPECT_TRUE(tweens.IsTweening(&value));  // waiting counts as tweening
  value = 5.0f;  // changed by someone else during the delay
  Frame(0.5);    // 0.25 of delay left, 0.25 into the tween
  EXPECT_FLOAT_EQ(value, 5.0f + 8.0f * 0.25f);
  Frame(0.75);
  EXPECT_EQ(value, 13.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, FromFixesTheStartAndAValueOfTheWrongShapeIsRefused) {
  box->SetPosition({7, 7, 7});
  tweens.Move(box, {2, 0, 0}, 1.0f).SetEase(Easing::Linear).From(glm::vec3(0, 0, 0));
  Frame(0.5);
  ExpectNear(box->Position(), {1, 0, 0}, 1e-4f);

  LogCapture capture;
  SceneObject* crate = world.CreateObject("crate");
  crate->SetPosition({4, 0, 0});
  tweens.Move(crate, {8, 0, 0}, 1.0f).SetEase(Easing::Linear).From(glm::vec2(1, 1));
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "wrong shape"));
  Frame(0.5);
  ExpectNear(crate->Position(), {6, 0, 0}, 1e-4f);  // started from where it was
}

TEST_F(TweenTest, LoopsRestartOrYoyoAndEndOnTheRightValue) {
  struct Check {
    double at;  // seconds since the tween was made
    float expected;
  };
  struct Case {
    const char* name;
    int loops;
    LoopType type;
    std::vector<Check> checks;
    int completesAtLastCheck;
  };
  const Case cases[] = {
      {"restart twice", 2, LoopType::Restart, {{0.5, 5}, {1.25, 2.5}, {1.75, 7.5}, {2.0, 10}}, 1},
      {"yoyo twice ends at the start", 2, LoopType::Yoyo, {{0.5, 5}, {1.25, 7.5}, {1.75, 2.5}, {2.0, 0}}, 1},
      {"yoyo three times", 3, LoopType::Yoyo, {{1.25, 7.5}, {2.25, 2.5}, {3.0, 10}}, 1},
      {"endless restart", -1, LoopType::Restart, {{5.25, 2.5}, {100.5, 5}}, 0},
      {"endless yoyo", -1, LoopType::Yoyo, {{5.25, 7.5}, {6.25, 2.5}}, 0},
      {"zero counts as one", 0, LoopType::Yoyo, {{0.5, 5}, {1.0, 10}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    completes = 0;
    tweens.KillAll();
    Frame(0.0);
    Counted(tweens.Float(&value, 0.0f, 10.0f, 1.0f, Setter()))
        .SetEase(Easing::Linear)
        .SetLoops(c.loops, c.type);
    double now = 0.0;
    for (const Check& check : c.checks) {
      Frame(check.at - now);
      now = check.at;
      EXPECT_NEAR(value, check.expected, 1e-4f) << "at " << check.at;
    }
    EXPECT_EQ(completes, c.completesAtLastCheck);
    EXPECT_EQ(tweens.IsTweening(&value), c.loops < 0);
  }
}

// ---- kill and complete -----------------------------------------------------------------------

TEST_F(TweenTest, CompleteJumpsToTheEndAndCallsOnCompleteExactlyOnce) {
  const TweenHandle handle =
      Counted(tweens.Float(&value, 0.0f, 10.0f, 1.0f, Setter())).SetEase(Easing::Linear);
  Frame(0.25);
  handle.Complete();
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(handle.IsActive());
  handle.Complete();
  tweens.CompleteTarget(&value);
  value = -1.0f;
  Frames(4, 0.5);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(value, -1.0f);

  // During its delay: the start value is read first, so an even yoyo lands back on it.
  value = 4.0f;
  completes = 0;
  Counted(tweens.Float(&value, Getter(), Setter(), 9.0f, 1.0f).SetDelay(5.0f).SetLoops(2, LoopType::Yoyo))
      .Complete();
  EXPECT_EQ(value, 4.0f);
  EXPECT_EQ(completes, 1);

  // Endless: jumps to the target value.
  completes = 0;
  Counted(tweens.Float(&value, 0.0f, 6.0f, 1.0f, Setter()).SetLoops(-1, LoopType::Yoyo)).Complete();
  EXPECT_EQ(value, 6.0f);
  EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, KillLeavesTheValueWhereItIsAndCallsNothing) {
  const TweenHandle handle =
      Counted(tweens.Float(&value, 0.0f, 10.0f, 1.0f, Setter())).SetEase(Easing::Linear);
  Frame(0.25);
  tweens.Kill(handle);
  const int updatesBefore = updates;
  Frames(8, 0.25);
  EXPECT_FLOAT_EQ(value, 2.5f);
  EXPECT_EQ(updates, updatesBefore);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(handle.IsActive());
  EXPECT_FALSE(tweens.IsTweening(&value));

  // Killed from its own OnUpdate on the frame it would have finished: no OnComplete.
  TweenHandle self;
  self = tweens.Float(&value, 0.0f, 1.0f, 0.5f, Setter())
             .OnUpdate([&] { self.Kill(); })
             .OnComplete([&] { ++completes; });
  Frame(1.0);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTest, AStaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
  const TweenHandle first = tweens.Float(&value, 0.0f, 1.0f, 0.1f, Setter());
  Frame(0.2);  // finished, slot handed back
  float other = 0.0f;
  const TweenHandle second = tweens.Float(&other, 0.0f, 1.0f, 1.0f, [&](float v) { other = v; });
  EXPECT_NE(first.Id(), second.Id());
  first.Kill();
  first.Complete();
  first.SetDelay(100.0f).SetLoops(-1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsActive());
  Frame(1.0);
  EXPECT_EQ(other, 1.0f);
}

TEST_F(TweenTest, KillAndCompleteByTargetTouchOnlyThatTarget) {
  SceneObject* crate = world.CreateObject("crate");
  tweens.Move(box, {5, 0, 0}, 1.0f);
  tweens.Scale(box, 3.0f, 1.0f);
  Counted(tweens.Move(crate, {0, 5, 0}, 1.0f));
  tweens.Float(nullptr, 0.0f, 1.0f, 1.0f, Setter());  // no key: no target lookup finds it
  EXPECT_TRUE(tweens.IsTweening(box));
  EXPECT_EQ(tweens.KillTarget(nullptr), 0);
  EXPECT_FALSE(tweens.IsTweening(nullptr));

  Frame(0.25);
  const glm::vec3 boxWhenKilled = box->Position();
  EXPECT_EQ(tweens.KillTarget(box), 2);
  EXPECT_FALSE(tweens.IsTweening(box));
  EXPECT_TRUE(tweens.IsTweening(crate));
  Frame(0.25);
  EXPECT_EQ(box->Position(), boxWhenKilled);
  EXPECT_NE(crate->Position(), glm::vec3(0.0f));

  EXPECT_EQ(tweens.CompleteTarget(crate), 1);
  EXPECT_EQ(crate->Position(), glm::vec3(0, 5, 0));
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(tweens.ActiveCount(), 1u);  // the keyless float
}

// A control with a base before Component: its own address and its Component's differ.
struct Tinted {
  virtual ~Tinted() = default;  // polymorphic, so it is laid out ahead of Component
  glm::vec4 tint{1.0f};
};
class TintedImage : public Tinted, public Component {
 public:
  float alpha = 1.0f;
};

TEST_F(TweenTest, AComponentIsFoundByAnyPointerToIt) {
  SceneObject* panel = world.CreateObject("panel");
  TintedImage* image = panel->AddComponent<TintedImage>();
  ASSERT_NE(static_cast<const void*>(image), static_cast<const void*>(static_cast<Component*>(image)));
  tweens.FadeTo(image, [image] { return image->alpha; }, [image](float a) { image->alpha = a; }, 0.0f, 1.0f);
  EXPECT_TRUE(tweens.IsTweening(image));
  EXPECT_TRUE(tweens.IsTweening(static_cast<Component*>(image)));
  EXPECT_EQ(tweens.CompleteTarget(image), 1);
  EXPECT_EQ(image->alpha, 0.0f);
}

TEST_F(TweenTest, CompletingATargetKeepsTheTweensItsCallbacksStart) {
  tweens.Move(box, {1, 0, 0}, 1.0f).OnComplete([&] { tweens.Move(box, {2, 0, 0}, 1.0f); });
  EXPECT_EQ(tweens.CompleteTarget(box), 1);
  EXPECT_TRUE(tweens.IsTweening(box));
  Frame(1.0);
  EXPECT_EQ(box->Position(), glm::vec3(2, 0, 0));
}

// ---- targets that die ------------------------------------------------------------------------

class Fader : public Component {
 public:
  float alpha = 1.0f;
};

TEST_F(TweenTest, ATweenOnADestroyedObjectEndsWithoutCallingAnything) {
  Counted(tweens.Move(box, {10, 0, 0}, 1.0f));
  Frame(0.25);
  world.Destroy(box);
  Frame(0.25);  // the object goes at the end of this frame
  const int updatesAfterDestroy = updates;
  Frames(8, 0.25);
  EXPECT_EQ(updates, updatesAfterDestroy);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0u);

  // A value tween bound to a component: its setter reaches into the component, so it must
  // not run once the component (here: with its whole object, memory freed) is gone.
  SceneObject* panel = world.CreateObject("panel");
  Fader* fader = panel->AddComponent<Fader>();
  int fades = 0;
  const TweenHandle fade = Counted(tweens.FadeTo(
      fader, [fader] { return fader->alpha; },
      [fader, &fades](float a) {
        fader->alpha = a;
        ++fades;
      },
      0.0f, 1.0f));
  Frame(0.25);
  EXPECT_EQ(fades, 1);
  world.DestroyImmediate(panel);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(tweens.IsTweening(fader));
  fade.Complete();  // must not reach the setter either
  Frames(8, 0.25);
  EXPECT_EQ(fades, 1);
  EXPECT_EQ(completes, 0);
}

TEST_F(TweenTest, ATweenWhoseOwnerDiedEndsSilentlyAndLeavesItsTargetAlone) {
  SceneObject* ownerObject = world.CreateObject("owner");
  Fader* owner = ownerObject->AddComponent<Fader>();
  Counted(tweens.Move(box, {4, 0, 0}, 1.0f)).SetOwner(owner->Lifetime()).SetEase(Easing::Linear);
  Frame(0.25);
  world.DestroyImmediate(ownerObject);
  Frames(8, 0.25);
  ExpectNear(box->Position(), {1, 0, 0}, 1e-4f);
  EXPECT_EQ(completes, 0);
  EXPECT_FALSE(box->IsDestroyed());
}

TEST_F(TweenTest, ANullObjectStartsNothingAndSaysSo) {
  LogCapture capture;
  const TweenHandle handle = tweens.Move(nullptr, {1, 1, 1}, 1.0f).SetEase(Easing::OutBack).OnComplete([] {});
  EXPECT_FALSE(handle.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Tween Move"));
  Frame(1.0);
}

// ---- game time and real time -----------------------------------------------------------------

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsStopped) {
  float gameValue = 0.0f, realValue = 0.0f, delayedReal = 0.0f;
  tweens.Float(&gameValue, 0.0f, 10.0f, 1.0f, [&](float v) { gameValue = v; }).SetEase(Easing::Linear);
  tweens.Float(&realValue, 0.0f, 10.0f, 1.0f, [&](float v) { realValue = v; })
      .SetEase(Easing::Linear)
      .SetRealTime();
  tweens.Float(&delayedReal, 0.0f, 10.0f, 1.0f, [&](float v) { delayedReal = v; })
      .SetEase(Easing::Linear)
      .SetDelay(0.5f)
      .SetRealTime();
  world.GetClock().SetTimeScale(0.0f);
  Frame(0.5);
  EXPECT_EQ(gameValue, 0.0f);
  EXPECT_FLOAT_EQ(realValue, 5.0f);
  Frame(0.5);
  EXPECT_EQ(gameValue, 0.0f);
  EXPECT_EQ(realValue, 10.0f);
  EXPECT_FLOAT_EQ(delayedReal, 5.0f);  // its delay passed in real time too
  world.GetClock().SetTimeScale(2.0f);
  Frame(0.25);
  EXPECT_FLOAT_EQ(gameValue, 5.0f);
}

// ---- tweens started from callbacks -----------------------------------------------------------

TEST_F(TweenTest, ATweenStartedInOnCompleteRunsFromTheNextFrame) {
  int secondDone = 0;
  tweens.Move(box, {4, 0, 0}, 1.0f).SetEase(Easing::Linear).OnComplete([&] {
    tweens.Move(box, {4, 8, 0}, 1.0f).SetEase(Easing::Linear).OnComplete([&] { ++secondDone; });
  });
  Frame(1.0);
  EXPECT_EQ(box->Position(), glm::vec3(4, 0, 0));
  EXPECT_TRUE(tweens.IsTweening(box));
  Frame(0.5);
  ExpectNear(box->Position(), {4, 4, 0}, 1e-4f);
  Frame(0.5);
  EXPECT_EQ(box->Position(), glm::vec3(4, 8, 0));
  EXPECT_EQ(secondDone, 1);
}

TEST(TweenGrowthTest, CallbacksMayStartManyTweensWhileTheStepRuns) {
  // Room for two tweens only: the callback below makes the manager grow its slots while the
  // step that runs the callback is still going (the sanitizer build checks nothing moved).
  World world;
  TweenManager& tweens = *world.SetService(std::make_unique<TweenManager>(world, 2));
  ASSERT_EQ(&TweenManager::Of(world), &tweens);
  std::vector<float> values(40, 0.0f);
  int done = 0;
  tweens.Float(&values, 0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] {
    for (float& v : values)
      tweens.Float(&v, 0.0f, 1.0f, 1.0f, [&v](float x) { v = x; }).OnComplete([&] { ++done; });
  });
  tweens.Float(&done, 0.0f, 1.0f, 0.5f, [](float) {}).OnComplete([&] {
    tweens.Float(&done, 0.0f, 1.0f, 1.0f, [](float) {}).OnComplete([&] { ++done; });
  });
  world.Step(0.5);
  EXPECT_EQ(tweens.ActiveCount(), 41u);
  EXPECT_GE(tweens.Capacity(), 41u);
  world.Step(1.0);
  EXPECT_EQ(done, 41);
  for (float v : values) EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

}  // namespace
}  // namespace engine
