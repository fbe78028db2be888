/*
 * Turns template names into parsed files and parsed files into live objects. Lookups go through
 * one cache that is filled on demand, and a failed read is stored there like a good one, as a null
 * file plus its messages. Preloading walks from template to nested template to fill that cache
 * before a build. Making a copy keeps no state here: it takes the library and the registry from
 * the World and gives both to a short-lived loader.
 */
#include "engine/scene/template_library.h"

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"

namespace engine {
namespace {

// A name that stays inside the templates directory.
bool IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  // Refuses ".." anywhere, so "a..b" fails as well as "../a"; a forward slash inside the name
  // passes, as in "effects/Burst".
  if (name.find("..") != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return false;
  return name.find(':') == std::string_view::npos;
}

}  // namespace

TemplateLibrary::TemplateLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

// Never returns null: a failure comes back as an entry with messages and no file, which Find
// dereferences without a check.
std::unique_ptr<TemplateLibrary::Entry> TemplateLibrary::ReadEntry(const std::string& name) const {
  auto entry = std::make_unique<Entry>();
  const std::filesystem::path path = directory_ / (name + ".json");
  // Messages say "templates/Palm.json": short, and still plain about which file it is.
  std::filesystem::path directoryName = directory_.filename();
  // A path ending in a slash has an empty filename: "content/templates/" gives "", and its
  // parent's filename gives "templates".
  if (directoryName.empty()) directoryName = directory_.parent_path().filename();  // "dir/"
  const std::string shortName = (directoryName / (name + ".json")).generic_string();
  if (!IsSafeName(name)) {
    entry->errors.push_back(fmt::format("\"{}\" is not a usable template name", name));
    return entry;
  }
  auto file = std::make_unique<SceneFile>();
  // Parsed into a local first, so a failed or miscounted file never reaches the entry and its
  // pointer stays null.
  if (!ReadSceneFile(path, shortName, *file, entry->errors)) return entry;
  if (file->objects.size() != 1) {
    entry->errors.push_back(fmt::format("{}: a template holds exactly one object in \"objects\" (found {})",
                                        shortName, file->objects.size()));
    return entry;
  }
  entry->file = std::move(file);
  return entry;
}

const SceneFile* TemplateLibrary::Find(std::string_view name, std::vector<std::string>& errors) {
  auto it = cache_.find(name);
  if (it == cache_.end()) {
    const std::string key(name);
    it = cache_.emplace(key, ReadEntry(key)).first;
  }
  const Entry& entry = *it->second;
  // Appended on every call, cached or not, so each caller learns why a template is broken.
  errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
  return entry.file.get();
}

void TemplateLibrary::Preload(const std::vector<std::string>& names) {
  std::vector<std::string> pending = names;
  std::vector<std::string> ignored;
  while (!pending.empty()) {
    const std::string name = std::move(pending.back());
    pending.pop_back();
    // Also ends cycles: if A places B and B places A, the second A is already cached and is
    // skipped.
    if (cache_.find(name) != cache_.end()) continue;
    if (const SceneFile* file = Find(name, ignored)) {
      for (std::string& inner : file->TemplateNames()) pending.push_back(std::move(inner));
    }
  }
}

// ---- Instantiate -------------------------------------------------------------------------

namespace {

// Null position and rotation keep the template root's own pose.
SceneObject* InstantiateWith(World& world, std::string_view templateName, SceneObject* parent,
                             const glm::vec3* position, const glm::quat* rotation) {
  TemplateLibrary* templates = world.FindService<TemplateLibrary>();
  const ComponentRegistry* registry = world.FindService<ComponentRegistry>();
  // With both services absent, the message names only TemplateLibrary.
  if (!templates || !registry) {
    Log::Error(fmt::format("Instantiate(\"{}\"): the world has no {}", templateName,
                           templates ? "ComponentRegistry" : "TemplateLibrary"));
    return nullptr;
  }
  if (parent && parent->IsDestroyed()) {
    Log::Error(fmt::format("Instantiate(\"{}\"): the parent \"{}\" is destroyed", templateName,
                           parent->Name()));
    return nullptr;
  }
  SceneLoader loader(world, *registry, templates);
  const LoadResult result = loader.BuildCopy(templateName, parent, position, rotation);
  return result.ok && !result.roots.empty() ? result.roots.front() : nullptr;
}

}  // namespace

SceneObject* Instantiate(World& world, std::string_view templateName, SceneObject* parent) {
  return InstantiateWith(world, templateName, parent, nullptr, nullptr);
}

SceneObject* Instantiate(World& world, std::string_view templateName, SceneObject* parent,
                         const glm::vec3& position, const glm::quat& rotation) {
  return InstantiateWith(world, templateName, parent, &position, &rotation);
}

}  // namespace engine
