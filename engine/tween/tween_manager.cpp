/*
 * Runs timed changes of transforms and values as records in a pool of slots, addressed by ids that
 * carry a slot index and a generation. The typed makers turn their input into dvec4s and go
 * through Transform or Value, which take a slot with Acquire, fill it and make it live with
 * Launch; handle calls find the slot again by id. Step walks the active list: StepOne advances
 * time, Begin fixes the start value, ValueAt computes, Apply writes and Finish plays the ending.
 * Ending a tween just changes its state; ReleaseEnded, the last act of a step, clears the slot for
 * reuse. That wait matters because callbacks run from inside slots and may start, kill or complete
 * tweens during the walk.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/euler.h"
#include "engine/object/world.h"

namespace engine {

using detail::TweenDrive;
using detail::TweenState;

namespace {

// Slots store a quaternion as x, y, z, w, while glm's constructor takes w first. Rotations must go
// through these helpers both ways, or the components end up shuffled.
glm::dvec4 QuatValue(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::dvec4 QuatValue(const glm::dquat& q) { return {q.x, q.y, q.z, q.w}; }
glm::dquat ValueQuat(const glm::dvec4& v) { return glm::dquat(v.w, v.x, v.y, v.z); }
glm::quat ValueQuatF(const glm::dvec4& v) {
  return glm::quat(static_cast<float>(v.w), static_cast<float>(v.x), static_cast<float>(v.y),
                   static_cast<float>(v.z));
}


bool IsRotation(TweenDrive drive) {
  return drive == TweenDrive::Rotation || drive == TweenDrive::LocalRotation;
}
bool IsScale(TweenDrive drive) {
  return drive == TweenDrive::LocalScale || drive == TweenDrive::PunchScale;
}

// The comparison is false for NaN as well as for zero and negative lengths, so those become 0,
// which StepOne treats as already over.
double CleanDuration(float duration) { return duration > 0.0f ? duration : 0.0; }

}  // namespace

// A null pointer leaves both the key and the token empty. Such a tween still plays, but no key
// lookup finds it and no target lifetime ends it.
TweenTarget::TweenTarget(const Component* component)
    : key(component), life(component ? component->Lifetime() : LifetimeToken{}) {}

TweenTarget::TweenTarget(const SceneObject* object)
    : key(object), life(object ? object->Lifetime() : LifetimeToken{}) {}

// ---- the handle ----------------------------------------------------------------------------

bool TweenHandle::IsActive() const { return manager_ && manager_->IsActive(id_); }

// A default-made handle has no manager, which is what a refused transform tween returns, so each
// call tests for one before using it.
void TweenHandle::Kill() const {
  if (manager_) manager_->Kill(id_);
}

void TweenHandle::Complete() const {
  if (manager_) manager_->Complete(id_);
}

// LiveSlot gives null once the final callbacks have begun, so the setters change nothing from then
// on.
TweenHandle TweenHandle::SetEase(Easing easing) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->easing = easing;
  return *this;
}

// StepOne subtracts the delay from the total elapsed time, so a change after the start shifts the
// playhead: with 0.5 s elapsed, going from no delay to 0.2 s puts the tween back at 0.3 s.
TweenHandle TweenHandle::SetDelay(float seconds) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr)
    slot->delay = seconds > 0.0f ? seconds : 0.0;
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) {
    // A stored 0 would fail the `loops > 0` test in StepOne and play endlessly, so it is turned
    // into one play here.
    slot->loops = count == 0 ? 1 : count;
    slot->loopType = type;
  }
  return *this;
}

TweenHandle TweenHandle::SetRealTime(bool realTime) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->realTime = realTime;
  return *this;
}

TweenHandle TweenHandle::SetAmbient(bool ambient) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->ambient = ambient;
  return *this;
}

// The owner is watched next to the target's own lifetime; TargetGone reports true as soon as
// either of them is dead.
TweenHandle TweenHandle::SetOwner(const LifetimeToken& owner) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->owner = owner;
  return *this;
}

// A slot holds one callback of each kind, so a second call replaces the first.
TweenHandle TweenHandle::OnUpdate(std::function<void()> call) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->onUpdate = std::move(call);
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> call) const {
  if (auto* slot = manager_ ? manager_->LiveSlot(id_) : nullptr) slot->onComplete = std::move(call);
  return *this;
}

// The number is copied into all four components, which lets the same value start a Float tween
// (reads x) or a uniform scale (reads x, y and z).
TweenHandle TweenHandle::From(float value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Scalar, glm::dvec4(value));
  return *this;
}

TweenHandle TweenHandle::From(double value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Scalar, glm::dvec4(value));
  return *this;
}

TweenHandle TweenHandle::From(const glm::vec2& value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Vec2, glm::dvec4(value, 0.0f, 0.0f));
  return *this;
}

TweenHandle TweenHandle::From(const glm::vec3& value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Vec3, glm::dvec4(value, 0.0f));
  return *this;
}

TweenHandle TweenHandle::From(const glm::vec4& value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Vec4, glm::dvec4(value));
  return *this;
}

// Normalized because slerp in ValueAt expects unit quaternions; the rotation targets get the same
// treatment.
TweenHandle TweenHandle::From(const glm::quat& value) const {
  if (manager_) manager_->SetFrom(id_, TweenManager::Shape::Quat, QuatValue(glm::normalize(value)));
  return *this;
}

// ---- making and finding --------------------------------------------------------------------

namespace {
// An id keeps the slot index in its low 32 bits and the generation in its high 32: index 5 at
// generation 2 is 2 * 2^32 + 5 = 8589934597. Generations start at 1 and skip 0, so no real id
// equals 0.
constexpr uint32_t IndexOf(TweenId id) { return static_cast<uint32_t>(id & 0xFFFFFFFFu); }
constexpr uint32_t GenerationOf(TweenId id) { return static_cast<uint32_t>(id >> 32); }
constexpr TweenId MakeId(uint32_t index, uint32_t generation) {
  return (TweenId{generation} << 32) | index;
}
}  // namespace

TweenManager::TweenManager(World& world, size_t capacity) : world_(world) {
  slots_.resize(capacity);
  active_.reserve(capacity);
  free_.reserve(capacity);
  // Handed out lowest index first, which keeps the early tweens close together in memory.
  for (size_t i = capacity; i > 0; --i) free_.push_back(static_cast<uint32_t>(i - 1));
  // The hook captures `this`, so the manager must stay at one address and must take the hook out
  // again in its destructor.
  hook_ = world_.AddFrameHook(FrameStage::AfterFrame, [this] { Step(); });
}

TweenManager::~TweenManager() { world_.RemoveFrameHook(hook_); }

// The new manager is handed to the world as a service, so the world owns it and later calls find
// the same one.
TweenManager& TweenManager::Of(World& world) {
  if (auto* manager = world.FindService<TweenManager>()) return *manager;
  return *world.SetService(std::make_unique<TweenManager>(world));
}

// Gives out a slot that still holds its default values, since ReleaseEnded resets a slot before
// freeing it. The slot stays Free until Launch, so the caller fills it first.
uint32_t TweenManager::Acquire() {
  if (free_.empty()) {
    // Every slot is busy: grow by half again. The lists are reserved to the new size here, so
    // that a step (which may end tweens and hand their slots back) never has to grow them.
    const size_t oldSize = slots_.size();
    // The floor of 16 keeps small pools growing: 256 slots become 384, 10 become 26, and an empty
    // pool gets 16.
    const size_t newSize = std::max<size_t>(oldSize + oldSize / 2, oldSize + 16);
    slots_.resize(newSize);
    active_.reserve(newSize);
    free_.reserve(newSize);
    // Pushed from high to low, so the pop below takes the lowest new index.
    for (size_t i = newSize; i > oldSize; --i) free_.push_back(static_cast<uint32_t>(i - 1));
  }
  const uint32_t index = free_.back();
  free_.pop_back();
  return index;
}

void TweenManager::SetDurationScale(float scale) {
  durationScale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

// The last step of making a tween: from here on the id resolves and Step will visit the slot. The
// scale is multiplied in once, so a later SetDurationScale leaves this tween alone; 0.3 s at scale
// 0.5 is stored as 0.15 s. Delays are not scaled.
TweenHandle TweenManager::Launch(uint32_t index, float duration) {
  Slot& slot = slots_[index];
  slot.state = TweenState::Live;
  slot.duration = CleanDuration(duration) * durationScale_;
  active_.push_back(index);
  return TweenHandle(this, MakeId(index, slot.generation));
}

// Turns an id into its slot, or null when the id is 0, out of range, or from an earlier use of the
// slot. A tween that has ended but has not been released is still found here, so callers check the
// state themselves.
TweenManager::Slot* TweenManager::Find(TweenId id) {
  const uint32_t index = IndexOf(id);
  if (id == 0 || index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  return slot.generation == GenerationOf(id) && slot.state != TweenState::Free ? &slot : nullptr;
}

const TweenManager::Slot* TweenManager::Find(TweenId id) const {
  return const_cast<TweenManager*>(this)->Find(id);
}

// The gate for changes and for Complete: a tween in its final callbacks or already ended counts as
// out of reach, though Find still sees it.
TweenManager::Slot* TweenManager::LiveSlot(TweenId id) {
  Slot* slot = Find(id);
  return slot && slot->state == TweenState::Live ? slot : nullptr;
}

// Checks the value's shape against what the tween drives before storing it, since every shape
// arrives as the same dvec4 and a mismatch would otherwise go unnoticed.
void TweenManager::SetFrom(TweenId id, Shape shape, const glm::dvec4& value) {
  Slot* slot = LiveSlot(id);
  if (!slot) return;
  glm::dvec4 from = value;
  bool fits = false;
  if (IsRotation(slot->drive)) {
    fits = shape == Shape::Quat || shape == Shape::Vec3;
    // Euler degrees are converted now, because the slot keeps rotations as quaternions.
    if (shape == Shape::Vec3) from = QuatValue(EulerDegreesToRotation(glm::vec3(value)));
  } else if (slot->drive != TweenDrive::Setter) {
    fits = shape == Shape::Vec3 || (IsScale(slot->drive) && shape == Shape::Scalar);
  } else {
    // Indexed by the slot's width, which is 1 to 4 for value tweens; entry 0 just fills the gap.
    // Width 1 serves both Float and Double.
    static constexpr Shape kByWidth[] = {Shape::Scalar, Shape::Scalar, Shape::Vec2, Shape::Vec3,
                                         Shape::Vec4};
    fits = shape == kByWidth[slot->width];
  }
  if (!fits) {
    Log::Error("Tween From: the start value has the wrong shape for this tween; ignored");
    return;
  }
  slot->from = from;
  // Tells Begin to leave the start value alone instead of reading the current one.
  slot->fromGiven = true;
}

// The common path of the transform tweens. A null or dead object yields an empty handle, so a
// chain of setters on the result still runs and does nothing.
TweenHandle TweenManager::Transform(SceneObject* object, TweenDrive drive, const glm::dvec4& to,
                                    float duration, const char* what) {
  if (!object || !object->Lifetime()->alive) {
    Log::Error(fmt::format("Tween {}: no object to move; nothing started", what));
    return {};
  }
  const uint32_t index = Acquire();
  Slot& slot = slots_[index];
  slot.drive = drive;
  slot.width = IsRotation(drive) ? 4 : 3;
  slot.to = to;
  // The object is its own key, so KillTarget(object) ends these tweens together with value tweens
  // whose TweenTarget was built from the same object.
  slot.key = object;
  slot.object = object;
  slot.life = object->Lifetime();
  return Launch(index, duration);
}

// The common path of the value tweens. The typed makers wrap their getter and setter to speak
// dvec4, so stepping needs no knowledge of the caller's type.
TweenHandle TweenManager::Value(const TweenTarget& target, uint8_t width,
                                std::function<glm::dvec4()> get,
                                std::function<void(const glm::dvec4&)> set, const glm::dvec4& to,
                                float duration) {
  const uint32_t index = Acquire();
  Slot& slot = slots_[index];
  slot.drive = TweenDrive::Setter;
  slot.width = width;
  slot.to = to;
  slot.key = target.key;
  slot.life = target.life;
  slot.get = std::move(get);
  slot.set = std::move(set);
  return Launch(index, duration);
}

// ---- transform tweens ------------------------------------------------------------------------

TweenHandle TweenManager::Move(SceneObject* object, const glm::vec3& to, float duration) {
  return Transform(object, TweenDrive::Position, glm::dvec4(to, 0.0f), duration, "Move");
}

TweenHandle TweenManager::LocalMove(SceneObject* object, const glm::vec3& to, float duration) {
  return Transform(object, TweenDrive::LocalPosition, glm::dvec4(to, 0.0f), duration, "LocalMove");
}

// The angles become one orientation before the tween starts, so full turns are lost: from 0, a
// target of 270 degrees about an axis plays as 90 degrees the other way.
TweenHandle TweenManager::Rotate(SceneObject* object, const glm::vec3& toDegrees, float duration) {
  return Rotate(object, EulerDegreesToRotation(toDegrees), duration);
}

TweenHandle TweenManager::Rotate(SceneObject* object, const glm::quat& to, float duration) {
  return Transform(object, TweenDrive::Rotation, QuatValue(glm::normalize(to)), duration, "Rotate");
}

TweenHandle TweenManager::LocalRotate(SceneObject* object, const glm::vec3& toDegrees,
                                      float duration) {
  return LocalRotate(object, EulerDegreesToRotation(toDegrees), duration);
}

TweenHandle TweenManager::LocalRotate(SceneObject* object, const glm::quat& to, float duration) {
  return Transform(object, TweenDrive::LocalRotation, QuatValue(glm::normalize(to)), duration,
                   "LocalRotate");
}

TweenHandle TweenManager::Scale(SceneObject* object, const glm::vec3& to, float duration) {
  return Transform(object, TweenDrive::LocalScale, glm::dvec4(to, 0.0f), duration, "Scale");
}

TweenHandle TweenManager::Scale(SceneObject* object, float to, float duration) {
  return Scale(object, glm::vec3(to), duration);
}

TweenHandle TweenManager::PunchScale(SceneObject* object, const glm::vec3& punch, float duration,
                                     int vibrato) {
  TweenHandle handle =
      Transform(object, TweenDrive::PunchScale, glm::dvec4(punch, 0.0f), duration, "PunchScale");
  // The handle's id is 0 when Transform refused the object, and LiveSlot then returns null.
  if (Slot* slot = LiveSlot(handle.Id())) {
    // At least one swing, since a count of 0 would make the sine in ValueAt zero throughout.
    slot->vibrato = std::max(1, vibrato);
    slot->easing = Easing::Linear;
  }
  return handle;
}

// ---- value tweens ----------------------------------------------------------------------------

TweenHandle TweenManager::Float(TweenTarget target, std::function<float()> getter,
                                std::function<void(float)> setter, float to, float duration) {
  // The wrappers accept empty functions: a missing getter reads as 0 and a missing setter drops
  // the value.
  return Value(
      target, 1, [get = std::move(getter)] { return glm::dvec4(get ? get() : 0.0f); },
      [set = std::move(setter)](const glm::dvec4& v) {
        if (set) set(static_cast<float>(v.x));
      },
      glm::dvec4(to), duration);
}

// Passes no getter and fixes the start through From straight away, so the wrapper's fallback of 0
// is not used as the start. The other explicit-start overloads work the same way.
TweenHandle TweenManager::Float(TweenTarget target, float from, float to, float duration,
                                std::function<void(float)> setter) {
  TweenHandle handle = Float(std::move(target), nullptr, std::move(setter), to, duration);
  handle.From(from);
  return handle;
}

// Nothing is narrowed to float on this path, so large values keep steps that a Float tween would
// round away.
TweenHandle TweenManager::Double(TweenTarget target, std::function<double()> getter,
                                 std::function<void(double)> setter, double to, float duration) {
  return Value(
      target, 1, [get = std::move(getter)] { return glm::dvec4(get ? get() : 0.0); },
      [set = std::move(setter)](const glm::dvec4& v) {
        if (set) set(v.x);
      },
      glm::dvec4(to), duration);
}

TweenHandle TweenManager::Double(TweenTarget target, double from, double to, float duration,
                                 std::function<void(double)> setter) {
  TweenHandle handle = Double(std::move(target), nullptr, std::move(setter), to, duration);
  handle.From(from);
  return handle;
}

TweenHandle TweenManager::Vec2(TweenTarget target, std::function<glm::vec2()> getter,
                               std::function<void(const glm::vec2&)> setter, const glm::vec2& to,
                               float duration) {
  return Value(
      target, 2,
      [get = std::move(getter)] { return glm::dvec4(get ? get() : glm::vec2(0.0f), 0.0, 0.0); },
      [set = std::move(setter)](const glm::dvec4& v) {
        if (set) set(glm::vec2(v));
      },
      glm::dvec4(to, 0.0f, 0.0f), duration);
}

TweenHandle TweenManager::Vec2(TweenTarget target, const glm::vec2& from, const glm::vec2& to,
                               float duration, std::function<void(const glm::vec2&)> setter) {
  TweenHandle handle = Vec2(std::move(target), nullptr, std::move(setter), to, duration);
  handle.From(from);
  return handle;
}

TweenHandle TweenManager::Vec3(TweenTarget target, std::function<glm::vec3()> getter,
                               std::function<void(const glm::vec3&)> setter, const glm::vec3& to,
                               float duration) {
  return Value(
      target, 3, [get = std::move(getter)] { return glm::dvec4(get ? get() : glm::vec3(0.0f), 0.0); },
      [set = std::move(setter)](const glm::dvec4& v) {
        if (set) set(glm::vec3(v));
      },
      glm::dvec4(to, 0.0f), duration);
}

TweenHandle TweenManager::Vec3(TweenTarget target, const glm::vec3& from, const glm::vec3& to,
                               float duration, std::function<void(const glm::vec3&)> setter) {
  TweenHandle handle = Vec3(std::move(target), nullptr, std::move(setter), to, duration);
  handle.From(from);
  return handle;
}

TweenHandle TweenManager::Color(TweenTarget target, std::function<glm::vec4()> getter,
                                std::function<void(const glm::vec4&)> setter, const glm::vec4& to,
                                float duration) {
  return Value(
      target, 4, [get = std::move(getter)] { return glm::dvec4(get ? get() : glm::vec4(0.0f)); },
      [set = std::move(setter)](const glm::dvec4& v) {
        if (set) set(glm::vec4(v));
      },
      glm::dvec4(to), duration);
}

TweenHandle TweenManager::Color(TweenTarget target, const glm::vec4& from, const glm::vec4& to,
                                float duration, std::function<void(const glm::vec4&)> setter) {
  TweenHandle handle = Color(std::move(target), nullptr, std::move(setter), to, duration);
  handle.From(from);
  return handle;
}

// Clamping the target alone is not enough: an overshooting ease passes it on the way, and a getter
// may start outside the range. The flag makes Apply clamp each written value too.
TweenHandle TweenManager::FadeTo(TweenTarget target, std::function<float()> getter,
                                 std::function<void(float)> setter, float to, float duration) {
  TweenHandle handle =
      Float(std::move(target), std::move(getter), std::move(setter), std::clamp(to, 0.0f, 1.0f), duration);
  if (Slot* slot = LiveSlot(handle.Id())) slot->clamp01 = true;
  return handle;
}

TweenHandle TweenManager::FillTo(TweenTarget target, std::function<float()> getter,
                                 std::function<void(float)> setter, float to, float duration) {
  // A fill is an alpha by another name as far as the tween is concerned: a share in [0, 1].
  return FadeTo(std::move(target), std::move(getter), std::move(setter), to, duration);
}

// ---- control ---------------------------------------------------------------------------------

void TweenManager::Kill(TweenId id) {
  Slot* slot = Find(id);
  // A tween in its final callbacks can still be killed: that stops its OnComplete.
  if (slot && (slot->state == TweenState::Live || slot->state == TweenState::Finishing))
    slot->state = TweenState::Ended;
}

// Calling this from the tween's own OnUpdate is fine: Finish calls OnUpdate once more, but the
// state is Finishing by then, so the nested Complete finds no live slot and the recursion stops.
void TweenManager::Complete(TweenId id) {
  if (Slot* slot = LiveSlot(id)) Finish(*slot);
}

bool TweenManager::IsActive(TweenId id) const {
  const Slot* slot = Find(id);
  return slot && slot->state == TweenState::Live && !TargetGone(*slot);
}

// Matches live tweens, not those in their final callbacks, so an OnComplete about to run still
// does; Kill by id and KillAll do stop it. No callback runs in this loop, so walking the list
// directly is fine.
int TweenManager::KillTarget(const void* key) {
  if (!key) return 0;
  int ended = 0;
  for (const uint32_t index : active_) {
    Slot& slot = slots_[index];
    if (slot.state == TweenState::Live && slot.key == key) {
      slot.state = TweenState::Ended;
      ++ended;
    }
  }
  return ended;
}

int TweenManager::CompleteTarget(const void* key) {
  if (!key) return 0;
  int ended = 0;
  // Index loop up to today's count: OnComplete may start tweens (appended, and kept).
  const size_t count = active_.size();
  // The list can also reallocate when a callback adds a tween, so the index is read afresh on each
  // pass. A tween killed by an earlier one's OnComplete is skipped and not counted.
  for (size_t i = 0; i < count; ++i) {
    Slot& slot = slots_[active_[i]];
    if (slot.state == TweenState::Live && slot.key == key) {
      Finish(slot);
      ++ended;
    }
  }
  return ended;
}

// Checks the lifetimes as well as the state, because a tween whose target died stays Live until
// its next step.
bool TweenManager::IsTweening(const void* key) const {
  if (!key) return false;
  for (const uint32_t index : active_) {
    const Slot& slot = slots_[index];
    if (slot.state == TweenState::Live && slot.key == key && !TargetGone(slot)) return true;
  }
  return false;
}

void TweenManager::KillAll() {
  for (const uint32_t index : active_) {
    Slot& slot = slots_[index];
    if (slot.state == TweenState::Live || slot.state == TweenState::Finishing)
      slot.state = TweenState::Ended;
  }
}

// The length of the active list would be too high, since ended tweens remain in it until a step
// releases them.
size_t TweenManager::ActiveCount() const {
  size_t count = 0;
  for (const uint32_t index : active_)
    if (slots_[index].state == TweenState::Live && !TargetGone(slots_[index])) ++count;
  return count;
}

size_t TweenManager::InterfaceCount() const {
  size_t count = 0;
  for (const uint32_t index : active_)
    if (slots_[index].state == TweenState::Live && !slots_[index].ambient && !TargetGone(slots_[index])) ++count;
  return count;
}

// ---- stepping --------------------------------------------------------------------------------

void TweenManager::Step() {
  const Clock& clock = world_.GetClock();
  const double gameDelta = clock.DeltaTime();
  const double realDelta = clock.RealDeltaTime();
  // Tweens made by callbacks during this step are appended and wait for the next one.
  const size_t count = active_.size();
  for (size_t i = 0; i < count; ++i) {
    // The reference stays good while callbacks add tweens, because growing a deque at its end
    // moves no existing element.
    Slot& slot = slots_[active_[i]];
    if (slot.state == TweenState::Live) StepOne(slot, slot.realTime ? realDelta : gameDelta);
  }
  // Must come after the loop: compacting earlier would shift the indexes being walked and destroy
  // callbacks that may be running.
  ReleaseEnded();
}

// An empty token counts as nothing to watch, not as dead.
bool TweenManager::TargetGone(const Slot& slot) const {
  return (slot.life && !slot.life->alive) || (slot.owner && !slot.owner->alive);
}

void TweenManager::StepOne(Slot& slot, double delta) {
  // Tested before anything else because Begin and Apply use the raw object pointer, which is valid
  // only while the target lives.
  if (TargetGone(slot)) {
    slot.state = TweenState::Ended;
    return;
  }
  slot.elapsed += delta;
  if (slot.elapsed < slot.delay) return;
  if (!slot.started) Begin(slot);
  // Time beyond the delay is kept: with a 0.2 s delay, 0.19 s elapsed and a 0.03 s step, the tween
  // starts 0.02 s in.
  const double played = slot.elapsed - slot.delay;
  // A zero duration ends even an endless tween, which also keeps ValueAt from dividing by zero.
  // Otherwise three loops of 0.5 s are over at 1.5 s, and a negative count never satisfies the
  // test.
  const bool over = slot.duration <= 0.0 || (slot.loops > 0 && played >= slot.duration * slot.loops);
  if (over) {
    Finish(slot);
    return;
  }
  Apply(slot, ValueAt(slot, played));
  // Checked again because the setter that Apply just called may have killed or completed this
  // tween, or destroyed its target.
  if (slot.onUpdate && slot.state == TweenState::Live && !TargetGone(slot)) slot.onUpdate();
}

// Runs once per tween, when the delay is over or when it is completed early. Callers have already
// found the target alive, which ReadCurrent relies on.
void TweenManager::Begin(Slot& slot) {
  if (!slot.fromGiven) slot.from = ReadCurrent(slot);
  slot.started = true;
}

// Plays the ending for both a tween that ran out and one completed by hand. The lifetime test is
// repeated here because Complete and CompleteTarget arrive without passing through StepOne.
void TweenManager::Finish(Slot& slot) {
  if (TargetGone(slot)) {
    slot.state = TweenState::Ended;
    return;
  }
  // Needed even when jumping to the end, as a punch or an even yoyo ends on its start value.
  if (!slot.started) Begin(slot);
  // Marked before anything is called, so a callback that asks IsTweening / Complete on this
  // tween sees it as done; Kill from OnUpdate still stops the OnComplete.
  slot.state = TweenState::Finishing;
  // Uses EndValue because ValueAt would wrap: at exactly one full duration its cycle is 1 and t is
  // 0, which gives the start of the next loop.
  Apply(slot, EndValue(slot));
  if (slot.onUpdate && slot.state == TweenState::Finishing && !TargetGone(slot)) slot.onUpdate();
  // A Kill from the setter or from OnUpdate has changed the state to Ended by now.
  if (slot.state != TweenState::Finishing) return;
  slot.state = TweenState::Ended;
  // The slot keeps its callbacks until the end of the step, and the deque never moves it, so
  // the call below stays valid even if it starts a hundred new tweens.
  if (slot.onComplete && !TargetGone(slot)) slot.onComplete();
}

// Splits the time played into whole loops and a position t within the current one. With a duration
// of 2 s, 3.5 s played is cycle 1 and t = 0.75. Requires a duration above 0, which StepOne
// ensures.
glm::dvec4 TweenManager::ValueAt(const Slot& slot, double played) const {
  const double cycle = std::floor(played / slot.duration);
  double t = (played - cycle * slot.duration) / slot.duration;
  // Odd cycles run backwards, so that 0.75 becomes 0.25. Flipping t before the ease makes the way
  // back retrace the same curve.
  if (slot.loopType == LoopType::Yoyo && std::fmod(cycle, 2.0) >= 1.0) t = 1.0 - t;
  if (slot.drive == TweenDrive::PunchScale) {
    // A sine swing whose size dies away linearly: exactly the start scale at both ends.
    const double swing = std::sin(2.0 * std::numbers::pi * slot.vibrato * t) * (1.0 - t);
    return slot.from + slot.to * swing;
  }
  const double eased = Ease(slot.easing, t);
  // Blending quaternion components like ordinary values would lose the unit length and turn at an
  // uneven rate; slerp also picks the shorter arc.
  if (IsRotation(slot.drive))
    return QuatValue(glm::slerp(ValueQuat(slot.from), ValueQuat(slot.to), eased));
  // This form lands on `from` and `to` exactly at 0 and 1.
  return slot.from * (1.0 - eased) + slot.to * eased;
}

glm::dvec4 TweenManager::EndValue(const Slot& slot) const {
  if (slot.drive == TweenDrive::PunchScale) return slot.from;
  // Two yoyo loops finish at the start and three at the target. An endless yoyo has a negative
  // count and so ends on the target when completed.
  const bool backAtStart = slot.loopType == LoopType::Yoyo && slot.loops > 0 && slot.loops % 2 == 0;
  return backAtStart ? slot.from : slot.to;
}

// Reads through the same property that Apply writes, world or local, so the first written value
// continues from where the object is.
glm::dvec4 TweenManager::ReadCurrent(const Slot& slot) const {
  switch (slot.drive) {
    case TweenDrive::Setter: return slot.get ? slot.get() : slot.from;
    case TweenDrive::Position: return glm::dvec4(slot.object->Position(), 0.0f);
    case TweenDrive::LocalPosition: return glm::dvec4(slot.object->LocalPosition(), 0.0f);
    case TweenDrive::Rotation: return QuatValue(slot.object->Rotation());
    case TweenDrive::LocalRotation: return QuatValue(slot.object->LocalRotation());
    case TweenDrive::LocalScale:
    // A punch starts from the current local scale and keeps its offset in `to`, so this reading is
    // also the value it returns to.
    case TweenDrive::PunchScale: return glm::dvec4(slot.object->LocalScale(), 0.0f);
  }
  return slot.from;
}

void TweenManager::Apply(const Slot& slot, const glm::dvec4& value) const {
  switch (slot.drive) {
    case TweenDrive::Setter:
      if (!slot.set) return;
      if (slot.clamp01) {
        // Just x is clamped, since the flag is set by FadeTo alone and its tweens use a single
        // component.
        slot.set(glm::dvec4(std::clamp(value.x, 0.0, 1.0), value.y, value.z, value.w));
      } else {
        slot.set(value);
      }
      return;
    case TweenDrive::Position: slot.object->SetPosition(glm::vec3(value)); return;
    case TweenDrive::LocalPosition: slot.object->SetLocalPosition(glm::vec3(value)); return;
    // Scene objects take float rotations, so precision is dropped at this last step and not during
    // the blend.
    case TweenDrive::Rotation: slot.object->SetRotation(ValueQuatF(value)); return;
    case TweenDrive::LocalRotation: slot.object->SetLocalRotation(ValueQuatF(value)); return;
    case TweenDrive::LocalScale:
    case TweenDrive::PunchScale: slot.object->SetLocalScale(glm::vec3(value)); return;
  }
}

void TweenManager::ReleaseEnded() {
  // Compacts the active list in place and hands ended slots back; free_ was reserved to the
  // slot count when the slots were made, so nothing here allocates.
  size_t kept = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    const uint32_t index = active_[i];
    Slot& slot = slots_[index];
    if (slot.state != TweenState::Ended) {
      // Survivors slide down in order: [4, 7, 2] with 7 ended becomes [4, 2], and 7 goes to the
      // free list.
      active_[kept++] = index;
      continue;
    }
    // The new generation makes old handles to this slot stale. On wrapping round it goes to 1,
    // because 0 would let slot 0 produce the id that names no tween.
    const uint32_t generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
    // Resetting the slot also destroys its callbacks, releasing what they captured, and gives the
    // next tween clean defaults.
    slot = Slot{};
    slot.generation = generation;
    free_.push_back(index);
  }
  active_.resize(kept);
}

}  // namespace engine
