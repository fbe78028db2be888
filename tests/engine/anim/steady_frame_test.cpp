// A steady frame of animators, colliders in contact, a running sky and an idle touch camera
// allocates nothing (the frame loop's promise must survive these components).
#include <gtest/gtest.h>

#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/anim/tintable.h"
#include "engine/camera/touch_camera.h"
#include "engine/object/world.h"
#include "engine/physics/physics.h"
#include "engine/sky/sky.h"
#include "tests/support/allocation_counter.h"


namespace engine {
namespace {

// Fills a world with animated lamps, colliders in contact, a moving sky and a touch camera, then
// requires 120 steps to make no allocation. The order matters: everything is created first, ten
// steps let buffers grow, and the counter is read after that and again at the end. Fader gives the
// color and alpha tracks a target, so they have something to write to in the measured frames. The
// checks around the count make sure that the contacts, the counter and the sky were really at
// work.
class Fader : public Component, public Tintable {
 public:
  float AnimatedAlpha() const override { return alpha; }
  void SetAnimatedAlpha(float a) override { alpha = a; }
  glm::vec4 AnimatedColor() const override { return color; }
  void SetAnimatedColor(const glm::vec4& c) override { color = c; }
  float alpha = 1.0f;
  glm::vec4 color{1.0f};
};

TEST(SteadyFrame, AllocatesNothing) {
  World world;
  auto* library = world.SetService(std::make_unique<AnimationLibrary>());
  // The parameter starts as true, so the lamps go from Off to On by themselves while settling and
  // loop Glow from then on.
  ASSERT_TRUE(library->LoadText(R"({
    "clips": [{"name": "Glow", "loop": true, "length": 1, "tracks": [
      {"property": "scale", "keys": [{"time": 0, "value": 1}, {"time": 0.5, "value": 1.2}, {"time": 1, "value": 1}]},
      {"property": "rotation", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 360, 0]}]},
      {"property": "color", "keys": [{"time": 0, "value": "#FF8000"}, {"time": 1, "value": "#0080FF"}]},
      {"property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
      {"path": "Spark", "property": "active", "keys": [{"time": 0, "value": true}, {"time": 0.5, "value": false}]}]}],
    "controllers": [{"name": "Lamp", "parameters": [{"name": "on", "type": "bool", "default": true}],
      "layers": [{"states": [{"name": "Off"}, {"name": "On", "clip": "Glow"}],
                  "transitions": [{"from": "Off", "to": "On", "conditions": [{"parameter": "on"}]},
                                  {"from": "On", "to": "Off", "conditions": [{"parameter": "on", "mode": "ifNot"}]}]}]}]
  })", "steady.json"));
  for (int i = 0; i < 50; ++i) {
    SceneObject* lamp = world.CreateObject("lamp");
    // The active track looks for a child of this name and would have nothing to switch without it.
    world.CreateObject("Spark", lamp);
    lamp->AddComponent<Fader>();
    lamp->AddComponent<Animator>()->SetController(library->FindController("Lamp"));
  }
  for (int i = 0; i < 100; ++i) {
    SceneObject* rock = world.CreateObject("rock");
    rock->SetLocalPosition({static_cast<float>(i % 10), 0, static_cast<float>(i / 10)});
    rock->AddComponent<SphereCollider>()->radius = 0.3f;
  }
  for (int i = 0; i < 10; ++i) {
    SceneObject* zone = world.CreateObject("zone");
    // Half way between the rock rows at z 4 and z 5, so the trigger boxes overlap rocks. The rocks
    // stand 1 apart with radius 0.3 and don't touch one another.
    zone->SetLocalPosition({static_cast<float>(i), 0, 4.5f});
    auto* box = zone->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {1, 1, 3};
  }
  world.CreateObject("ground")->AddComponent<GroundCollider>();
  Sky* sky = world.CreateObject("sky")->AddComponent<Sky>();
  float lastHour = 0.0f;
  sky->onHourChanged.Subscribe([&lastHour](float hour) { lastHour = hour; });
  SceneObject* eye = world.CreateObject("camera");
  eye->SetLocalPosition({0, 20, -20});
  eye->SetLocalEulerAngles({45, 0, 0});
  eye->AddComponent<Camera>();
  eye->AddComponent<TouchCamera>();
  world.SetService(std::make_unique<PointerInput>());
  sky->TransitionTo(11.0f, 0.01f);  // runs through every frame below

  for (int i = 0; i < 10; ++i) world.Step(1.0 / 60);  // settle lists, contacts, capacities
  // Without contacts, a count of zero would say nothing about the contact code.
  ASSERT_GT(Physics::Of(world).ContactCount(), 0u);
  const long long before = support::AllocationCount();
  ASSERT_GT(before, 0) << "the counting allocator is not in use";
  // Two seconds, so the 1 s clip wraps and Spark is switched both off and on while counting.
  for (int i = 0; i < 120; ++i) world.Step(1.0 / 60);
  EXPECT_EQ(support::AllocationCount() - before, 0);
  EXPECT_TRUE(sky->IsTransitioning());
  // The value starts at 0, so passing 12 also proves that the callback ran.
  EXPECT_GT(lastHour, 12.0f);
}

}  // namespace
}  // namespace engine
