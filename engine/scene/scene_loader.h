// scene_loader.h - builds the objects of a scene or template file.
//
//   engine::SceneLoader loader(world, registry, &templates);
//   engine::LoadResult result = loader.Load(dir / "demo.json");
//   if (!result) for (auto& line : result.errors) ...;   // already logged, too
//
// A build runs inside one creation batch of the World:
//   1. every object is made (template copies expanded), in the world's building scene;
//   2. every component is made through the ComponentRegistry and its Load(Fields&) called;
//   3. references are resolved, now that every object exists;
//   4. objects marked "persistent" move to the persistent scene;
//   5. the batch ends: OnCreate for every component, then OnEnable (inactive objects get
//      theirs when they are activated). OnStart follows before the next frame.
// On any problem (an unknown component type, a bad field, a dangling reference, a missing
// template...) the batch is abandoned instead: no hook runs and no object is left behind.
// Every problem found is reported, not only the first; each is also logged with
// Log::Error. Nothing throws out of the loader (a component's Load that throws is a failed
// load too).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component_registry.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/template_library.h"

namespace engine {

class World;
class SceneObject;

struct LoadResult {
  bool ok = false;
  std::vector<SceneObject*> roots;  // the root objects made, in file order (none on failure)
  std::vector<std::string> errors;  // every problem, each naming its file
  explicit operator bool() const { return ok; }
};

class SceneLoader {
 public:
  // `templates` may be null when the files place no template copies.
  SceneLoader(World& world, const ComponentRegistry& registry, TemplateLibrary* templates = nullptr);

  // Builds the objects of a parsed file as root objects of the world's building scene.
  LoadResult Build(const SceneFile& file);
  // Reads, parses and builds. Messages name the file by its short form ("scenes/demo.json").
  LoadResult Load(const std::filesystem::path& path);
  LoadResult LoadText(std::string_view text, std::string fileName);

  // One copy of a template as a child of `parent` (null: a root object). With a position
  // and/or rotation it is placed there in world space, else it keeps the template's local
  // pose. `result.roots` holds the copy's root.
  LoadResult BuildCopy(std::string_view templateName, SceneObject* parent,
                       const glm::vec3* position = nullptr, const glm::quat* rotation = nullptr);

 private:
  World& world_;
  const ComponentRegistry& registry_;
  TemplateLibrary* templates_;
};

}  // namespace engine
