// animator_controller.h - the authored state machine an Animator runs.
//
//   {"name": "BuyButton",
//    "parameters": [{"name": "Normal", "type": "trigger"},
//                   {"name": "DisabledBool", "type": "bool", "default": false},
//                   {"name": "level", "type": "int"}, {"name": "speed", "type": "float"}],
//    "clips": [ ...clips only this controller uses (see animation_clip.h)... ],
//    "layers": [{"name": "Base", "default": "Normal",
//      "states": [{"name": "Normal", "clip": "ButtonNormal"},
//                 {"name": "NoMoney", "clip": "ButtonShake", "speed": 1.5}],
//      "transitions": [
//        {"from": "any", "to": "Normal", "conditions": [{"parameter": "Normal"}], "duration": 0.1},
//        {"from": "NoMoney", "to": "Normal", "hasExitTime": true},
//        {"from": "Normal", "to": "Disabled",
//         "conditions": [{"parameter": "DisabledBool", "mode": "if"},
//                        {"parameter": "level", "mode": "greater", "value": 2}]}]}]}
//
// A state's "clip" names a clip (the controller's own clips first, then the clip library) or
// holds one inline; a state without a clip animates nothing and counts as finished at once.
// "default" is the layer's first state (the first listed when absent).
//
// Transitions are tried once a frame per layer, transitions "from": "any" first, then those of
// the current state, each group in authored order; the first whose conditions all hold (and,
// with "hasExitTime", whose state has played to at least "exitTime" - a fraction of the clip
// length, default 1, counted over all loops) is taken, and the triggers its conditions name are
// used up. "duration" (seconds, default 0) blends from the pose at that moment to the new state.
// An "any" transition does not restart the state it leads to when already in it, unless
// "canTransitionToSelf" is true. A transition needs a condition or an exit time.
//
// Condition modes: "if" (a set trigger, a true bool; the default), "ifNot" (a false bool),
// "greater", "less", "equals", "notEqual" (ints and floats, against "value").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"

namespace engine {

enum class ParameterType { Trigger, Bool, Int, Float };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
  std::string name;
  ParameterType type = ParameterType::Trigger;
  double defaultValue = 0.0;  // bools and triggers as 0 / 1
};

struct TransitionCondition {
  int parameter = -1;  // index into the controller's parameters
  ConditionMode mode = ConditionMode::If;
  double value = 0.0;  // the threshold of greater / less / equals / notEqual
};

struct AnimatorTransition {
  int from = -1;  // a state index of the layer; -1: any state
  int to = 0;
  std::vector<TransitionCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;   // normalized time of the source state
  float duration = 0.0f;   // blend seconds
  bool canTransitionToSelf = false;
};

struct AnimatorState {
  std::string name;
  std::string clipName;                       // empty: inline or none
  std::shared_ptr<const AnimationClip> clip;  // set once resolved
  float speed = 1.0f;
};

struct AnimatorLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;

  int FindState(std::string_view name) const;  // -1 when absent
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;
  std::vector<std::shared_ptr<const AnimationClip>> clips;  // the controller's own clips

  int FindParameter(std::string_view name) const;  // -1 when absent
  int FindLayer(std::string_view name) const;      // -1 when absent
};

// Reads a controller (clip names stay unresolved). Problems are appended to `errors` as
// "<where>: controller "<name>": ..." and give an empty result.
std::shared_ptr<AnimatorController> ParseAnimatorController(const nlohmann::json& data,
                                                            std::string_view where,
                                                            std::vector<std::string>& errors);

// Finds a clip by name (null when there is none).
using ClipLookup = std::function<std::shared_ptr<const AnimationClip>(std::string_view)>;
// Fills in every state's clip by name: the controller's own clips first, then `lookup`. A name
// found nowhere is appended to `errors` and leaves the state without a clip. True when all
// names were found.
bool ResolveControllerClips(AnimatorController& controller, const ClipLookup& lookup,
                            std::string_view where, std::vector<std::string>& errors);

}  // namespace engine
