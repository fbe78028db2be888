// Animator state machines: transitions by trigger, bool and int, exit times, blends, clip values
// at chosen times, wrong names, and clips read from content.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/anim/tintable.h"
#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

// Steps an Animator through a small button controller and checks its states, its log and the
// values its clips write onto objects. The fixture loads the JSON below into a world's
// AnimationLibrary, finds the Button controller by name and gives it to an Animator. The tests set
// parameters, step the world and read the objects back, so a parameter change shows after a step
// and not at the call. Later tests do without the fixture and load damaged text, the authored
// content folder and scene fields. Many expected numbers follow from the key times in this JSON,
// so retiming a clip means reworking them.
constexpr const char* kButtonFile = R"({
  "clips": [
    {"name": "Idle", "loop": true, "length": 1.0, "tracks": [
      {"property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 1.1}, {"time": 1, "value": 1}]}]},
    {"name": "Press", "tracks": [
      {"property": "scale", "keys": [{"time": 0, "value": 1, "ease": "OutQuad"}, {"time": 0.2, "value": 0.8},
                                     {"time": 0.4, "value": 0.8}]},
      {"property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.4, "value": [0, -10, 0]}]},
      {"path": "Glow", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.3, "value": false}]}]},
    {"name": "Grey", "tracks": [
      {"property": "color", "keys": [{"time": 0, "value": "#FFFFFF"}, {"time": 0.5, "value": "#808080"}]},
      {"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 0.5, "ease": "Step"},
                                     {"time": 1, "value": 0}]},
      {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 90]}]}]}
  ],
  "controllers": [{
    "name": "Button",
    "parameters": [{"name": "Press", "type": "trigger"}, {"name": "Disabled", "type": "bool"},
                   {"name": "level", "type": "int", "default": 0}],
    "layers": [
      {"name": "Base", "default": "Normal",
       "states": [{"name": "Normal", "clip": "Idle"}, {"name": "Pressed", "clip": "Press"},
                  {"name": "Disabled", "clip": "Grey"}],
       "transitions": [
         {"from": "any", "to": "Disabled", "conditions": [{"parameter": "Disabled"}]},
         {"from": "Disabled", "to": "Normal", "conditions": [{"parameter": "Disabled", "mode": "ifNot"}]},
         {"from": "Normal", "to": "Pressed", "conditions": [{"parameter": "Press"}], "duration": 0.2},
         {"from": "Pressed", "to": "Normal", "hasExitTime": true}]},
      {"name": "Badge", "default": "Hidden",
       "states": [{"name": "Hidden"},
                  {"name": "Shown", "clip": {"name": "BadgePop", "tracks": [
                     {"path": "Badge", "property": "scale", "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]}}],
       "transitions": [{"from": "Hidden", "to": "Shown",
                        "conditions": [{"parameter": "level", "mode": "greater", "value": 2}]}]}
    ]}]
})";

// Stands in for an interface control with a colour and an alpha.
class Swatch : public Component, public Tintable {
 public:
  float AnimatedAlpha() const override { return alpha; }
  void SetAnimatedAlpha(float a) override { alpha = a; }
  glm::vec4 AnimatedColor() const override { return color; }
  void SetAnimatedColor(const glm::vec4& c) override { color = c; }
  // White and opaque match the first keys of the Grey clip, so any other value read here was
  // written by the animator.
  glm::vec4 color{1.0f};
  float alpha = 1.0f;
};

// Builds a fresh world per test: a button with an Animator and a Swatch, plus the children Glow
// and Badge, whose names must match the path entries of the tracks.
class AnimatorTest : public ::testing::Test {
 protected:
  AnimatorTest() {
    // SetService takes the library over and hands back a plain pointer. The text has to be loaded
    // before FindController can look up Button.
    library = world.SetService(std::make_unique<AnimationLibrary>());
    EXPECT_TRUE(library->LoadText(kButtonFile, "animations/button.json"));
    button = world.CreateObject("button");
    glow = world.CreateObject("Glow", button);
    badge = world.CreateObject("Badge", button);
    // The color and alpha tracks of Grey carry no path, so they act on the button itself and need
    // something Tintable there.
    swatch = button->AddComponent<Swatch>();
    animator = button->AddComponent<Animator>();
    animator->SetController(library->FindController("Button"));
    // Entries read as layer, event and state, such as "0 enter Pressed", so one list shows the
    // order of events across both layers.
    animator->onStateEntered.Subscribe([this](int layer, const std::string& state) {
      journal.push_back(std::to_string(layer) + " enter " + state);
    });
    animator->onStateFinished.Subscribe([this](int layer, const std::string& state) {
      journal.push_back(std::to_string(layer) + " finish " + state);
    });
  }

  // At the default step, eight frames cover the 0.4 s Press clip and twenty cover one loop of
  // Idle. The frame counts in the tests rest on this.
  void Frame(double seconds = 0.05) { world.Step(seconds); }

  // Declared before the world and so destroyed after it: the callbacks that push into it belong to
  // an animator the world owns.
  std::vector<std::string> journal;
  World world;
  // The pointers from here down are borrowed from the world and hold only while it keeps the
  // objects; one test below destroys glow and swatch.
  AnimationLibrary* library;
  SceneObject* button;
  SceneObject* glow;
  SceneObject* badge;
  Swatch* swatch;
  Animator* animator;
};

TEST_F(AnimatorTest, TriggerTakesTheTransitionOnceAndExitTimeReturns) {
  EXPECT_EQ(animator->CurrentState(0), "Normal");
  EXPECT_EQ(animator->CurrentState(1), "Hidden");
  Frame();
  // Drops whatever was recorded up to the first frame, so the comparison below starts at the
  // press.
  journal.clear();

  animator->SetTrigger("Press");
  Frame();
  EXPECT_EQ(animator->CurrentState(), "Pressed");
  EXPECT_FALSE(animator->IsTriggerSet("Press")) << "the transition used the trigger up";

  // A trigger set where no transition takes it waits for one that does.
  animator->SetTrigger("Press");
  // Ten frames are 0.5 s: enough for the clip to end, the exit-time transition to lead back to
  // Normal and the waiting trigger to start a second press. That press is still running when the
  // loop ends, so the journal has no second finish.
  for (int i = 0; i < 10; ++i) Frame();  // the 0.4 s press plays through, then once more
  EXPECT_EQ(journal, (std::vector<std::string>{"0 enter Pressed", "0 finish Pressed", "0 enter Normal",
                                               "0 enter Pressed"}));
  EXPECT_EQ(animator->CurrentState(), "Pressed");

  // With no frame between set and reset, no transition gets the chance to take the trigger.
  animator->SetTrigger("Press");
  animator->ResetTrigger("Press");
  // Nine frames, 0.45 s, let the second press end. The five after that give a leftover trigger
  // time to show itself.
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(animator->CurrentState(), "Normal");
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(animator->CurrentState(), "Normal") << "a reset trigger is gone";
}

TEST_F(AnimatorTest, BoolLeadsFromAnyStateAndBackWithoutRestarting) {
  animator->SetTrigger("Press");
  Frame();
  ASSERT_EQ(animator->CurrentState(), "Pressed");
  // Pressed has no transition of its own to Disabled, so arriving there proves that the one from
  // "any" is tried as well.
  animator->SetBool("Disabled", true);
  Frame();
  EXPECT_EQ(animator->CurrentState(), "Disabled");
  // The frame that took the transition left the clip at 0, so these two bring it to 0.1 s. Grey
  // ends at its last key, 1 s, which makes the normalized time 0.1. The bool is still true, so a
  // transition that fired again would put the time back to 0.
  Frame();
  Frame();
  EXPECT_NEAR(animator->NormalizedTime(), 0.1f, 1e-4f) << "the any-state transition must not restart it";
  EXPECT_TRUE(animator->GetBool("Disabled"));
  animator->SetBool("Disabled", false);
  Frame();
  EXPECT_EQ(animator->CurrentState(), "Normal");
}

TEST_F(AnimatorTest, IntConditionDrivesTheSecondLayerOnItsOwn) {
  // The condition is strictly greater than 2, so 2 itself must not pass and 3 must.
  animator->SetInt("level", 2);
  Frame();
  EXPECT_EQ(animator->CurrentState(1), "Hidden");
  animator->SetInt("level", 3);
  Frame();
  EXPECT_EQ(animator->CurrentState(1), "Shown");
  EXPECT_EQ(animator->CurrentState(0), "Normal");
  // BadgePop scales from 0 to 1 over 0.5 s, so 0.25 s after entry it stands at 0.5. The frame that
  // took the transition doesn't count towards that time.
  for (int i = 0; i < 5; ++i) Frame();  // 0.25 s into the inline clip
  EXPECT_NEAR(badge->LocalScale().x, 0.5f, 1e-4f);
  EXPECT_EQ(animator->LayerIndex("Badge"), 1);
}

TEST_F(AnimatorTest, WrongNamesLogAndChangeNothing) {
  LogCapture log;
  // No frame runs before the checks below, so nothing takes this trigger and it must still be set
  // there. The case that calls SetBool with false would clear it if the type check let it through.
  animator->SetTrigger("Press");
  const struct {
    const char* name;
    std::function<bool()> call;
    const char* logged;
  } cases[] = {
      {"unknown state", [&] { return animator->Play("Nope"); }, "no state \"Nope\""},
      {"state of another layer", [&] { return animator->Play("Shown", 0); }, "no state \"Shown\" in layer 0"},
      {"layer out of range", [&] { return animator->Play("Normal", 7); }, "no layer 7"},
      {"unknown trigger", [&] { return animator->SetTrigger("Nope"); }, "no parameter \"Nope\""},
      {"bool set on a trigger", [&] { return animator->SetBool("Press", false); }, "is a trigger, not a bool"},
      {"int set on a bool", [&] { return animator->SetInt("Disabled", 1); }, "is a bool, not an int"},
      {"float set on an int", [&] { return animator->SetFloat("level", 4.0f); }, "is an int, not a float"},
      {"crossfade to nowhere", [&] { return animator->CrossFade("Gone", 0.2f); }, "no state \"Gone\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets what earlier cases logged, so a match must come from this call.
    log.Clear();
    EXPECT_FALSE(c.call());
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
    EXPECT_TRUE(log.Contains("Animator on \"button\""));
  }
  // Refused calls must leave nothing half done: the state, the pending trigger and the int, which
  // SetFloat tried to make 4, are as before.
  EXPECT_EQ(animator->CurrentState(), "Normal");
  EXPECT_TRUE(animator->IsTriggerSet("Press"));
  EXPECT_EQ(animator->GetInt("level"), 0);

  // An animator that never got a controller must refuse Play with a log line, and reading its
  // state must still work.
  Animator* bare = world.CreateObject("bare")->AddComponent<Animator>();
  log.Clear();
  EXPECT_FALSE(bare->Play("Normal"));
  EXPECT_TRUE(log.Contains("without a controller"));
  EXPECT_EQ(bare->CurrentState(), "");
}

TEST_F(AnimatorTest, ClipValuesAtChosenTimes) {
  // The hex value 80 is 128, and 128 / 255 is about 0.502. Half way from white the blend is
  // therefore about 0.751.
  const glm::vec4 grey(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
  // The sentinels leave out values the row's clip doesn't animate, since those may still hold what
  // an earlier row wrote. For Press at 0.1 s the position is a quarter of the way to -10, so -2.5;
  // at 0.3 s the second key of Glow has just been reached, so it is off.
  const struct {
    const char* state;
    float at;
    float scale;       // negative: not checked
    float positionY;   // NaN: not checked
    int glowActive;    // -1: not checked
    glm::vec4 color;   // alpha < 0: not checked
    float alpha;       // negative: not checked
    float rollDegrees; // negative: not checked
  } cases[] = {
      // Press: scale eases out from 1 to 0.8 over 0.2 s (out-quad at half way is 0.75).
      {"Pressed", 0.1f, 1.0f - 0.2f * 0.75f, -2.5f, 1, {0, 0, 0, -1}, -1, -1},
      {"Pressed", 0.3f, 0.8f, -7.5f, 0, {0, 0, 0, -1}, -1, -1},
      // Idle loops over 1 s: 0.25 and 1.25 show the same scale.
      {"Normal", 0.25f, 1.05f, NAN, -1, {0, 0, 0, -1}, -1, -1},
      {"Normal", 1.25f, 1.05f, NAN, -1, {0, 0, 0, -1}, -1, -1},
      // Grey: colour blends, alpha holds its stepped key, rotation turns about z.
      {"Disabled", 0.25f, -1, NAN, -1, glm::mix(glm::vec4(1.0f), grey, 0.5f), 0.75f, 22.5f},
      {"Disabled", 0.75f, -1, NAN, -1, grey, 0.5f, 67.5f},
      {"Disabled", 3.0f, -1, NAN, -1, grey, 0.0f, 90.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.at));
    // Press rows move the button, so each row starts from the origin again.
    button->SetLocalPosition({0, 0, 0});
    // The flag must also be false for the other rows, or the transition from "any" would pull them
    // into Disabled.
    animator->SetBool("Disabled", std::string(c.state) == "Disabled");  // else it leaves at once
    ASSERT_TRUE(animator->Play(c.state, 0));
    // Play starts the clip at 0 and this single step carries it to the chosen time. The times for
    // Pressed stay below 0.4 s, where the exit-time transition would leave the state.
    world.Step(c.at);
    EXPECT_EQ(animator->CurrentState(), c.state);
    if (c.scale >= 0) {
      EXPECT_NEAR(button->LocalScale().y, c.scale, 1e-4f);
    }
    // A negative marker would clash with real offsets such as -2.5, hence NaN. It compares unequal
    // even to itself, so it takes isnan to find it.
    if (!std::isnan(c.positionY)) {
      EXPECT_NEAR(button->LocalPosition().y, c.positionY, 1e-4f);
    }
    if (c.glowActive >= 0) {
      EXPECT_EQ(glow->ActiveSelf(), c.glowActive == 1);
    }
    if (c.color.a >= 0) {
      // The fourth channel is checked too and must stay 1: the color track leaves it opaque, apart
      // from the separate alpha value.
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(swatch->color[i], c.color[i], 1e-4f);
    }
    // At 0.25 s alpha is half way from 1 to 0.5, so 0.75. At 0.75 s the Step key holds 0.5 instead
    // of heading for 0. At 3 s the clip, which doesn't loop, rests on its last key, 0.
    if (c.alpha >= 0) {
      EXPECT_NEAR(swatch->alpha, c.alpha, 1e-4f);
    }
    if (c.rollDegrees >= 0) {
      EXPECT_NEAR(button->LocalEulerAngles().z, c.rollDegrees, 1e-2f);
    }
  }
}

TEST_F(AnimatorTest, TransitionDurationBlendsFromThePoseItLeft) {
  // Restarts Idle at 0, so 0.25 s later the scale is half way from 1 to 1.1.
  animator->Play("Normal");
  world.Step(0.25);
  ASSERT_NEAR(button->LocalScale().x, 1.05f, 1e-4f);
  animator->SetTrigger("Press");
  world.Step(0.1);  // the transition is taken: the pose it left is still shown
  EXPECT_TRUE(animator->IsBlending());
  EXPECT_NEAR(button->LocalScale().x, 1.05f, 1e-4f);
  world.Step(0.1);  // half way through the blend; the press clip shows 0.85 at 0.1 s
  // The blend is at 0.1 / 0.2, so the result is 0.95. The pose left behind stands still: an Idle
  // that kept playing would show 1.09 at 0.45 s and give 0.97.
  EXPECT_NEAR(button->LocalScale().x, glm::mix(1.05f, 0.85f, 0.5f), 1e-4f);
  world.Step(0.1);  // blend over: the clip alone (0.8 at 0.2 s)
  EXPECT_NEAR(button->LocalScale().x, 0.8f, 1e-4f);
  EXPECT_FALSE(animator->IsBlending());
}

TEST_F(AnimatorTest, EnablingAgainStartsOverUnlessKeepingState) {
  animator->SetBool("Disabled", true);
  Frame();
  ASSERT_EQ(animator->CurrentState(), "Disabled");
  // No step runs between the toggle and the checks, so the return to the default state and
  // parameter values happens in the toggle itself.
  button->SetActive(false);
  button->SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "Normal");
  EXPECT_FALSE(animator->GetBool("Disabled"));

  // The same toggle must now keep Disabled. The bool has to be set again because the first toggle
  // cleared it.
  animator->keepStateOnDisable = true;
  animator->SetBool("Disabled", true);
  Frame();
  button->SetActive(false);
  button->SetActive(true);
  EXPECT_EQ(animator->CurrentState(), "Disabled");
}

TEST_F(AnimatorTest, MissingChildOrTintIsLoggedOnceAndSkipped) {
  LogCapture log;
  // Gone before the first Press frame, so the track with path "Glow" has no target in any of the
  // four frames, yet the log must hold one line and not four.
  world.DestroyImmediate(glow);
  animator->Play("Pressed");
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(log.Count("no child \"Glow\""), 1u);
  EXPECT_LT(button->LocalScale().x, 1.0f) << "the other tracks still play";

  world.Destroy(swatch);
  animator->SetBool("Disabled", true);
  // The count of 2 must hold over several frames: a missing target is reported per track, not per
  // frame and not per object.
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_EQ(log.Count("nothing with a colour or alpha"), 2u) << "once for each of the two tracks";
  EXPECT_TRUE(log.Contains("(track \"alpha\")"));
}

// ---- content -------------------------------------------------------------------------------

TEST(AnimationContent, DamagedClipsAndControllersNameTheirPlace) {
  // Pairs broken text with a piece of the log line it must cause. Places are counted from 1, so
  // "track 1" and "key 1" are the first entries of their arrays. The match is literal, so
  // rewording a loader message means changing it here as well.
  const struct {
    const char* text;
    const char* logged;
  } cases[] = {
      {"{\"clips\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"wobble\", \"keys\": []}]}]}",
       "bad.json: clip \"A\": track 1: field \"property\": unknown property \"wobble\""},
      {"{\"clips\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"position\", \"keys\": [{\"time\": 0, \"value\": 3}]}]}]}",
       "bad.json: clip \"A\": track 1: key 1: field \"value\": expected [x, y, z]"},
      {"{\"clips\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": -1, \"value\": 1}]}]}]}",
       "key 1: field \"time\""},
      {"{\"clips\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"alpha\", \"keys\": [{\"time\": 0, \"value\": 1, \"ease\": \"wiggly\"}]}]}]}",
       "field \"ease\": unknown easing \"wiggly\""},
      {"{\"clips\": [{\"name\": \"A\", \"tracks\": [{\"property\": \"color\", \"keys\": [{\"time\": 0, \"value\": \"#12\"}]}]}]}",
       "expected \"#RRGGBB\""},
      {"{\"controllers\": [{\"name\": \"C\", \"layers\": [{\"states\": [{\"name\": \"S\"}], \"transitions\": [{\"from\": \"S\", \"to\": \"T\", \"hasExitTime\": true}]}]}]}",
       "bad.json: controller \"C\": layer 1: transition 1: field \"to\": no state \"T\""},
      {"{\"controllers\": [{\"name\": \"C\", \"layers\": [{\"states\": [{\"name\": \"S\"}], \"transitions\": [{\"from\": \"any\", \"to\": \"S\"}]}]}]}",
       "needs a condition or \"hasExitTime\""},
      {"{\"controllers\": [{\"name\": \"C\", \"parameters\": [{\"name\": \"p\", \"type\": \"bool\"}], \"layers\": [{\"states\": [{\"name\": \"S\"}], \"transitions\": [{\"from\": \"any\", \"to\": \"S\", \"conditions\": [{\"parameter\": \"p\", \"mode\": \"greater\", \"value\": 1}]}]}]}]}",
       "\"greater\" does not fit the parameter's type"},
      {"{\"controllers\": [{\"name\": \"C\", \"layers\": [{\"states\": [{\"name\": \"S\", \"clip\": \"Missing\"}]}]}]}",
       "controller \"C\": state \"S\": no clip \"Missing\""},
      {"{\"clips\": [", "bad.json: not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A new capture and a new library per case keep messages and names, such as clip A, from
    // reaching the next case.
    LogCapture log;
    AnimationLibrary library;
    EXPECT_FALSE(library.LoadText(c.text, "bad.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
  }
}

TEST(AnimationContent, GoodPartsOfAFileStillLoadAndNamesAreNotTakenTwice) {
  LogCapture log;
  AnimationLibrary library;
  // One refused part is enough for a false result, but the others are kept, so false doesn't mean
  // an empty library. Here Bad has no keys and the third clip repeats a name.
  EXPECT_FALSE(library.LoadText(R"({"clips": [
      {"name": "Good", "tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]},
      {"name": "Bad", "tracks": [{"property": "alpha"}]},
      {"name": "Good", "tracks": []}]})", "mixed.json"));
  EXPECT_NE(library.FindClip("Good"), nullptr);
  // The two clips named Good differ in track count, 1 against 0, which shows which of them was
  // kept.
  EXPECT_EQ(library.FindClip("Good")->tracks.size(), 1u) << "the first of two same names stays";
  EXPECT_EQ(library.FindClip("Bad"), nullptr);
  EXPECT_TRUE(log.Contains("defined twice"));
}

TEST(AnimationContent, AuthoredFolderLoadsCleanly) {
  LogCapture log;
  AnimationLibrary library;
  // Reads the real content, so editing an authored file can fail this test with no change in code.
  EXPECT_TRUE(library.LoadFolder(AnimationLibrary::DefaultFolder()));
  EXPECT_FALSE(log.Contains(LogLevel::Error, ""));
  EXPECT_NE(library.FindController("BuyButton"), nullptr);
}

TEST(AnimationContent, AuthoredBuyButtonFollowsTheDisableAndNoMoneyCalls) {
  World world;  // its library loads the content folder on first use
  SceneObject* button = world.CreateObject("buy");
  auto* animator = button->AddComponent<Animator>();
  animator->SetController(AnimationLibrary::Of(world).FindController("BuyButton"));
  ASSERT_EQ(animator->CurrentState(), "Normal");
  // Disabling: the trigger and the flag.
  animator->SetTrigger("Disabled");
  // A trigger is used up by the transition it starts, while the bool stays true until it is
  // cleared.
  animator->SetBool("DisabledBool", true);
  world.Step(0.05);
  EXPECT_EQ(animator->CurrentState(), "Disabled");
  animator->SetTrigger("Normal");  // set every frame while not held: ignored while disabled
  world.Step(0.05);
  EXPECT_EQ(animator->CurrentState(), "Disabled");
  // Enabling: the trigger reset, the flag cleared.
  animator->ResetTrigger("Disabled");
  animator->SetBool("DisabledBool", false);
  world.Step(0.05);
  EXPECT_EQ(animator->CurrentState(), "Normal");
  // Pressed without the money: a shake, then back.
  animator->Play("NoMoney");
  world.Step(0.1);
  // The angle must differ from 0 at exactly this moment of the shake, so retiming the authored
  // clip may call for another step length here.
  EXPECT_NE(button->LocalEulerAngles().z, 0.0f);
  // No parameter is set after Play, so NoMoney has to end and leave by itself within this half
  // second.
  for (int i = 0; i < 10; ++i) world.Step(0.05);
  EXPECT_EQ(animator->CurrentState(), "Normal");
  EXPECT_NEAR(button->LocalEulerAngles().z, 0.0f, 1e-3f);
}

TEST(AnimatorFields, SceneFileNamesALibraryControllerOrHoldsOneInline) {
  World world;
  auto* library = world.SetService(std::make_unique<AnimationLibrary>());
  ASSERT_TRUE(library->LoadText(kButtonFile, "animations/button.json"));

  LoadContext context("scenes/test.json");
  const nlohmann::json byName = {{"controller", "Button"}, {"realTime", true}};
  Fields namedFields(byName, context, "button");
  // Loaded while still outside the world: Load gets the fields and the context, and neither was
  // made from it. Names of library controllers and clips can therefore be matched no earlier than
  // AddComponent.
  auto named = std::make_unique<Animator>();
  named->Load(namedFields);
  EXPECT_TRUE(named->realTime);

  const nlohmann::json inlineData = nlohmann::json::parse(R"({"controller": {
      "name": "Blink", "parameters": [{"name": "go", "type": "trigger"}],
      "layers": [{"states": [{"name": "Off"}, {"name": "On", "clip": "Idle"}],
                  "transitions": [{"from": "Off", "to": "On", "conditions": [{"parameter": "go"}]}]}]}})");
  Fields inlineFields(inlineData, context, "lamp");
  auto inlined = std::make_unique<Animator>();
  inlined->Load(inlineFields);
  // Has to come before the broken data below, which reports into the same context.
  EXPECT_FALSE(context.Failed());

  SceneObject* button = world.CreateObject("button");
  // The object takes ownership here, leaving the unique_ptr empty, so the returned pointer is the
  // one to use from now on.
  Animator* a = static_cast<Animator*>(button->AddComponent(std::move(named)));
  EXPECT_EQ(a->CurrentState(), "Normal");
  SceneObject* lamp = world.CreateObject("lamp");
  Animator* b = static_cast<Animator*>(lamp->AddComponent(std::move(inlined)));
  EXPECT_EQ(b->CurrentState(), "Off");
  b->SetTrigger("go");
  // This step takes the transition and leaves the clip at 0; the next one brings it to 0.25 s,
  // where Idle shows 1.05. The transition has no duration, so no blend alters that value.
  world.Step(0.25);
  EXPECT_EQ(b->CurrentState(), "On");
  world.Step(0.25);
  EXPECT_NEAR(lamp->LocalScale().x, 1.05f, 1e-4f) << "the inline state found the library's clip";

  const nlohmann::json broken = nlohmann::json::parse(R"({"controller": {"name": "X", "layers": []}})");
  Fields brokenFields(broken, context, "lamp2");
  Animator third;
  third.Load(brokenFields);
  ASSERT_TRUE(context.Failed());
  // The message names the place from the outside in: file, object, field, then controller.
  EXPECT_NE(context.Errors().back().find("scenes/test.json: object \"lamp2\": field \"controller\": controller \"X\""),
            std::string::npos)
      << context.Errors().back();
}

}  // namespace
}  // namespace engine
