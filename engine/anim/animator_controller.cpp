/*
 * Turns authored JSON into the index-based state machine held by AnimatorController, collecting
 * mistakes in the caller's error list. ParseAnimatorController reads parameters, then the
 * controller's own clips, then layers; within a layer, states come before the default and the
 * transitions. That order matters, because conditions and transitions store indexes found by name
 * in lists that must already be filled. Readers go on past a bad entry where they can, so one run
 * reports several mistakes, but a single failed read makes the whole result null. Clip names stay
 * as text until ResolveControllerClips is called on the parsed controller.
 */
#include "engine/anim/animator_controller.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using json = nlohmann::json;

// Gives false for a missing, non-string or empty name and leaves `out` as it was. It records no
// error itself, so the caller decides whether a name is required (states, parameters) or optional
// (layers).
bool ReadName(const json& data, std::string& out) {
  const auto it = data.find("name");
  if (it == data.end() || !it->is_string() || it->get<std::string>().empty()) return false;
  out = it->get<std::string>();
  return true;
}

// Optional typed fields: absent keeps the default; the wrong kind records an error.
bool ReadBool(const json& data, const char* field, bool& out, const std::string& where,
              std::vector<std::string>& errors) {
  const auto it = data.find(field);
  if (it == data.end()) return true;
  if (!it->is_boolean()) {
    errors.push_back(fmt::format("{}: field \"{}\": expected true or false", where, field));
    return false;
  }
  out = it->get<bool>();
  return true;
}

// Follows the contract of ReadBool. Whole numbers are accepted too, so "speed": 2 reads as 2.0.
bool ReadFloat(const json& data, const char* field, float& out, const std::string& where,
               std::vector<std::string>& errors) {
  const auto it = data.find(field);
  if (it == data.end()) return true;
  if (!it->is_number()) {
    errors.push_back(fmt::format("{}: field \"{}\": expected a number", where, field));
    return false;
  }
  out = it->get<float>();
  return true;
}

// `out` may be partly written when this returns false, so the caller must drop it then.
bool ReadParameter(const json& data, const std::string& where, AnimatorParameter& out,
                   std::vector<std::string>& errors) {
  if (!data.is_object() || !ReadName(data, out.name)) {
    errors.push_back(where + ": a parameter needs a \"name\"");
    return false;
  }
  const std::string paramWhere = fmt::format("{}: parameter \"{}\"", where, out.name);
  const auto type = data.find("type");
  // A missing or non-string type matches none of the names below and ends in the same error as a
  // misspelt one.
  const std::string typeName = type != data.end() && type->is_string() ? type->get<std::string>() : "";
  if (typeName == "trigger") out.type = ParameterType::Trigger;
  else if (typeName == "bool") out.type = ParameterType::Bool;
  else if (typeName == "int") out.type = ParameterType::Int;
  else if (typeName == "float") out.type = ParameterType::Float;
  else {
    errors.push_back(paramWhere + ": field \"type\": expected trigger, bool, int or float");
    return false;
  }
  const auto value = data.find("default");
  if (value == data.end()) return true;
  // Any default on a trigger is refused, even false; defaultValue then keeps its initial 0,
  // meaning unset.
  if (out.type == ParameterType::Trigger) {
    errors.push_back(paramWhere + ": field \"default\": a trigger starts unset");
    return false;
  }
  if (out.type == ParameterType::Bool) {
    if (!value->is_boolean()) {
      errors.push_back(paramWhere + ": field \"default\": expected true or false");
      return false;
    }
    out.defaultValue = value->get<bool>() ? 1.0 : 0.0;
    return true;
  }
  // An int parameter takes only JSON integers: 2 passes, while 2.5 and even 2.0 fail. A float
  // parameter takes both kinds.
  if (out.type == ParameterType::Int ? !value->is_number_integer() : !value->is_number()) {
    errors.push_back(paramWhere + ": field \"default\": expected a number");
    return false;
  }
  out.defaultValue = value->get<double>();
  return true;
}

// Stores the parameter as an index into controller.parameters, so that list must be complete
// before layers are read and must keep its order afterwards. The parameter's type then decides
// which modes are allowed.
bool ReadCondition(const json& data, const AnimatorController& controller, const std::string& where,
                   TransitionCondition& out, std::vector<std::string>& errors) {
  const auto parameter = data.is_object() ? data.find("parameter") : data.end();
  if (parameter == data.end() || !parameter->is_string()) {
    errors.push_back(where + ": field \"parameter\": expected a parameter name");
    return false;
  }
  out.parameter = controller.FindParameter(parameter->get<std::string>());
  if (out.parameter < 0) {
    errors.push_back(fmt::format("{}: field \"parameter\": no parameter \"{}\"", where,
                                 parameter->get<std::string>()));
    return false;
  }
  const ParameterType type = controller.parameters[out.parameter].type;
  const auto mode = data.find("mode");
  // Only an absent mode means "if"; one that is present but not a string falls through to the
  // error below.
  const std::string modeName = mode == data.end() ? "if" : (mode->is_string() ? mode->get<std::string>() : "");
  if (modeName == "if") out.mode = ConditionMode::If;
  else if (modeName == "ifNot") out.mode = ConditionMode::IfNot;
  else if (modeName == "greater") out.mode = ConditionMode::Greater;
  else if (modeName == "less") out.mode = ConditionMode::Less;
  else if (modeName == "equals") out.mode = ConditionMode::Equals;
  else if (modeName == "notEqual") out.mode = ConditionMode::NotEqual;
  else {
    errors.push_back(where + ": field \"mode\": expected if, ifNot, greater, less, equals or notEqual");
    return false;
  }
  const bool flag = type == ParameterType::Trigger || type == ParameterType::Bool;
  const bool flagMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
  // Triggers and bools go with if / ifNot, numbers with the comparisons. An int condition without
  // a "mode" has flag false and flagMode true, so it is refused: numbers must name their mode. The
  // second test catches ifNot on a trigger, which the first lets through because both sides are
  // true.
  if (flag != flagMode || (type == ParameterType::Trigger && out.mode == ConditionMode::IfNot)) {
    errors.push_back(fmt::format("{}: field \"mode\": \"{}\" does not fit the parameter's type", where, modeName));
    return false;
  }
  // A "value" given beside if / ifNot is ignored without an error.
  if (!flagMode) {
    const auto value = data.find("value");
    if (value == data.end() || !value->is_number()) {
      errors.push_back(where + ": field \"value\": expected a number");
      return false;
    }
    out.value = value->get<double>();
  }
  return true;
}

// Needs layer.states to be filled, since both ends are stored as indexes into it. An unusable end
// returns at once; after that, errors from the remaining fields are gathered together.
bool ReadTransition(const json& data, const AnimatorController& controller, const AnimatorLayer& layer,
                    const std::string& where, AnimatorTransition& out, std::vector<std::string>& errors) {
  if (!data.is_object()) {
    errors.push_back(where + ": expected an object");
    return false;
  }
  const auto from = data.find("from");
  const auto to = data.find("to");
  if (from == data.end() || !from->is_string()) {
    errors.push_back(where + ": field \"from\": expected a state name or \"any\"");
    return false;
  }
  if (to == data.end() || !to->is_string()) {
    errors.push_back(where + ": field \"to\": expected a state name");
    return false;
  }
  const std::string fromName = from->get<std::string>();
  // Here -1 stands for "any state" but is also FindState's answer for an unknown name, so the
  // check below looks at the name again to tell them apart.
  out.from = fromName == "any" ? -1 : layer.FindState(fromName);
  if (fromName != "any" && out.from < 0) {
    errors.push_back(fmt::format("{}: field \"from\": no state \"{}\"", where, fromName));
    return false;
  }
  out.to = layer.FindState(to->get<std::string>());
  if (out.to < 0) {
    errors.push_back(fmt::format("{}: field \"to\": no state \"{}\"", where, to->get<std::string>()));
    return false;
  }
  bool ok = ReadBool(data, "hasExitTime", out.hasExitTime, where, errors);
  // The read stands left of && so that it runs even when ok is already false. Swapped, the first
  // bad field would hide errors in the later ones.
  ok = ReadFloat(data, "exitTime", out.exitTime, where, errors) && ok;
  ok = ReadFloat(data, "duration", out.duration, where, errors) && ok;
  ok = ReadBool(data, "canTransitionToSelf", out.canTransitionToSelf, where, errors) && ok;
  if (out.duration < 0.0f) {
    errors.push_back(where + ": field \"duration\": must not be negative");
    ok = false;
  }
  if (auto conditions = data.find("conditions"); conditions != data.end()) {
    if (!conditions->is_array()) {
      errors.push_back(where + ": field \"conditions\": expected a list");
      return false;
    }
    for (size_t c = 0; c < conditions->size(); ++c) {
      TransitionCondition condition;
      if (ReadCondition((*conditions)[c], controller, fmt::format("{}: condition {}", where, c + 1),
                        condition, errors))
        out.conditions.push_back(condition);
      else
        ok = false;
    }
  }
  // Tested only when nothing failed before: a rejected condition also leaves the list empty and
  // would bring a second, misleading message. An empty "conditions" list counts as having none.
  if (ok && out.conditions.empty() && !out.hasExitTime) {
    errors.push_back(where + ": needs a condition or \"hasExitTime\": true (it would fire every frame)");
    ok = false;
  }
  return ok;
}

// Leaves the state in one of three forms: clipName set and clip null until names are resolved,
// clip set from an inline object with clipName empty, or neither.
bool ReadState(const json& data, const std::string& where, AnimatorState& out,
               std::vector<std::string>& errors) {
  if (!data.is_object() || !ReadName(data, out.name)) {
    errors.push_back(where + ": a state needs a \"name\"");
    return false;
  }
  const std::string stateWhere = fmt::format("{}: state \"{}\"", where, out.name);
  bool ok = ReadFloat(data, "speed", out.speed, stateWhere, errors);
  if (auto clip = data.find("clip"); clip != data.end()) {
    if (clip->is_string()) {
      out.clipName = clip->get<std::string>();
    } else if (clip->is_object()) {
      out.clip = ParseAnimationClip(*clip, stateWhere, errors);
      ok = ok && out.clip != nullptr;
    } else {
      errors.push_back(stateWhere + ": field \"clip\": expected a clip name or a clip");
      ok = false;
    }
  }
  return ok;
}

bool ReadLayer(const json& data, const AnimatorController& controller, const std::string& where,
               AnimatorLayer& out, std::vector<std::string>& errors) {
  if (!data.is_object()) {
    errors.push_back(where + ": expected an object");
    return false;
  }
  // The result is ignored because a layer may go unnamed; messages then give only its number,
  // otherwise they read like: layer 1 "Base".
  ReadName(data, out.name);
  const std::string layerWhere = out.name.empty() ? where : fmt::format("{} \"{}\"", where, out.name);
  const auto states = data.find("states");
  if (states == data.end() || !states->is_array() || states->empty()) {
    errors.push_back(layerWhere + ": field \"states\": expected a list of at least one state");
    return false;
  }
  bool ok = true;
  for (size_t s = 0; s < states->size(); ++s) {
    AnimatorState state;
    if (!ReadState((*states)[s], layerWhere, state, errors)) {
      ok = false;
      continue;
    }
    // FindState returns the first match, so a second state of the same name could never be reached
    // by name.
    if (out.FindState(state.name) >= 0) {
      errors.push_back(fmt::format("{}: state \"{}\" appears twice", layerWhere, state.name));
      ok = false;
      continue;
    }
    out.states.push_back(std::move(state));
  }
  // Stops before names are looked up. With a rejected state absent from the list, a correct
  // default or transition that names it would be reported as wrong too.
  if (!ok) return false;
  // Without this field defaultState stays 0, which is a valid index because an empty state list
  // was refused above.
  if (auto first = data.find("default"); first != data.end()) {
    out.defaultState = first->is_string() ? out.FindState(first->get<std::string>()) : -1;
    if (out.defaultState < 0) {
      errors.push_back(layerWhere + ": field \"default\": not one of the layer's states");
      return false;
    }
  }
  if (auto transitions = data.find("transitions"); transitions != data.end()) {
    if (!transitions->is_array()) {
      errors.push_back(layerWhere + ": field \"transitions\": expected a list");
      return false;
    }
    for (size_t t = 0; t < transitions->size(); ++t) {
      AnimatorTransition transition;
      if (ReadTransition((*transitions)[t], controller, out,
                         fmt::format("{}: transition {}", layerWhere, t + 1), transition, errors))
        out.transitions.push_back(std::move(transition));
      else
        ok = false;
    }
  }
  return ok;
}

}  // namespace

// Exact, case-sensitive search. Transitions and defaultState keep the position it returns, so
// states must not be reordered once the layer is read.
int AnimatorLayer::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Serves both to resolve conditions and, while parameters are being read, to detect a repeated
// name.
int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

// A list field of the wrong kind ends the read at once, while a bad entry inside a list only
// clears `ok`, so its neighbours are still checked. The result is non-const so that clips can be
// filled in before an Animator holds it as const.
std::shared_ptr<AnimatorController> ParseAnimatorController(const json& data, std::string_view where,
                                                            std::vector<std::string>& errors) {
  auto controller = std::make_shared<AnimatorController>();
  if (!data.is_object() || !ReadName(data, controller->name)) {
    errors.push_back(fmt::format("{}: controller without a \"name\"", where));
    return nullptr;
  }
  const std::string controllerWhere = fmt::format("{}: controller \"{}\"", where, controller->name);
  bool ok = true;
  if (auto parameters = data.find("parameters"); parameters != data.end()) {
    if (!parameters->is_array()) {
      errors.push_back(controllerWhere + ": field \"parameters\": expected a list");
      return nullptr;
    }
    for (const json& entry : *parameters) {
      AnimatorParameter parameter;
      if (!ReadParameter(entry, controllerWhere, parameter, errors)) {
        // The rejected parameter is not added, so conditions that name it will report "no
        // parameter" as well; this earlier error is the cause.
        ok = false;
        continue;
      }
      if (controller->FindParameter(parameter.name) >= 0) {
        errors.push_back(fmt::format("{}: parameter \"{}\" appears twice", controllerWhere, parameter.name));
        ok = false;
        continue;
      }
      controller->parameters.push_back(std::move(parameter));
    }
  }
  if (auto clips = data.find("clips"); clips != data.end()) {
    if (!clips->is_array()) {
      errors.push_back(controllerWhere + ": field \"clips\": expected a list");
      return nullptr;
    }
    for (const json& entry : *clips) {
      auto clip = ParseAnimationClip(entry, controllerWhere, errors);
      if (clip)
        controller->clips.push_back(std::move(clip));
      else
        ok = false;
    }
  }
  // Required, unlike "parameters" and "clips", which may be absent.
  const auto layers = data.find("layers");
  if (layers == data.end() || !layers->is_array() || layers->empty()) {
    errors.push_back(controllerWhere + ": field \"layers\": expected a list of at least one layer");
    return nullptr;
  }
  for (size_t l = 0; l < layers->size(); ++l) {
    AnimatorLayer layer;
    if (ReadLayer((*layers)[l], *controller, fmt::format("{}: layer {}", controllerWhere, l + 1), layer, errors))
      controller->layers.push_back(std::move(layer));
    else
      ok = false;
  }
  // A partly read controller is dropped, since skipped entries would shift the indexes after them:
  // if layer 1 failed, layer 2 would sit at index 0.
  return ok ? controller : nullptr;
}

// Goes on after a missing name, so one call lists them all.
bool ResolveControllerClips(AnimatorController& controller, const ClipLookup& lookup,
                            std::string_view where, std::vector<std::string>& errors) {
  bool ok = true;
  for (AnimatorLayer& layer : controller.layers)
    for (AnimatorState& state : layer.states) {
      // Inline clips, and states with no clip, have no name to look up and stay as they are.
      if (state.clipName.empty()) continue;
      // Cleared first so that a repeated call cannot keep a clip from an earlier one when the name
      // is no longer found.
      state.clip = nullptr;
      for (const auto& own : controller.clips)
        if (own->name == state.clipName) state.clip = own;
      // Asked only when the controller has no clip of that name, so its own clips hide library
      // ones. An empty `lookup` is allowed and skipped, as calling it would throw.
      if (!state.clip && lookup) state.clip = lookup(state.clipName);
      if (!state.clip) {
        errors.push_back(fmt::format("{}: controller \"{}\": state \"{}\": no clip \"{}\"", where,
                                     controller.name, state.name, state.clipName));
        ok = false;
      }
    }
  return ok;
}

}  // namespace engine
