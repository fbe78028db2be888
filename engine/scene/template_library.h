// template_library.h - object templates by name, and copies of them made at run time.
//
//   world.SetService(std::make_unique<engine::ComponentRegistry>());   // types registered
//   world.SetService(std::make_unique<engine::TemplateLibrary>(contentDir / "templates"));
//   engine::SceneObject* coin = engine::Instantiate(world, "Coin", parent, position, rotation);
//
// A template is the file <directory>/<name>.json in the scene file format with exactly one
// object (engine/scene/scene_file.h). Names may hold sub-directories ("effects/Burst") but not
// "..". Files are read on first use and kept; a file that can't be read or parsed is
// remembered with its messages too, so a broken template costs one read, not one per copy.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/scene_file.h"

namespace engine {

class World;
class SceneObject;

class TemplateLibrary {
 public:
  explicit TemplateLibrary(std::filesystem::path directory);

  const std::filesystem::path& Directory() const { return directory_; }

  // The parsed template, read on first use. Null when it is missing, unreadable, bad JSON,
  // not in the scene format, or without exactly one root object; the reasons (naming the
  // template file) are appended to `errors`. The pointer stays valid until Clear().
  const SceneFile* Find(std::string_view name, std::vector<std::string>& errors);
  // Reads the named templates and every template they place, so a later build reads no file.
  // Problems are left for the build to report.
  void Preload(const std::vector<std::string>& names);
  // Forgets every cached template (the next Find reads the file again).
  void Clear() { cache_.clear(); }

 private:
  struct Entry {
    std::unique_ptr<SceneFile> file;  // null when the template is broken
    std::vector<std::string> errors;  // why it is broken
  };
  std::unique_ptr<Entry> ReadEntry(const std::string& name) const;

  std::filesystem::path directory_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> cache_;
};

// A copy of a template made now, with the template root's own local pose, as a child of
// `parent` (or a root object of the world's building scene). Hooks run as for any new object
// (OnCreate, OnEnable if active; OnStart before the next frame). Needs the World's services
// TemplateLibrary and ComponentRegistry. On any problem nothing is made, every message is
// logged and the result is null. Made while a creation batch is open (during a scene build),
// its hooks wait for the end of that batch, like the rest of the scene's.
SceneObject* Instantiate(World& world, std::string_view templateName, SceneObject* parent = nullptr);
// The same, placed at a world position and rotation (the template root's scale is kept).
SceneObject* Instantiate(World& world, std::string_view templateName, SceneObject* parent,
                         const glm::vec3& position, const glm::quat& rotation = glm::quat(1, 0, 0, 0));

}  // namespace engine
