/*
 * Connects a component to the World that runs it: enabling goes to World::RefreshComponent, while
 * routines and timed calls go to the World's scheduler with this component as owner and its
 * lifetime token. GetWorld and the timed calls need an attached component, as object_ is null
 * before that.
 */
#include "engine/object/component.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"

namespace engine {

Component::~Component() { lifetime_->alive = false; }

World& Component::GetWorld() const { return object_->GetWorld(); }

void Component::Load(Fields&) {}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Without an object only the flag changes; RefreshComponent reads it when the component is
  // attached.
  if (object_) GetWorld().RefreshComponent(this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
  if (destroyed_ || !object_ || !object_->ActiveInHierarchy()) {
    Log::Error(fmt::format("Routine not started: object \"{}\" is inactive",
                           object_ ? object_->Name() : std::string("?")));
    return {};
  }
  return GetWorld().GetScheduler().Start(std::move(routine), this, lifetime_);
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (object_) GetWorld().GetScheduler().Stop(handle);
  // The caller's handle is emptied even when there was no scheduler to ask.
  handle = {};
}

void Component::StopAllRoutines() {
  if (object_) GetWorld().GetScheduler().StopAll(this);
}

TimerId Component::Invoke(double delay, std::function<void()> call) {
  return GetWorld().GetScheduler().Invoke(delay, std::move(call), this, lifetime_);
}

TimerId Component::InvokeRepeating(double firstDelay, double period, std::function<void()> call) {
  return GetWorld().GetScheduler().InvokeRepeating(firstDelay, period, std::move(call), this,
                                                   lifetime_);
}

void Component::CancelInvoke(TimerId id) { GetWorld().GetScheduler().Cancel(id); }

void Component::CancelAllInvokes() { GetWorld().GetScheduler().CancelAll(this); }

}  // namespace engine
