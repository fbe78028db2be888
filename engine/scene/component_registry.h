// component_registry.h - the component types that scene files may name.
//
//   registry.Register<Spinner>("Spinner");
//   std::unique_ptr<Component> c = registry.Create("Spinner");   // null for an unknown name
//
// Registration is explicit (engine::RegisterEngineComponents, the game's own function):
// static self-registration would be dropped by the linker from a static library.
// Registering a name twice logs an error and the later factory wins. The scene loader finds
// the registry as a service of the World (World::SetService<ComponentRegistry>).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object/component.h"

namespace engine {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;

  template <class T>
  void Register(std::string name) {
    Register(std::move(name), [] { return std::make_unique<T>(); });
  }
  void Register(std::string name, Factory factory);
  bool Has(std::string_view name) const;
  // A new component of that type, with its type name set; null when the name is unknown.
  std::unique_ptr<Component> Create(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::unordered_map<std::string, Factory> factories_;
};

// Registers the component types that the engine itself offers to scene files. None yet: the
// engine's modules are driven from code; the call is here so the app has one place to ask.
void RegisterEngineComponents(ComponentRegistry& registry);

}  // namespace engine
