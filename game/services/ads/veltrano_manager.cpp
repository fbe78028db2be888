// veltrano_manager.cpp - the persistent helper.
#include "game/services/ads/veltrano_manager.h"

#include "engine/core/handle.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"

namespace game {
namespace {

// The registered helper of a world (a weak handle: it reads empty once the helper is gone).
struct HelperLink {
  engine::Handle<VeltranoManager::Helper> helper;
};

HelperLink& LinkOf(engine::World& world) {
  if (auto* link = world.FindService<HelperLink>()) return *link;
  return *world.SetService(std::make_unique<HelperLink>());
}

}  // namespace

void VeltranoManager::Helper::OnCreate() {
  HelperLink& link = LinkOf(GetWorld());
  if (Helper* other = link.helper.Get(); other && other != this) {
    GetWorld().Destroy(&Object());
    return;
  }
  link.helper = HandleAs<Helper>();
}

void VeltranoManager::Helper::OnStart() {
  if (LinkOf(GetWorld()).helper.Get() == this && !Object().Parent()) GetWorld().MarkPersistent(&Object());
}

VeltranoManager::Helper* VeltranoManager::helper(engine::World& world) { return LinkOf(world).helper.Get(); }

VeltranoManager::Helper* VeltranoManager::InstantateHelper(engine::World& world) {
  if (Helper* existing = helper(world)) return existing;
  engine::SceneObject* object = world.CreateObject("[VeltranoManager]");
  world.MarkPersistent(object);
  auto* made = object->AddComponent<Helper>();
  // Outside a scene's creation batch OnCreate has run; inside one it runs when the batch
  // closes, and routines started before then must already have their owner registered.
  LinkOf(world).helper = made->HandleAs<Helper>();
  return made;
}

}  // namespace game
