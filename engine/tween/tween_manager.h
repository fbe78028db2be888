// tween_manager.h - timed changes of transforms and values, stepped once a frame.
//
//   auto& tweens = engine::TweenManager::Of(world);      // the world's manager (made on first use)
//   tweens.Move(boat, {4, 0, 2}, 1.5f)                   // world position, from where it is now
//       .SetEase(engine::Easing::InOutQuad)
//       .SetDelay(0.2f)
//       .OnComplete([this] { Dock(); });
//   tweens.Scale(coin, 1.2f, 0.15f).SetLoops(2, engine::LoopType::Yoyo);
//   tweens.FadeTo(image, [image] { return image->Alpha(); },
//                 [image](float a) { image->SetAlpha(a); }, 0.0f, 0.3f);
//   tweens.KillTarget(boat);                             // stops its tweens where they are
//
// ---- timing ----
// The manager steps itself from the world's AfterFrame hook (after routines, before
// OnLateFrame) with the clock's game delta, or with the real delta for a tween set to
// SetRealTime() (menus that keep moving while the game is paused at time scale 0). A tween
// never moves inside the call that makes it: its first step is the next AfterFrame, which
// advances it by that frame's delta. The delay counts first; time left over from the frame
// that ends the delay goes into the tween, so no time is lost at any frame rate.
//
// ---- start values ----
// A tween reads its start value ("from") when its delay is over, not when it is made, so a
// delayed move starts from wherever the object is by then. From(...) on the handle fixes the
// start value instead. Value tweens take either a getter (read at start) or an explicit from.
//
// ---- loops ----
// SetLoops(count, type): count plays in a row (1 by default; -1 or any negative: endless).
// Restart jumps back to the start value each loop; Yoyo plays every second loop backwards.
// The end value is the target value, or the start value after an even number of yoyo loops.
//
// ---- ending ----
// A tween ends when it has played its loops (end value applied, then OnUpdate, then
// OnComplete), on Complete (the same, at once, even during its delay; an endless tween jumps
// to its target value), or on Kill (stays where it is, calls nothing). A tween whose target
// (the scene object, or the Component / lifetime given as its TweenTarget) or whose owner
// (SetOwner) has been destroyed ends silently the next time it would step: no setter, no
// OnUpdate, no OnComplete. KillTarget / CompleteTarget / IsTweening look tweens up by the
// target key (the SceneObject* for transform tweens). Tweens keep playing on inactive objects.
// Callbacks may start, kill and complete tweens, their own included; tweens started inside a
// callback take their first step on the next frame.
//
// ---- memory ----
// Tweens live in slots that are made up front (capacity) and reused; a step of tweens that
// already exist allocates nothing (their callbacks aside). Making a tween may allocate (its
// std::function members, a new block of slots when all are busy).
//
// A TweenHandle names one tween. It goes stale (every call on it does nothing, IsActive()
// reads false) once the tween has ended; it must not outlive the World its manager belongs to.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/tween/easing.h"

namespace engine {

class Component;
class SceneObject;
class TweenManager;
class World;

using TweenId = uint64_t;  // 0 names no tween
using FrameHookId = uint64_t;

enum class LoopType { Restart, Yoyo };

// What a value tween belongs to: a key for KillTarget / CompleteTarget / IsTweening, and
// optionally a lifetime that ends the tween silently once it is dead. A Component or
// SceneObject pointer gives both (the pointer is the key).
struct TweenTarget {
  TweenTarget(std::nullptr_t) {}
  TweenTarget(const void* targetKey, LifetimeToken targetLife = {})
      : key(targetKey), life(std::move(targetLife)) {}
  TweenTarget(const Component* component);
  TweenTarget(const SceneObject* object);

  const void* key = nullptr;
  LifetimeToken life;  // empty: the target has no lifetime to watch
};

// ---- one tween's handle ------------------------------------------------------------------
// The setters are meant for right after the tween is made (before its first step); each
// returns the handle so they chain. On a stale handle they do nothing.
class TweenHandle {
 public:
  TweenHandle() = default;

  TweenId Id() const { return id_; }
  // Still playing or waiting out its delay.
  bool IsActive() const;
  void Kill() const;
  void Complete() const;

  TweenHandle SetEase(Easing easing) const;
  TweenHandle SetDelay(float seconds) const;
  // count: 1 plays once, 0 counts as 1, negative plays forever.
  TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
  // Steps with real time (unscaled, runs while the game is paused) instead of game time.
  TweenHandle SetRealTime(bool realTime = true) const;
  // The world's own slow motion (a dial that follows the day's clock), not an animation a
  // player watches: it keeps no frame rate up (InterfaceCount leaves it out).
  TweenHandle SetAmbient(bool ambient = true) const;
  // Ends the tween silently once `owner` is dead (e.g. the component whose members the
  // callbacks touch, when that is not the target itself).
  TweenHandle SetOwner(const LifetimeToken& owner) const;
  TweenHandle OnUpdate(std::function<void()> call) const;
  TweenHandle OnComplete(std::function<void()> call) const;

  // Fixed start values, in the tween's own terms (world position for Move, Euler degrees or a
  // quaternion for rotations). A value of the wrong shape for the tween is logged and ignored;
  // From(float) on a Scale tween means a uniform scale.
  TweenHandle From(float value) const;
  TweenHandle From(double value) const;
  TweenHandle From(const glm::vec2& value) const;
  TweenHandle From(const glm::vec3& value) const;
  TweenHandle From(const glm::vec4& value) const;
  TweenHandle From(const glm::quat& value) const;

 private:
  friend class TweenManager;
  TweenHandle(TweenManager* manager, TweenId id) : manager_(manager), id_(id) {}

  TweenManager* manager_ = nullptr;
  TweenId id_ = 0;
};

namespace detail {

// What a tween writes its value into.
enum class TweenDrive : uint8_t {
  Setter, Position, LocalPosition, Rotation, LocalRotation, LocalScale, PunchScale
};
enum class TweenState : uint8_t {
  Free,       // on the free list
  Live,       // playing or in its delay
  Finishing,  // end value applied, final callbacks running
  Ended,      // waiting for the end of the step to go back on the free list
};

// One tween. Values of every kind are kept as a dvec4: a float in x, a vec2 in xy, a colour in
// xyzw, a rotation as the quaternion's (x, y, z, w); a Double tween keeps its full precision.
struct TweenSlot {
  uint32_t generation = 1;  // bumped on each reuse, so old ids go stale
  TweenState state = TweenState::Free;
  TweenDrive drive = TweenDrive::Setter;
  Easing easing = Easing::OutQuad;
  LoopType loopType = LoopType::Restart;
  uint8_t width = 1;          // how many of the dvec4's components the value uses
  bool realTime = false;
  bool started = false;       // the start value has been taken (delay over)
  bool fromGiven = false;     // From() or an explicit from: don't read the current value
  bool clamp01 = false;       // fades and fills never leave [0, 1], even when the ease overshoots
  bool ambient = false;       // SetAmbient: the world's own motion, not the interface's
  int loops = 1;              // negative: endless
  double duration = 0.0;      // of one loop
  double delay = 0.0;
  double elapsed = 0.0;       // seconds stepped since it was made, delay included
  glm::dvec4 from{0.0};
  glm::dvec4 to{0.0};         // PunchScale: the punch offset
  int vibrato = 0;            // PunchScale: how many swings
  const void* key = nullptr;  // the target key
  SceneObject* object = nullptr;  // transform tweens; only read while `life` is alive
  LifetimeToken life;         // the target's; empty: none to watch
  LifetimeToken owner;        // SetOwner's; empty: none
  std::function<glm::dvec4()> get;  // value tweens with a getter
  std::function<void(const glm::dvec4&)> set;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
};

}  // namespace detail

// ---- the manager ---------------------------------------------------------------------------
class TweenManager {
 public:
  static constexpr size_t kDefaultCapacity = 256;

  // Hooks itself into the world's AfterFrame stage. Usually made through Of().
  explicit TweenManager(World& world, size_t capacity = kDefaultCapacity);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The world's manager: the registered service, made and registered on first use. Best
  // called once at start-up, outside any frame hook.
  static TweenManager& Of(World& world);

  // ---- transform tweens ----
  // A null object is logged and gives a stale handle. A negative duration counts as 0 (the
  // tween jumps to its end on its first step).
  TweenHandle Move(SceneObject* object, const glm::vec3& to, float duration);
  TweenHandle LocalMove(SceneObject* object, const glm::vec3& to, float duration);
  // To Euler degrees (the objects' own convention) or to a quaternion; always the shorter way
  // round.
  TweenHandle Rotate(SceneObject* object, const glm::vec3& toDegrees, float duration);
  TweenHandle Rotate(SceneObject* object, const glm::quat& to, float duration);
  TweenHandle LocalRotate(SceneObject* object, const glm::vec3& toDegrees, float duration);
  TweenHandle LocalRotate(SceneObject* object, const glm::quat& to, float duration);
  // Local scale.
  TweenHandle Scale(SceneObject* object, const glm::vec3& to, float duration);
  TweenHandle Scale(SceneObject* object, float to, float duration);
  // Swings the local scale around its start value by up to `punch`, `vibrato` times, dying
  // down to exactly the start value at the end. The easing is not used.
  TweenHandle PunchScale(SceneObject* object, const glm::vec3& punch, float duration, int vibrato = 3);

  // ---- value tweens ----
  // With a getter (read when the delay is over) or an explicit start value.
  TweenHandle Float(TweenTarget target, std::function<float()> getter,
                    std::function<void(float)> setter, float to, float duration);
  TweenHandle Float(TweenTarget target, float from, float to, float duration,
                    std::function<void(float)> setter);
  TweenHandle Double(TweenTarget target, std::function<double()> getter,
                     std::function<void(double)> setter, double to, float duration);
  TweenHandle Double(TweenTarget target, double from, double to, float duration,
                     std::function<void(double)> setter);
  TweenHandle Vec2(TweenTarget target, std::function<glm::vec2()> getter,
                   std::function<void(const glm::vec2&)> setter, const glm::vec2& to, float duration);
  TweenHandle Vec2(TweenTarget target, const glm::vec2& from, const glm::vec2& to, float duration,
                   std::function<void(const glm::vec2&)> setter);
  TweenHandle Vec3(TweenTarget target, std::function<glm::vec3()> getter,
                   std::function<void(const glm::vec3&)> setter, const glm::vec3& to, float duration);
  TweenHandle Vec3(TweenTarget target, const glm::vec3& from, const glm::vec3& to, float duration,
                   std::function<void(const glm::vec3&)> setter);
  // A colour as RGBA in a vec4.
  TweenHandle Color(TweenTarget target, std::function<glm::vec4()> getter,
                    std::function<void(const glm::vec4&)> setter, const glm::vec4& to, float duration);
  TweenHandle Color(TweenTarget target, const glm::vec4& from, const glm::vec4& to, float duration,
                    std::function<void(const glm::vec4&)> setter);
  // Alpha and fill amount: Float tweens whose values stay within [0, 1] (an overshooting
  // ease is cut off there). The UI's images and opacity groups bind these.
  TweenHandle FadeTo(TweenTarget target, std::function<float()> getter,
                     std::function<void(float)> setter, float to, float duration);
  TweenHandle FillTo(TweenTarget target, std::function<float()> getter,
                     std::function<void(float)> setter, float to, float duration);

  // ---- control ----
  // Unknown and stale ids are ignored.
  void Kill(TweenId id);
  void Kill(const TweenHandle& handle) { Kill(handle.Id()); }
  void Complete(TweenId id);
  void Complete(const TweenHandle& handle) { Complete(handle.Id()); }
  bool IsActive(TweenId id) const;
  // Every live tween with that target key (tweens that a callback starts meanwhile are kept).
  // Returns how many were ended. A null key matches nothing.
  int KillTarget(const void* key);
  int CompleteTarget(const void* key);
  bool IsTweening(const void* key) const;
  // A component is keyed by its Component base (as TweenTarget does), so a pointer to any
  // derived type finds the same tweens.
  template <class T>
    requires std::is_convertible_v<const T*, const Component*>
  int KillTarget(const T* component) {
    return KillTarget(static_cast<const void*>(static_cast<const Component*>(component)));
  }
  template <class T>
    requires std::is_convertible_v<const T*, const Component*>
  int CompleteTarget(const T* component) {
    return CompleteTarget(static_cast<const void*>(static_cast<const Component*>(component)));
  }
  template <class T>
    requires std::is_convertible_v<const T*, const Component*>
  bool IsTweening(const T* component) const {
    return IsTweening(static_cast<const void*>(static_cast<const Component*>(component)));
  }
  void KillAll();
  // Tweens playing or in their delay (counts them: not for every frame).
  size_t ActiveCount() const;
  // The same without the ambient ones: the interface animations that keep the full frame rate.
  size_t InterfaceCount() const;
  // Slots made so far (grows only when more tweens are live at once than ever before).
  size_t Capacity() const { return slots_.size(); }
  // Every tween made from now on plays `scale` times its asked length (the player's reduced
  // motion: shorter); running tweens keep theirs. Values of 0 or less, or not finite, count as 1.
  void SetDurationScale(float scale);
  float DurationScale() const { return durationScale_; }

 private:
  friend class TweenHandle;
  using Slot = detail::TweenSlot;

  void Step();
  void StepOne(Slot& slot, double delta);
  void Begin(Slot& slot);
  void Finish(Slot& slot);
  bool TargetGone(const Slot& slot) const;
  glm::dvec4 ValueAt(const Slot& slot, double played) const;
  glm::dvec4 EndValue(const Slot& slot) const;
  glm::dvec4 ReadCurrent(const Slot& slot) const;
  void Apply(const Slot& slot, const glm::dvec4& value) const;
  void ReleaseEnded();

  Slot* Find(TweenId id);
  const Slot* Find(TweenId id) const;
  Slot* LiveSlot(TweenId id);  // the slot when the tween is Live, else null
  uint32_t Acquire();
  TweenHandle Launch(uint32_t index, float duration);
  TweenHandle Transform(SceneObject* object, detail::TweenDrive drive, const glm::dvec4& to,
                        float duration, const char* what);
  TweenHandle Value(const TweenTarget& target, uint8_t width, std::function<glm::dvec4()> get,
                    std::function<void(const glm::dvec4&)> set, const glm::dvec4& to, float duration);
  enum class Shape { Scalar, Vec2, Vec3, Vec4, Quat };
  void SetFrom(TweenId id, Shape shape, const glm::dvec4& value);

  World& world_;
  FrameHookId hook_ = 0;
  float durationScale_ = 1.0f;
  std::deque<Slot> slots_;         // a deque: making a tween inside a callback moves no slot
  std::vector<uint32_t> active_;   // slot indexes in the order the tweens were made
  std::vector<uint32_t> free_;
};

}  // namespace engine
