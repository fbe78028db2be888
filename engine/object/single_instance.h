// single_instance.h - the cached "one per scene" lookup behind the game's Instance accessors.
//
//   static GameController* Instance() {
//     static engine::SingleInstance<GameController> instance;
//     return instance.Get();
//   }
//
// The first call searches the loaded scenes (inactive objects included) for the first
// component of the type and keeps a weak handle to it. The handle is searched again when it
// reads empty (the component died) or when a scene was loaded or destroyed since it was
// found, so a location's controller is never served after the location is gone. T may be an
// interface that components implement (the game's feature operations are found that way).
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/object/world.h"

namespace engine {

template <class T>
class SingleInstance {
 public:
  // Null when there is no World or no such component.
  T* Get() { return Get(World::Current()); }

  T* Get(World* world) {
    if (!world) return nullptr;
    T* cached = handle_.Get();
    if (cached && world == world_ && generation_ == world->SceneGeneration()) return cached;
    world_ = world;
    generation_ = world->SceneGeneration();
    T* found = world->FindFirst<T>(true);
    handle_ = HandleTo(found);
    return found;
  }

  void Forget() { handle_.Reset(); }

 private:
  Handle<T> handle_;
  World* world_ = nullptr;
  uint64_t generation_ = 0;
};

}  // namespace engine
