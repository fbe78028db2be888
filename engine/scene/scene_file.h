// scene_file.h - scene and template files: the format, and its parse into a plain tree.
//
// A scene file (content/scenes/<name>.json):
//
//   { "name": "Demo",
//     "objects": [
//       { "id": "island", "name": "Island", "active": true, "tag": "", "layer": 0,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": 1,
//         "persistent": false,
//         "components": [ { "type": "Spinner", "enabled": true, "speed": 30, "target": "sun" } ],
//         "children": [ { "id": "sun", "name": "Sun", "position": [0, 10, 0] } ] },
//       { "id": "palm1", "template": "Palm", "position": [3, 0, 1],
//         "components": [ { "type": "Sway" } ] } ] }
//
// "include": ["location_common"] (optional) puts the objects of those scene files (beside this
// one, plain names) after this file's own; ids are shared, so either side may refer to the
// other's objects. Locations share their interface and features this way.
//
// Object keys (all optional):
//   id          text; how references name the object; unique in the file, no "/" in it
//   name        text; defaults to the id, else "Object"
//   active      true/false (default true)
//   tag, layer  text (default ""), whole number 0..31 (default 0)
//   position    [x, y, z], local to the parent (default [0, 0, 0])
//   rotation    [x, y, z] Euler degrees, local (default [0, 0, 0])
//   scale       a number or [x, y, z] (default 1)
//   persistent  true/false; only on a root object: it survives scene loads
//   components  a list of { "type": <registered name>, "enabled": true/false, <fields...> }
//   children    a list of objects
//   template    the name of a template; the object is a copy of it (see below)
// Any other key in an object is an error (it catches typos such as "postion"). Keys inside a
// component other than "type" and "enabled" are its fields (engine/scene/fields.h); keys its
// Load doesn't read are ignored.
//
// Templates live in <templates dir>/<name>.json with the same format and exactly one object
// in "objects" (the root of every copy). An object with "template" may only say "id",
// "name", "position", "rotation", "scale", "active", "persistent" and "components": those
// replace the template root's values, the components are added after the template's own.
// Ids inside a template are local to each copy; from the file that places the copy, the copy
// is "<copy id>" and an object inside it "<copy id>/<id inside the template>".
//
// Messages read `<file>: object "<id>": field "<name>": <problem>`; bad JSON reads
// `<file>: bad JSON at line L, column C: <what the parser says>`.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {

struct ComponentRecord {
  std::string type;
  bool enabled = true;
  nlohmann::json fields;  // the authored record ("type" and "enabled" stay in it)
  std::string path;       // "components[1]", for messages
};

struct ObjectRecord {
  std::string id;            // empty: nothing can refer to it
  std::string label;         // the id, else the name, else its place ("objects[2]"): for messages
  std::string name;
  std::string templateName;  // non-empty: a copy of that template
  bool active = true;
  std::string tag;
  int layer = 0;
  glm::vec3 position{0.0f};
  glm::vec3 rotation{0.0f};  // Euler degrees
  glm::vec3 scale{1.0f};
  bool persistent = false;
  // Which values the file gave (a template copy replaces only those of the template root).
  bool hasName = false;
  bool hasActive = false;
  bool hasPosition = false;
  bool hasRotation = false;
  bool hasScale = false;
  std::vector<ComponentRecord> components;
  std::vector<ObjectRecord> children;
};

struct SceneFile {
  std::string fileName;  // as messages name it, e.g. "scenes/demo.json"
  std::string name;      // the file's "name" (may be empty)
  // Scenes whose objects follow this file's own (read by ReadSceneFile; a parse of text alone keeps the
  // names and reads nothing).
  std::vector<std::string> includes;
  std::vector<ObjectRecord> objects;

  // Every template named by an object of this file (not those of the templates), sorted,
  // each once.
  std::vector<std::string> TemplateNames() const;
};

// Reads a whole file into `out`. On failure `error` is "<fileName>: cannot read <path>".
bool ReadTextFile(const std::filesystem::path& path, std::string_view fileName, std::string& out,
                  std::string& error);

// Parses JSON text. On failure `error` names the file, the line and the column.
bool ParseJsonText(std::string_view text, std::string_view fileName, nlohmann::json& out,
                   std::string& error);

// Checks a parsed document and turns it into `out`. Every problem found is appended to
// `errors`; true when there was none. The document is consumed.
bool ParseSceneDocument(nlohmann::json document, std::string fileName, SceneFile& out,
                        std::vector<std::string>& errors);

// Text -> SceneFile, and path -> SceneFile; the same error rules as above.
bool ParseSceneText(std::string_view text, std::string fileName, SceneFile& out,
                    std::vector<std::string>& errors);
bool ReadSceneFile(const std::filesystem::path& path, std::string fileName, SceneFile& out,
                   std::vector<std::string>& errors);

// Adds the objects of the files `file` includes (read beside `path`) after its own; false
// (with the problems in `errors`) when one is missing, broken or includes itself.
bool AppendSceneIncludes(const std::filesystem::path& path, SceneFile& file, std::vector<std::string>& errors);

// "<last directory>/<file name>", the short form of a path used in messages.
std::string ShortFileName(const std::filesystem::path& path);

}  // namespace engine
