// animator.h - runs an animator controller on an object or control.
//
//   auto* animator = button->AddComponent<engine::Animator>();
//   animator->SetController(engine::AnimationLibrary::Of(world).FindController("BuyButton"));
//   animator->SetTrigger("Normal");
//   animator->SetBool("DisabledBool", true);
//   animator->Play("NewLevel", 1);               // layer 1, at once, from the start
//   if (animator->CurrentState(0) == "Open") ...
//
// Scene-file fields: "controller" (a controller name in the AnimationLibrary, or a whole
// controller inline), "keepStateOnDisable", "realTime", "speed".
//
// Each layer is in one state at a time. Once a frame, after every component's OnFrame, routines
// and tweens (OnLateFrame), each layer: advances its state's time by the frame's game seconds
// (real seconds with realTime) times speed and the state's speed; reports a non-looping state
// whose clip has reached its end (onStateFinished, once per entry); takes at most one transition
// (see animator_controller.h); then writes its clip's values at the state's time. Later layers
// write over earlier ones where they animate the same property. A state started with Play (or
// CrossFade) before the update is advanced by that frame's time in the same frame; a state
// reached by a transition starts its clip at 0 and shows that first pose in the frame it is
// taken. Events are raised after all layers are written, in the order they happened.
//
// When the animator is enabled again after being disabled, every layer goes back to its default
// state and the parameters to their defaults (as when it was first enabled), unless
// keepStateOnDisable is set. Parameters may be set while it is disabled.
//
// Wrong names - a state, layer or parameter the controller doesn't have, or a parameter of
// another type - log an error and change nothing. Without a controller every call logs the
// same way. A clip track whose path finds no object, or whose alpha / colour finds no Tintable
// on it, logs one error and is skipped.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "engine/anim/animator_controller.h"
#include "engine/object/component.h"
#include "engine/signal/signal.h"

namespace engine {

class Tintable;

class Animator : public Component {
 public:
  bool keepStateOnDisable = false;
  bool realTime = false;  // advance by real seconds (keeps running while the game is paused)
  float speed = 1.0f;

  Signal<int, const std::string&> onStateEntered;   // layer, state
  Signal<int, const std::string&> onStateFinished;  // layer, state: a non-looping clip ended

  // Starts the controller at once: defaults for parameters, each layer in its default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  // ---- states ----
  // Enters the state at once (no blend), at the normalized time. layer -1: the first layer that
  // has a state of that name. False (and an error) for an unknown state or layer.
  bool Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
  // Like Play, blending from the current pose over `duration` seconds.
  bool CrossFade(std::string_view state, float duration, int layer = -1);
  // The current state's name; empty for an unknown layer or without a controller.
  const std::string& CurrentState(int layer = 0) const;
  bool IsInState(std::string_view state, int layer = 0) const { return CurrentState(layer) == state; }
  // Time in the current state over its clip's length (1 and more: played through; counts loops).
  float NormalizedTime(int layer = 0) const;
  bool IsBlending(int layer = 0) const;
  int LayerCount() const;
  int LayerIndex(std::string_view name) const;  // -1 when absent
  bool HasState(std::string_view state, int layer = -1) const;

  // ---- parameters ----
  bool SetTrigger(std::string_view name);
  bool ResetTrigger(std::string_view name);
  bool SetBool(std::string_view name, bool value);
  bool SetInt(std::string_view name, int value);
  bool SetFloat(std::string_view name, float value);
  bool IsTriggerSet(std::string_view name) const;  // false for unknown names (no log)
  bool GetBool(std::string_view name) const;
  int GetInt(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  // Advances by `seconds` (before speed) and writes the pose; the frame does this by itself.
  void Advance(float seconds);
  // Finds the animated objects and Tintables again (after children were added or renamed).
  void Rebind();

  void Load(Fields& fields) override;

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnLateFrame() override;

 private:
  struct Binding {
    std::string path;
    AnimatedProperty property;
    Handle<SceneObject> target;
    Handle<Component> tintOwner;   // the component behind `tint`, for its lifetime
    Tintable* tint = nullptr;
    bool reported = false;         // its problem was logged already
  };
  struct LayerRuntime {
    int state = -1;
    float time = 0.0f;            // seconds in the state
    bool finished = false;        // onStateFinished raised for this entry
    float blendDuration = 0.0f;   // 0: not blending
    float blendElapsed = 0.0f;
    std::vector<glm::vec4> blendFrom;  // per track of the state's clip; rotations as quaternions
  };
  static constexpr size_t kEventsKept = 32;
  struct PendingEvent {
    bool entered;  // else finished
    int layer;
    int state;
  };

  void Start();
  void BindController();
  Binding* Resolve(int index);
  int FindParameterOf(std::string_view name, ParameterType type, const char* call) const;
  bool ResolveLayerState(std::string_view state, int& layer, const char* call) const;
  void Enter(int layer, int state, float blend, float normalizedTime);
  bool ConditionsHold(const AnimatorTransition& transition) const;
  bool ExitTimeReached(const AnimatorTransition& transition, int layer) const;
  void TakeTransitions(int layer);
  void WriteLayer(int layer);
  glm::vec4 Read(Binding& binding);
  void Write(Binding& binding, const AnimationTrack& track, const glm::vec4& value, bool isQuaternion);
  void RaiseEvents();
  std::string Label() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::string controllerName_;               // from the scene file, resolved in OnCreate
  std::shared_ptr<AnimatorController> inlineController_;  // from the scene file
  std::vector<double> values_;               // per parameter
  std::vector<LayerRuntime> layers_;
  std::vector<Binding> bindings_;
  std::vector<std::vector<std::vector<int>>> trackBindings_;  // [layer][state][track] -> binding
  std::vector<PendingEvent> events_;
  std::vector<PendingEvent> raising_;        // events_ handed over while they are raised
  bool everEnabled_ = false;
};

}  // namespace engine
