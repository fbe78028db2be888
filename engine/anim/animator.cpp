/*
 * Plays the states of a controller on an object and its descendants. BindController sizes the
 * runtime tables to the controller and has to run before states are entered, since the other
 * methods index those tables by layer, state and track. Each frame Advance moves every layer's
 * clock, takes at most one transition per layer, then samples the current clips and writes the
 * values to transforms, tints and active flags. Enter only records what to play and what to blend
 * from; WriteLayer puts it on the objects. State changes are queued and go out to listeners at the
 * end of Advance, when all layers have been written.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/animation_library.h"
#include "engine/anim/tintable.h"
#include "engine/object/euler.h"
#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

// CurrentState returns a reference, so "no state" needs a string that outlives the call.
const std::string kNoState;

// The article belongs to the text, so a message reads: parameter "Speed" is a float, not a bool.
const char* ParameterTypeName(ParameterType type) {
  switch (type) {
    case ParameterType::Trigger: return "a trigger";
    case ParameterType::Bool: return "a bool";
    case ParameterType::Int: return "an int";
    case ParameterType::Float: return "a float";
  }
  return "?";
}

// Rotations travel through the same vec4 as other values, packed x, y, z, w. The glm::quat
// constructor takes w first, so these two functions must stay a matching pair.
glm::vec4 ToVec4(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

// A state without a clip has length 0: it finishes on its first Advance, and its exit times count
// as reached.
float ClipLength(const AnimatorState& state) { return state.clip ? state.clip->length : 0.0f; }

}  // namespace

std::string Animator::Label() const { return fmt::format("Animator on \"{}\"", Object().Name()); }

// ---- set-up --------------------------------------------------------------------------------

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // Binding comes first because Start indexes the tables it builds. Parameter values and events
  // not yet raised from the previous controller are dropped.
  controller_ = std::move(controller);
  BindController();
  if (IsActiveAndEnabled()) Start();
}

// Flattens the tracks of all states into one list of bindings, one per distinct path and property.
// If states 0 and 1 both animate "Glow" / active, both refer to the same index and the target is
// looked up once. Targets themselves are found later, by Resolve. Without a controller all tables
// stay empty, so loops over layers_ do nothing.
void Animator::BindController() {
  bindings_.clear();
  trackBindings_.clear();
  layers_.clear();
  values_.clear();
  events_.clear();
  if (!controller_) return;
  // values_ runs parallel to the controller's parameters, and a parameter's index is valid in
  // both.
  for (const AnimatorParameter& parameter : controller_->parameters) values_.push_back(parameter.defaultValue);
  layers_.resize(controller_->layers.size());
  trackBindings_.resize(controller_->layers.size());
  for (size_t l = 0; l < controller_->layers.size(); ++l) {
    const AnimatorLayer& layer = controller_->layers[l];
    trackBindings_[l].resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s) {
      if (!layer.states[s].clip) continue;
      for (const AnimationTrack& track : layer.states[s].clip->tracks) {
        int index = -1;
        for (size_t b = 0; b < bindings_.size(); ++b)
          if (bindings_[b].path == track.path && bindings_[b].property == track.property) index = static_cast<int>(b);
        if (index < 0) {
          index = static_cast<int>(bindings_.size());
          bindings_.push_back(Binding{track.path, track.property, {}, {}, nullptr, false});
        }
        // Entry i belongs to track i of the state's clip; Enter and WriteLayer rely on this order.
        trackBindings_[l][s].push_back(index);
      }
    }
  }
}

// Forgets the targets found so far but keeps the bindings and their indices, so the next Resolve
// searches the hierarchy again. Clearing `reported` lets a child that is still missing be logged
// once more.
void Animator::Rebind() {
  for (Binding& binding : bindings_) {
    binding.target.Reset();
    binding.tintOwner.Reset();
    binding.tint = nullptr;
    binding.reported = false;
  }
}

// Finds the target of a binding on first use and keeps it by handle, searching again only once
// that handle is empty. A child that is renamed or moved therefore stays bound until Rebind.
// Returns null when there is nothing to animate; the caller skips the track, and the error is
// logged once per binding, not every frame.
Animator::Binding* Animator::Resolve(int index) {
  Binding& binding = bindings_[index];
  if (!binding.target) {
    SceneObject* target = binding.path.empty() ? &Object() : Object().Find(binding.path);
    if (!target) {
      if (!binding.reported)
        Log::Error(fmt::format("{}: no child \"{}\" to animate", Label(), binding.path));
      binding.reported = true;
      return nullptr;
    }
    binding.target = target->GetHandle();
    binding.tintOwner.Reset();
    binding.tint = nullptr;
  }
  const bool tinted = binding.property == AnimatedProperty::Alpha || binding.property == AnimatedProperty::Color;
  // `tint` is a raw pointer, valid only while the component that owns it lives. The handle in
  // tintOwner tells when that has ended, and the pointer is then replaced before anyone uses it.
  if (tinted && !binding.tintOwner) {
    binding.tint = nullptr;
    for (const auto& component : binding.target->Components()) {
      // Destroyed components can still be in the list. The first live one that is a Tintable is
      // taken.
      if (component->IsDestroyed()) continue;
      if (auto* tint = dynamic_cast<Tintable*>(component.get())) {
        binding.tint = tint;
        binding.tintOwner = component->HandleAs<Component>();
        break;
      }
    }
    if (!binding.tint) {
      if (!binding.reported)
        Log::Error(fmt::format("{}: \"{}\" has nothing with a colour or alpha to animate (track \"{}\")",
                               Label(), binding.target->Name(),
                               binding.property == AnimatedProperty::Alpha ? "alpha" : "color"));
      binding.reported = true;
      return nullptr;
    }
  }
  return &binding;
}

void Animator::Start() {
  if (!controller_) return;
  // Room for a busy frame's state changes (a counter bounced by several payouts at once), so
  // playing states allocates nothing in play.
  events_.reserve(kEventsKept);
  raising_.reserve(kEventsKept);
  // Values set before this point are lost: a SetBool made while the animator was disabled is
  // overwritten if enabling it restarts it.
  for (size_t i = 0; i < controller_->parameters.size(); ++i) values_[i] = controller_->parameters[i].defaultValue;
  for (size_t l = 0; l < controller_->layers.size(); ++l)
    Enter(static_cast<int>(l), controller_->layers[l].defaultState, 0.0f, 0.0f);
  // Writes the starting pose right away instead of waiting for the next frame. The "entered"
  // events queued by Enter stay pending until the next Advance.
  for (size_t l = 0; l < layers_.size(); ++l) WriteLayer(static_cast<int>(l));
}

// ---- hooks ---------------------------------------------------------------------------------

void Animator::OnCreate() {
  // A controller given through SetController before creation wins over a loaded one, and it is
  // already bound.
  if (controller_) return;
  if (inlineController_) {
    std::vector<std::string> errors;
    AnimationLibrary& library = AnimationLibrary::Of(GetWorld());
    // Load only parsed the inline controller; its clip names are looked up here, where the world's
    // library is at hand. Unknown clips are logged and the controller is used all the same.
    ResolveControllerClips(*inlineController_,
                           [&library](std::string_view name) { return library.FindClip(name); },
                           Label(), errors);
    for (const std::string& line : errors) Log::Error(line);
    controller_ = inlineController_;
  } else if (!controllerName_.empty()) {
    controller_ = AnimationLibrary::Of(GetWorld()).FindController(controllerName_);
    if (!controller_) Log::Error(fmt::format("{}: no animator controller \"{}\"", Label(), controllerName_));
  }
  BindController();
}

// With keepStateOnDisable only the first enable starts the default states, and later ones carry on
// where the layers stopped. Otherwise each enable starts over.
void Animator::OnEnable() {
  if (!everEnabled_ || !keepStateOnDisable) Start();
  everEnabled_ = true;
}

void Animator::OnLateFrame() {
  const Clock& clock = GetWorld().GetClock();
  Advance(realTime ? clock.RealDeltaTime() : clock.DeltaTime());
}

void Animator::Load(Fields& fields) {
  if (const nlohmann::json* controller = fields.Raw("controller")) {
    if (controller->is_string()) {
      controllerName_ = controller->get<std::string>();
    } else if (controller->is_object()) {
      std::vector<std::string> errors;
      // The place name is left empty, so messages may start with ": ", which is cut off below.
      inlineController_ = ParseAnimatorController(*controller, "", errors);
      for (std::string_view line : errors) {
        if (line.starts_with(": ")) line.remove_prefix(2);  // the field names the place already
        fields.Fail("controller", line);
      }
    } else if (!controller->is_null()) {
      fields.Fail("controller", "expected a controller name or a controller");
    }
  }
  keepStateOnDisable = fields.Bool("keepStateOnDisable", keepStateOnDisable);
  realTime = fields.Bool("realTime", realTime);
  speed = fields.Float("speed", speed);
}

// ---- the frame -----------------------------------------------------------------------------

void Animator::Advance(float seconds) {
  // Written as a negated comparison so that NaN is refused along with negative steps. A step of 0
  // goes through: transitions are still tested and events still raised.
  if (!controller_ || !(seconds >= 0.0f)) return;
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRuntime& runtime = layers_[l];
    if (runtime.state < 0) continue;
    const AnimatorState& state = controller_->layers[l].states[runtime.state];
    // The time is not wrapped at the clip's end, even for loops: 5 seconds into a looping clip of
    // 2 seconds it is 5, not 1. Exit times and NormalizedTime build on this. Negative speeds run
    // back as far as 0 and stop there.
    runtime.time = std::max(0.0f, runtime.time + seconds * speed * state.speed);
    // A blend follows the size of the animator's speed only. Playing backwards still completes it,
    // and the state's own speed doesn't alter its length.
    if (runtime.blendDuration > 0.0f) runtime.blendElapsed += seconds * std::abs(speed);
    const bool loops = state.clip && state.clip->loop;
    // `finished` makes the event fire once per entry into the state. It is queued before the
    // transitions are tested, so listeners hear that the old state finished before they hear that
    // the next one was entered.
    if (!runtime.finished && !loops && runtime.time >= ClipLength(state)) {
      runtime.finished = true;
      events_.push_back({false, static_cast<int>(l), runtime.state});
    }
    TakeTransitions(static_cast<int>(l));
  }
  // Written only after every layer has advanced. Where two layers animate the same property, the
  // later layer is written last and its value stands.
  for (size_t l = 0; l < layers_.size(); ++l) WriteLayer(static_cast<int>(l));
  RaiseEvents();
}

// All conditions must hold, and a transition with none passes. Triggers and bools are stored as 1
// or 0, so If and IfNot test against zero; Equals and NotEqual compare exactly, without a
// tolerance.
bool Animator::ConditionsHold(const AnimatorTransition& transition) const {
  for (const TransitionCondition& condition : transition.conditions) {
    const double value = values_[condition.parameter];
    bool holds = false;
    switch (condition.mode) {
      case ConditionMode::If: holds = value != 0.0; break;
      case ConditionMode::IfNot: holds = value == 0.0; break;
      case ConditionMode::Greater: holds = value > condition.value; break;
      case ConditionMode::Less: holds = value < condition.value; break;
      case ConditionMode::Equals: holds = value == condition.value; break;
      case ConditionMode::NotEqual: holds = value != condition.value; break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const AnimatorTransition& transition, int layer) const {
  const LayerRuntime& runtime = layers_[layer];
  const AnimatorState& state = controller_->layers[layer].states[runtime.state];
  const float length = ClipLength(state);
  if (length <= 0.0f) return true;  // nothing to play through
  // The exit time is a fraction of the clip: with a length of 2 and an exitTime of 0.75 it is
  // reached at 1.5 seconds. As the time isn't wrapped, it stays reached in later loops, and an
  // exitTime of 1.5 waits until halfway through the second pass.
  return runtime.time / length >= transition.exitTime;
}

void Animator::TakeTransitions(int layer) {
  const AnimatorLayer& definition = controller_->layers[layer];
  const LayerRuntime& runtime = layers_[layer];
  // Any-state transitions first, then the current state's, each in authored order.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& transition : definition.transitions) {
      // A `from` of -1 marks an any-state transition. Pass 0 looks at those only, pass 1 only at
      // transitions leaving the current state.
      if (pass == 0 ? transition.from != -1 : transition.from != runtime.state) continue;
      // Without this check an any-state transition on a bool that stays true would re-enter its
      // own target every frame and hold it at the start.
      if (transition.from == -1 && transition.to == runtime.state && !transition.canTransitionToSelf) continue;
      if (transition.hasExitTime && !ExitTimeReached(transition, layer)) continue;
      if (!ConditionsHold(transition)) continue;
      // Triggers are used up by the transition that is taken, and one that led nowhere stays set.
      // Layers run in order, so a trigger consumed by layer 0 is already cleared when layer 1 is
      // tested in the same frame.
      for (const TransitionCondition& condition : transition.conditions)
        if (controller_->parameters[condition.parameter].type == ParameterType::Trigger)
          values_[condition.parameter] = 0.0;
      // `runtime` refers to the live layer, whose state Enter changes, so the loops must end here.
      Enter(layer, transition.to, transition.duration, 0.0f);
      return;
    }
  }
}

// Makes `state` current and, for a blend, records the starting values. These are read from the
// objects, not from the previous clip, so a blend that interrupts another begins at the pose on
// screen. Properties the new clip has no track for keep their last values. Nothing is written
// here; outside of Start the pose appears with the next Advance.
void Animator::Enter(int layer, int state, float blend, float normalizedTime) {
  LayerRuntime& runtime = layers_[layer];
  const AnimatorState& definition = controller_->layers[layer].states[state];
  runtime.blendDuration = 0.0f;
  runtime.blendElapsed = 0.0f;
  // Without a clip there are no tracks to blend, so the switch is immediate.
  if (blend > 0.0f && definition.clip) {
    const auto& tracks = definition.clip->tracks;
    runtime.blendFrom.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      Binding* binding = Resolve(trackBindings_[layer][state][i]);
      // With no target to read, the track's own first value fills the slot, which keeps blendFrom
      // aligned with the tracks should the target turn up during the blend.
      glm::vec4 from = binding ? Read(*binding) : tracks[i].Sample(0.0f);
      // Read returns rotations as quaternions, so the sampled Euler angles are converted to the
      // same form.
      if (!binding && tracks[i].property == AnimatedProperty::Rotation)
        from = ToVec4(EulerDegreesToRotation(glm::vec3(from)));
      runtime.blendFrom[i] = from;
    }
    runtime.blendDuration = blend;
  }
  runtime.state = state;
  // A normalizedTime of 0.5 in a clip of 0.3 seconds starts at 0.15. Values above 1 are kept, so a
  // clip that doesn't loop finishes on the next Advance when played forwards.
  runtime.time = std::max(0.0f, normalizedTime) * ClipLength(definition);
  runtime.finished = false;
  // Queued even when the state is entered again from itself.
  events_.push_back({true, layer, state});
}

void Animator::WriteLayer(int layer) {
  LayerRuntime& runtime = layers_[layer];
  if (runtime.state < 0) return;
  const AnimatorState& state = controller_->layers[layer].states[runtime.state];
  if (!state.clip) return;
  const AnimationClip& clip = *state.clip;
  float at = 0.0f;
  // At 5 seconds a clip of length 2 is sampled at 1 when it loops and at 2, its end, when it
  // doesn't. A clip of length 0 is sampled at 0, which also avoids a fmod by zero.
  if (clip.length > 0.0f) at = clip.loop ? std::fmod(runtime.time, clip.length) : std::min(runtime.time, clip.length);
  const bool blending = runtime.blendDuration > 0.0f;
  // With 0.05 seconds of a 0.2 second blend gone the weight is 0.25. On the frame a transition is
  // taken it is 0, so the starting pose is written once more.
  const float weight = blending ? std::min(1.0f, runtime.blendElapsed / runtime.blendDuration) : 1.0f;
  const std::vector<int>& bindingOf = trackBindings_[layer][runtime.state];
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    Binding* binding = Resolve(bindingOf[i]);
    if (!binding) continue;
    glm::vec4 value = track.Sample(at);
    const bool rotation = track.property == AnimatedProperty::Rotation;
    if (rotation) value = ToVec4(EulerDegreesToRotation(glm::vec3(value)));
    if (blending && weight < 1.0f) {
      const glm::vec4& from = runtime.blendFrom[i];
      // Between states rotations take the short way round by slerp, unlike keys within a clip,
      // whose angles are blended one by one.
      if (rotation)
        value = ToVec4(glm::slerp(ToQuat(from), ToQuat(value), weight));
      else if (track.property != AnimatedProperty::Active)  // the flag switches when the blend begins
        value = glm::mix(from, value, weight);
    }
    Write(*binding, track, value, rotation);
  }
  // The blend ends only after a pose at full weight has been written; until then IsBlending is
  // true.
  if (blending && weight >= 1.0f) runtime.blendDuration = 0.0f;
}

// Takes a binding that Resolve has returned: the target and, for alpha and colour, the tint are
// used unchecked. Values come back in the layout of keyframes, except rotations, which are
// quaternions.
glm::vec4 Animator::Read(Binding& binding) {
  SceneObject& target = *binding.target;
  switch (binding.property) {
    case AnimatedProperty::Position: return glm::vec4(target.LocalPosition(), 0.0f);
    case AnimatedProperty::Scale: return glm::vec4(target.LocalScale(), 0.0f);
    case AnimatedProperty::Rotation: return ToVec4(target.LocalRotation());
    case AnimatedProperty::Alpha: return glm::vec4(binding.tint->AnimatedAlpha(), 0.0f, 0.0f, 0.0f);
    case AnimatedProperty::Color: return binding.tint->AnimatedColor();
    case AnimatedProperty::Active: return glm::vec4(target.ActiveSelf() ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
  }
  return glm::vec4(0.0f);
}

void Animator::Write(Binding& binding, const AnimationTrack& track, const glm::vec4& value, bool isQuaternion) {
  SceneObject& target = *binding.target;
  switch (binding.property) {
    case AnimatedProperty::Position: target.SetLocalPosition(glm::vec3(value)); return;
    case AnimatedProperty::Scale: target.SetLocalScale(glm::vec3(value)); return;
    case AnimatedProperty::Rotation:
      if (isQuaternion) target.SetLocalRotation(ToQuat(value));
      return;
    case AnimatedProperty::Alpha:
      // Tints and active flags are set only when the value differs, so a clip holding still makes
      // no setter calls on them. Transforms are written every time.
      if (binding.tint->AnimatedAlpha() != value.x) binding.tint->SetAnimatedAlpha(value.x);
      return;
    case AnimatedProperty::Color: {
      const glm::vec4 current = binding.tint->AnimatedColor();
      // Keys [1, 0, 0] over a current alpha of 0.4 write (1, 0, 0, 0.4), which leaves the alpha
      // free for another track.
      const glm::vec4 next = track.colorWithoutAlpha ? glm::vec4(glm::vec3(value), current.a) : value;
      if (current != next) binding.tint->SetAnimatedColor(next);
      return;
    }
    case AnimatedProperty::Active: {
      // The flag travels as a number, 1 or 0, and 0.5 is the dividing line.
      const bool active = value.x >= 0.5f;
      if (target.ActiveSelf() != active) target.SetActive(active);
      return;
    }
  }
}

void Animator::RaiseEvents() {
  if (!raising_.empty()) return;  // already raising further up the stack: those go out there
  const Handle<Animator> self = HandleAs<Animator>();
  // A listener may switch states (more events) or swap the controller; a few rounds at most.
  for (int round = 0; round < 8 && !events_.empty(); ++round) {
    // Events queued by listeners land in the emptied events_, so the list being walked doesn't
    // grow. What is left after eight rounds waits for the next Advance, which keeps two states
    // that trigger each other from looping here forever.
    std::swap(raising_, events_);
    // This copy keeps the old controller, and with it `name`, alive if a listener swaps in another
    // one.
    const std::shared_ptr<const AnimatorController> controller = controller_;
    for (size_t i = 0; i < raising_.size(); ++i) {
      // Copied and reached by index because a listener may end up in Start, whose reserve can move
      // the contents of raising_.
      const PendingEvent event = raising_[i];
      const std::string& name = controller->layers[event.layer].states[event.state].name;
      if (event.entered)
        onStateEntered.Raise(event.layer, name);
      else
        onStateFinished.Raise(event.layer, name);
      // Must come before the next line, which already reads a member.
      if (!self) return;  // destroyed by a listener: touch nothing of ours
      if (controller_ != controller) break;  // the rest belong to the old controller
    }
    raising_.clear();
  }
}

// ---- states --------------------------------------------------------------------------------

bool Animator::ResolveLayerState(std::string_view state, int& layer, const char* call) const {
  // `layer` is both input and output: -1 is replaced by the first layer that has the state, so a
  // state found only in layer 1 sets it to 1. Other layers are checked but not changed. When this
  // returns true, FindState for that layer is known to succeed, and Play and CrossFade use its
  // result unchecked.
  if (!controller_) {
    Log::Error(fmt::format("{}: {}(\"{}\") without a controller", Label(), call, state));
    return false;
  }
  if (layer == -1) {
    for (size_t l = 0; l < controller_->layers.size(); ++l)
      if (controller_->layers[l].FindState(state) >= 0) {
        layer = static_cast<int>(l);
        return true;
      }
    Log::Error(fmt::format("{}: {}: no state \"{}\"", Label(), call, state));
    return false;
  }
  if (layer < 0 || layer >= static_cast<int>(controller_->layers.size())) {
    Log::Error(fmt::format("{}: {}(\"{}\"): no layer {}", Label(), call, state, layer));
    return false;
  }
  if (controller_->layers[layer].FindState(state) < 0) {
    Log::Error(fmt::format("{}: {}: no state \"{}\" in layer {}", Label(), call, state, layer));
    return false;
  }
  return true;
}

bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (!ResolveLayerState(state, layer, "Play")) return false;
  Enter(layer, controller_->layers[layer].FindState(state), 0.0f, normalizedTime);
  return true;
}

bool Animator::CrossFade(std::string_view state, float duration, int layer) {
  if (!ResolveLayerState(state, layer, "CrossFade")) return false;
  // A negative duration counts as 0, which switches at once, as Play does.
  Enter(layer, controller_->layers[layer].FindState(state), std::max(0.0f, duration), 0.0f);
  return true;
}

// The reference points into the controller, so copy the name if it has to outlast a change of
// controller.
const std::string& Animator::CurrentState(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return kNoState;
  const int state = layers_[layer].state;
  return state < 0 ? kNoState : controller_->layers[layer].states[state].name;
}

float Animator::NormalizedTime(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size()) || layers_[layer].state < 0) return 0.0f;
  const float length = ClipLength(controller_->layers[layer].states[layers_[layer].state]);
  // Not limited to 1: 2.5 means halfway through the third pass of a loop. A state without length
  // reports 1, as played through.
  return length > 0.0f ? layers_[layer].time / length : 1.0f;
}

bool Animator::IsBlending(int layer) const {
  return layer >= 0 && layer < static_cast<int>(layers_.size()) && layers_[layer].blendDuration > 0.0f;
}

int Animator::LayerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }

int Animator::LayerIndex(std::string_view name) const { return controller_ ? controller_->FindLayer(name) : -1; }

// A negative layer searches all of them. Nothing is logged, so this can be used to test before
// calling Play.
bool Animator::HasState(std::string_view state, int layer) const {
  if (!controller_) return false;
  for (size_t l = 0; l < controller_->layers.size(); ++l)
    if ((layer < 0 || static_cast<int>(l) == layer) && controller_->layers[l].FindState(state) >= 0) return true;
  return false;
}

// ---- parameters ----------------------------------------------------------------------------

int Animator::FindParameterOf(std::string_view name, ParameterType type, const char* call) const {
  // Gives the parameter's index, or -1 after logging why. The type must match exactly, so SetFloat
  // on an int parameter is refused, not converted.
  if (!controller_) {
    Log::Error(fmt::format("{}: {}(\"{}\") without a controller", Label(), call, name));
    return -1;
  }
  const int index = controller_->FindParameter(name);
  if (index < 0) {
    Log::Error(fmt::format("{}: {}: no parameter \"{}\"", Label(), call, name));
    return -1;
  }
  const ParameterType actual = controller_->parameters[index].type;
  if (actual != type) {
    Log::Error(fmt::format("{}: {}: parameter \"{}\" is {}, not {}", Label(), call, name, ParameterTypeName(actual),
                           ParameterTypeName(type)));
    return -1;
  }
  return index;
}

bool Animator::SetTrigger(std::string_view name) {
  const int index = FindParameterOf(name, ParameterType::Trigger, "SetTrigger");
  // Only stores the value; transitions look at it in the next Advance.
  if (index >= 0) values_[index] = 1.0;
  return index >= 0;
}

bool Animator::ResetTrigger(std::string_view name) {
  const int index = FindParameterOf(name, ParameterType::Trigger, "ResetTrigger");
  if (index >= 0) values_[index] = 0.0;
  return index >= 0;
}

bool Animator::SetBool(std::string_view name, bool value) {
  const int index = FindParameterOf(name, ParameterType::Bool, "SetBool");
  if (index >= 0) values_[index] = value ? 1.0 : 0.0;
  return index >= 0;
}

bool Animator::SetInt(std::string_view name, int value) {
  const int index = FindParameterOf(name, ParameterType::Int, "SetInt");
  if (index >= 0) values_[index] = value;
  return index >= 0;
}

bool Animator::SetFloat(std::string_view name, float value) {
  const int index = FindParameterOf(name, ParameterType::Float, "SetFloat");
  if (index >= 0) values_[index] = value;
  return index >= 0;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  // Goes round FindParameterOf, so an unknown name or another type gives false without an error,
  // unlike the getters below.
  const int index = controller_ ? controller_->FindParameter(name) : -1;
  return index >= 0 && controller_->parameters[index].type == ParameterType::Trigger && values_[index] != 0.0;
}

bool Animator::GetBool(std::string_view name) const {
  const int index = FindParameterOf(name, ParameterType::Bool, "GetBool");
  return index >= 0 && values_[index] != 0.0;
}

int Animator::GetInt(std::string_view name) const {
  const int index = FindParameterOf(name, ParameterType::Int, "GetInt");
  return index >= 0 ? static_cast<int>(values_[index]) : 0;
}

float Animator::GetFloat(std::string_view name) const {
  const int index = FindParameterOf(name, ParameterType::Float, "GetFloat");
  return index >= 0 ? static_cast<float>(values_[index]) : 0.0f;
}

bool Animator::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) >= 0;
}

}  // namespace engine
