/*
 * Drives the frame and decides when objects and components come to life and go. A component enters
 * through OnComponentAttached, and RefreshComponent then turns its flags into OnCreate, OnEnable
 * and OnDisable calls, at once or when the creation batch closes. Step fixes the order of a frame:
 * clock, starts, OnFrame, scheduler, OnLateFrame, destroys, with frame hooks in between. Removing
 * an object, whether delayed, immediate, by scene or by abandoned batch, ends in TearDown, which
 * frees memory after its hooks have run. The component lists hold raw pointers, so their entries
 * must be cleared before a component is freed.
 */
#include "engine/object/world.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {
namespace {
// Every World alive, oldest first; the newest one is the current one.
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;
  return worlds;
}
}  // namespace

World::World() { LiveWorlds().push_back(this); }

World::~World() {
  tearingDown_ = true;
  std::vector<SceneObject*> roots;
  for (const auto& object : objects_)
    if (!object->parent_) roots.push_back(object.get());
  TearDown(roots);
  // Services go last and newest first: a later service may lean on an earlier one.
  while (!services_.empty()) services_.pop_back();
  // Comes off the list last, so hooks and services ending above can still reach this World through
  // Current() while it is the newest.
  std::erase(LiveWorlds(), this);
}

World* World::Current() { return LiveWorlds().empty() ? nullptr : LiveWorlds().back(); }

// ---- the frame ---------------------------------------------------------------------------

FrameHookId World::AddFrameHook(FrameStage stage, std::function<void()> hook) {
  hooks_.push_back({++lastHookId_, stage, std::move(hook)});
  return lastHookId_;
}

void World::RemoveFrameHook(FrameHookId id) {
  // Only marked here: the hook being removed may be the one running right now.
  for (auto& hook : hooks_)
    if (hook.id == id) hook.removed = true;
}

void World::RunHooks(FrameStage stage) {
  const size_t count = hooks_.size();
  for (size_t i = 0; i < count; ++i)
    if (hooks_[i].stage == stage && !hooks_[i].removed && hooks_[i].hook) hooks_[i].hook();
  std::erase_if(hooks_, [](const FrameHook& h) { return h.removed || !h.hook; });
}

void World::ProcessStarts() {
  // Components made during a start are started in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Component* component = startQueue_[i];
    if (!component) continue;
    component->startQueued_ = false;
    // A component disabled before its start is dropped here without OnStart; RefreshComponent
    // queues it again when it next goes live.
    if (component->live_ && !component->started_) {
      component->started_ = true;
      component->OnStart();
    }
  }
  startQueue_.clear();
}

void World::Step(double realSeconds) {
  clock_.Advance(realSeconds);
  RunHooks(FrameStage::EarlyFrame);
  ProcessStarts();

  ++iterating_;
  // The count is taken once, so entries appended by an OnFrame wait for the next frame. While
  // iterating_ is above zero, TearDown nulls entries instead of erasing them, which keeps the
  // index valid.
  const size_t frameCount = frameList_.size();
  for (size_t i = 0; i < frameCount; ++i) {
    Component* component = frameList_[i];
    if (!component || !component->live_ || !component->started_) continue;
    component->OnFrame();
    // The base OnFrame clears wantsFrame_, so an override that calls the base is dropped from the
    // list as well.
    if (!component->wantsFrame_) {
      frameList_[i] = nullptr;
      listsDirty_ = true;
    }
  }
  --iterating_;

  scheduler_.Step();
  RunHooks(FrameStage::AfterFrame);

  ++iterating_;
  const size_t lateCount = lateFrameList_.size();
  for (size_t i = 0; i < lateCount; ++i) {
    Component* component = lateFrameList_[i];
    if (!component || !component->live_ || !component->started_) continue;
    component->OnLateFrame();
    if (!component->wantsLateFrame_) {
      lateFrameList_[i] = nullptr;
      listsDirty_ = true;
    }
  }
  --iterating_;

  // Due objects go after the late frame, so a component that called Destroy on its own object
  // during OnFrame still gets its OnLateFrame.
  ProcessDestroys();
  if (listsDirty_) CompactLists();
  RunHooks(FrameStage::EndOfFrame);
}

void World::CompactLists() {
  std::erase(frameList_, nullptr);
  std::erase(lateFrameList_, nullptr);
  listsDirty_ = false;
}

// ---- application events ------------------------------------------------------------------

namespace {
template <class Call>
void ForEachLive(const std::vector<std::unique_ptr<SceneObject>>& objects, Call call) {
  // A hook may create or destroy objects, so walk handles taken before the first call (focus
  // and quit are rare; the copy costs nothing that matters).
  std::vector<Handle<Component>> live;
  for (const auto& object : objects) {
    if (object->IsDestroyed() || !object->ActiveInHierarchy()) continue;
    for (const auto& component : object->Components())
      if (component->IsActiveAndEnabled()) live.emplace_back(component.get(), component->Lifetime());
  }
  // Checked again right before each call, as an earlier one may have disabled or destroyed the
  // component.
  for (const Handle<Component>& component : live)
    if (Component* c = component.Get(); c && c->IsActiveAndEnabled()) call(c);
}
}  // namespace

void World::NotifyFocus(bool focused) {
  ForEachLive(objects_, [focused](Component* c) { c->OnFocus(focused); });
  for (const auto& hook : focusHooks_) hook(focused);
}

void World::AddFocusHook(std::function<void(bool focused)> hook) { focusHooks_.push_back(std::move(hook)); }

void World::NotifyResume() {
  ForEachLive(objects_, [](Component* c) { c->OnResume(); });
}

void World::NotifyQuit() {
  if (quitNotified_) return;
  quitNotified_ = true;
  ForEachLive(objects_, [](Component* c) { c->OnQuit(); });
}

// ---- objects -----------------------------------------------------------------------------

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  if (parent && parent->destroyRequested_) {
    // The parent goes away in this very teardown; a child made now would outlive it.
    Log::Error(fmt::format("Object \"{}\" can't be made under \"{}\", which is being destroyed; it is "
                           "made at the root instead", name, parent->name_));
    parent = nullptr;
  }
  const int sceneId = parent ? parent->sceneId_ : buildingScene_;
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), sceneId)));
  SceneObject* object = objects_.back().get();
  if (parent) {
    object->parent_ = parent;
    parent->children_.push_back(object);
    object->activeInHierarchy_ = parent->activeInHierarchy_;
  }
  if (batchDepth_ > 0) batchObjects_.push_back(object);
  return object;
}

void World::OnComponentAttached(Component* component) {
  ++attachedCount_;
  frameList_.push_back(component);
  lateFrameList_.push_back(component);
  if (batchDepth_ > 0) {
    component->batched_ = true;
    batch_.push_back(component);
    return;
  }
  RefreshComponent(component);
}

void World::RefreshComponent(Component* component) {
  if (component->destroyed_ || component->batched_) return;
  SceneObject& object = *component->object_;
  if (object.activeInHierarchy_ && !component->created_) {
    // Set before the hook, so a SetEnabled call inside OnCreate can't run OnCreate again.
    component->created_ = true;
    component->OnCreate();
  }
  // Worked out after OnCreate, which may itself disable, deactivate or destroy the component;
  // OnEnable is then not run.
  const bool wanted = object.activeInHierarchy_ && component->enabled_ && !component->destroyed_ &&
                      !object.destroyRequested_;
  if (wanted && !component->live_) {
    component->live_ = true;
    component->OnEnable();
    if (!component->started_ && !component->startQueued_) {
      component->startQueued_ = true;
      startQueue_.push_back(component);
    }
  } else if (!wanted && component->live_) {
    component->live_ = false;
    component->OnDisable();
  }
}

void World::Destroy(SceneObject* object, double delay) {
  if (!object || object->destroyRequested_) return;
  const double at = clock_.Time() + std::max(0.0, delay);
  if (object->destroyAt_ >= 0.0) {
    // The earlier time wins, and the object is already queued: destroyed at time 10 with delay 5
    // it is due at 15; a second call at 12 with delay 1 makes that 13.
    object->destroyAt_ = std::min(object->destroyAt_, at);
    return;
  }
  object->destroyAt_ = at;
  pendingDestroy_.push_back(object);
}

void World::Destroy(Component* component) {
  if (!component || component->destroyed_) return;
  // A single component goes at once, but its hooks run as for a destroyed object.
  if (component->live_) {
    component->live_ = false;
    component->OnDisable();
  }
  scheduler_.StopAll(component);
  scheduler_.CancelAll(component);
  if (component->created_) component->OnDestroy();
  component->destroyed_ = true;
  component->lifetime_->alive = false;
  // Entries are nulled, not erased, as Step or ProcessStarts may be walking its list by index
  // right now.
  for (auto& c : frameList_)
    if (c == component) c = nullptr;
  for (auto& c : lateFrameList_)
    if (c == component) c = nullptr;
  for (auto& c : startQueue_)
    if (c == component) c = nullptr;
  listsDirty_ = true;
  // The memory stays with the object until the object goes: a hook further up the stack
  // may still be running on it.
}

void World::DestroyImmediate(SceneObject* object) {
  // Unlike Destroy, this doesn't wait for the end of the frame: unless a teardown already holds
  // the object, its memory is gone on return.
  if (!object || object->lifetime_->alive == false) return;
  std::vector<SceneObject*> roots{object};
  TearDown(roots);
}

void World::ProcessDestroys() {
  if (pendingDestroy_.empty()) return;
  // The small margin keeps floating-point round-off from putting a due object off by a frame.
  const double now = clock_.Time() + 1e-9;
  std::vector<SceneObject*>& due = doomedScratch_;
  due.clear();
  for (SceneObject*& object : pendingDestroy_)
    if (object && object->destroyAt_ <= now) {
      due.push_back(object);
      object = nullptr;
    }
  std::erase(pendingDestroy_, nullptr);
  if (due.empty()) return;
  std::vector<SceneObject*> roots(due.begin(), due.end());
  TearDown(roots);
}

// Collects the whole subtree before running a hook, then works in passes: the OnDisable pass ends
// before the OnDestroy pass starts, then the lists are purged, and the memory goes last. A nested
// teardown started by a hook skips objects already marked, leaving them to the outer one.
void World::TearDown(std::vector<SceneObject*>& roots) {
  // Every object under the roots, parents before children.
  std::vector<SceneObject*> doomed;
  for (SceneObject* root : roots) {
    if (!root->lifetime_->alive) continue;
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      if (!o->lifetime_->alive || o->destroyAt_ == -2.0) continue;
      o->destroyAt_ = -2.0;  // marks "in this teardown" so shared subtrees are taken once
      doomed.push_back(o);
      // Pushed in reverse so the first child is popped first: children A and B give root, A, A's
      // subtree, then B.
      for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
    }
  }
  // Set before the first hook runs, so CreateObject and SetParent put nothing new under a doomed
  // object meanwhile.
  for (SceneObject* o : doomed) o->destroyRequested_ = true;
  // Detach the roots so nothing outside the subtree points into it.
  for (SceneObject* o : doomed)
    if (o->parent_ && !o->parent_->destroyRequested_) std::erase(o->parent_->children_, o);

  for (SceneObject* o : doomed)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
    }
  for (SceneObject* o : doomed)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      scheduler_.StopAll(c);
      scheduler_.CancelAll(c);
      if (c->created_ && !c->destroyed_) c->OnDestroy();
      c->destroyed_ = true;
      c->lifetime_->alive = false;
    }
  // Object tokens are cleared after the hooks, so handles to objects of this teardown still
  // resolve inside OnDisable and OnDestroy.
  for (SceneObject* o : doomed) o->lifetime_->alive = false;

  auto dead = [](Component* c) { return c && c->destroyed_ && !c->object_->lifetime_->alive; };
  if (iterating_ > 0) {
    for (auto& c : frameList_)
      if (dead(c)) c = nullptr;
    for (auto& c : lateFrameList_)
      if (dead(c)) c = nullptr;
    listsDirty_ = true;
  } else {
    std::erase_if(frameList_, [&](Component* c) { return c == nullptr || dead(c); });
    std::erase_if(lateFrameList_, [&](Component* c) { return c == nullptr || dead(c); });
  }
  for (auto& c : startQueue_)
    if (dead(c)) c = nullptr;
  for (auto& c : batch_)
    if (dead(c)) c = nullptr;
  for (auto& c : closingBatch_)
    if (dead(c)) c = nullptr;
  for (auto& o : pendingDestroy_)
    if (o && !o->lifetime_->alive) o = nullptr;
  for (auto& o : batchObjects_)
    if (o && !o->lifetime_->alive) o = nullptr;
  std::erase(pendingDestroy_, nullptr);
  std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return !o->lifetime_->alive; });
}

void World::MarkPersistent(SceneObject* object) {
  if (!object) return;
  // Detached first: DestroyScene picks roots and takes everything below them, so an object left
  // under a scene's root would go with it.
  if (object->parent_) object->SetParent(nullptr, true);
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    o->sceneId_ = kPersistentScene;
    for (SceneObject* c : o->children_) stack.push_back(c);
  }
}

SceneObject* World::FindObject(std::string_view name, bool includeInactive) const {
  for (const auto& object : objects_) {
    if (object->destroyRequested_) continue;
    if (!includeInactive && !object->activeInHierarchy_) continue;
    if (object->name_ == name) return object.get();
  }
  return nullptr;
}

// ---- scenes ------------------------------------------------------------------------------

void World::DestroyScene(int sceneId) {
  std::vector<SceneObject*> roots;
  for (const auto& object : objects_)
    if (object->sceneId_ == sceneId && !object->parent_) roots.push_back(object.get());
  TearDown(roots);
  // Makes each SingleInstance search again, even if its cached component is still alive.
  ++sceneGeneration_;
}

void World::BeginCreationBatch() { ++batchDepth_; }

void World::EndCreationBatch() {
  // Only the outermost call runs the hooks: at depth 2 the first call leaves 1 and returns, the
  // second reaches 0 and goes on. A call with no open batch does nothing.
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  // The closing list is a member so that a teardown started by one of these hooks can clear
  // the entries it frees (see TearDown).
  std::vector<Component*>& batch = closingBatch_;
  batch.clear();
  batch.swap(batch_);
  batchObjects_.clear();
  // Cleared for the whole batch first, since RefreshComponent ignores batched components and an
  // early hook may enable or activate a later one.
  for (Component* c : batch)
    if (c) c->batched_ = false;
  // Every component of the batch is created before any is enabled. Index loops: a hook may
  // destroy a later member, which nulls its entry.
  for (size_t i = 0; i < batch.size(); ++i) {
    Component* c = batch[i];
    if (!c || c->destroyed_ || c->created_ || !c->object_->activeInHierarchy_) continue;
    c->created_ = true;
    c->OnCreate();
  }
  // Members on inactive objects pass through without hooks and get OnCreate when their object is
  // first activated.
  for (size_t i = 0; i < batch.size(); ++i)
    if (Component* c = batch[i]; c && !c->destroyed_) RefreshComponent(c);
  batch.clear();
}

void World::AbandonCreationBatch() {
  if (batchDepth_ == 0) return;
  // Ends every nesting level at once, so EndCreationBatch calls still to come for them return at
  // their first test.
  batchDepth_ = 0;
  std::vector<SceneObject*> roots;
  for (SceneObject* o : batchObjects_)
    if (o && o->lifetime_->alive) roots.push_back(o);
  // No hook ran for these components, and none will: they were never created.
  for (Component* c : batch_)
    if (c) c->batched_ = false;
  TearDown(roots);
  batch_.clear();
  batchObjects_.clear();
}

}  // namespace engine
