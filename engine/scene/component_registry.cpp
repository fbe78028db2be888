/*
 * Keeps a table from component type names to factories, which Create looks up to build a
 * component. Register refuses an empty name or an empty factory, so Create can call whatever it
 * finds.
 */
#include "engine/scene/component_registry.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

void ComponentRegistry::Register(std::string name, Factory factory) {
  if (name.empty() || !factory) {
    Log::Error("ComponentRegistry: a component type needs a name and a factory");
    return;
  }
  // name is moved from here, so the message below takes the name from the table's key.
  const auto [it, added] = factories_.insert_or_assign(std::move(name), std::move(factory));
  // Two types under one name is a mistake in the registration code; the later one wins.
  if (!added) Log::Error(fmt::format("ComponentRegistry: \"{}\" was registered twice", it->first));
}

bool ComponentRegistry::Has(std::string_view name) const {
  return factories_.find(std::string(name)) != factories_.end();
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
  const auto it = factories_.find(std::string(name));
  if (it == factories_.end()) return nullptr;
  std::unique_ptr<Component> component = it->second();
  // Set after construction, so the component's constructor can't read it yet. A factory's null
  // result is passed on.
  if (component) component->typeName_ = it->first;
  return component;
}

std::vector<std::string> ComponentRegistry::Names() const {
  std::vector<std::string> names;
  names.reserve(factories_.size());
  for (const auto& entry : factories_) names.push_back(entry.first);
  // The hash map has no fixed order; sorting makes the list repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void RegisterEngineComponents(ComponentRegistry& /*registry*/) {}

}  // namespace engine
