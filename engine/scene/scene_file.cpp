/*
 * Turns scene JSON into a SceneFile, a tree of plain object and component records, and checks its
 * shape on the way. Text is read, parsed as JSON and handed to DocumentParser, which descends
 * through objects and their children; component fields are carried along as raw JSON. Problems are
 * appended to an error list that the caller owns and that may span several files. Included files
 * take the same route, and their objects are appended to the including file, with a chain of open
 * file names to stop cycles.
 */
#include "engine/scene/scene_file.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

namespace engine {
namespace {

using Json = nlohmann::json;

// Depth is 0 at the roots, so an object at depth 64 is still read, while one at 65 is reported and
// not descended into. This also bounds the recursion between ParseList and ParseObject.
constexpr int kMaxDepth = 64;  // deeper nesting is a broken file, not a real hierarchy
// Inclusive: ReadLayer accepts 0 through 31.
constexpr int kMaxLayer = 31;

// ParseObject reports keys outside this list, so a misspelt key shows up as an error. A new object
// key has to be added here as well as read there.
const char* const kObjectKeys[] = {"id",       "name",       "active",     "tag",
                                   "layer",    "position",   "rotation",   "scale",
                                   "persistent", "components", "children", "template"};
// The keys allowed when an object names a template; tag, layer and children are left out. A key
// listed only here would still be refused, because the check against kObjectKeys comes first.
const char* const kCopyKeys[] = {"template", "id",     "name",       "position",
                                 "rotation", "scale",  "active",     "persistent",
                                 "components"};

template <size_t N>
bool IsOneOf(std::string_view key, const char* const (&keys)[N]) {
  // key is a string_view, so == compares characters and not pointers.
  return std::any_of(std::begin(keys), std::end(keys), [key](const char* k) { return key == k; });
}

template <size_t N>
std::string JoinKeys(const char* const (&keys)[N]) {
  std::string joined;
  for (const char* k : keys) {
    if (!joined.empty()) joined += ", ";
    joined += k;
  }
  return joined;
}

const char* KindName(const Json& value) {
  if (value.is_null()) return "null";
  if (value.is_boolean()) return "true/false";
  if (value.is_string()) return "text";
  if (value.is_number()) return "a number";
  if (value.is_array()) return "a list";
  if (value.is_object()) return "a record";
  return "something else";
}

// Walks one document; collects every problem rather than stopping at the first.
class DocumentParser {
 public:
  // Use one parser for one document: ids_ is not cleared between calls, so a second Parse would
  // take ids from the first as duplicates. errors is held by reference and must outlive the
  // parser.
  DocumentParser(std::string fileName, std::vector<std::string>& errors)
      : fileName_(std::move(fileName)), errors_(errors) {}

  bool Parse(Json& document, SceneFile& out) {
    // The list may already hold errors from other files, so success is judged by whether it grew
    // during this call, not by whether it is empty.
    const size_t errorsBefore = errors_.size();
    out.fileName = fileName_;
    if (!document.is_object()) {
      errors_.push_back(fmt::format("{}: expected a record with \"objects\" (found {})", fileName_,
                                    KindName(document)));
      return false;
    }
    // An unknown key is an error but doesn't end the parse, so the objects are still checked in
    // the same run.
    for (auto it = document.begin(); it != document.end(); ++it) {
      if (it.key() != "name" && it.key() != "objects" && it.key() != "include")
        errors_.push_back(fmt::format("{}: unknown top-level key \"{}\" (known keys: name, include, objects)",
                                      fileName_, it.key()));
    }
    if (const auto include = document.find("include"); include != document.end()) ParseIncludes(*include, out);
    if (const auto name = document.find("name"); name != document.end()) {
      if (name->is_string())
        out.name = name->get<std::string>();
      else
        errors_.push_back(fmt::format("{}: \"name\": expected text (found {})", fileName_,
                                      KindName(*name)));
    }
    const auto objects = document.find("objects");
    // This key is required, and without a list there is nothing to descend into, so the parse ends
    // here. A bad name or include is reported and passed over instead. An empty list is accepted.
    if (objects == document.end() || !objects->is_array()) {
      errors_.push_back(fmt::format("{}: \"objects\": expected a list of objects", fileName_));
      return false;
    }
    ParseList(*objects, "objects", 0, out.objects);
    // out keeps whatever was read even when this is false, so callers have to go by the result
    // before using it.
    return errors_.size() == errorsBefore;
  }

 private:
  // "include": a list of scene names beside this file. A name is plain (letters, digits, "_"
  // and "-"), so an include can never reach outside the scenes folder.
  void ParseIncludes(const Json& include, SceneFile& out) {
    if (!include.is_array()) {
      errors_.push_back(fmt::format("{}: \"include\": expected a list of scene names (found {})", fileName_,
                                    KindName(include)));
      return;
    }
    for (const Json& entry : include) {
      // Emptiness needs its own test, because all_of is true for an empty range. "town_2" passes,
      // while "../town" and "town.json" fail; AppendIncludes adds the extension itself.
      const bool plain = entry.is_string() && !entry.get_ref<const std::string&>().empty() &&
                         std::all_of(entry.get_ref<const std::string&>().begin(),
                                     entry.get_ref<const std::string&>().end(), [](char c) {
                                       // The cast is needed because isalnum is undefined for
                                       // negative values other than EOF, and a plain char can be
                                       // negative for non-ASCII bytes.
                                       return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
                                     });
      if (!plain) {
        errors_.push_back(fmt::format("{}: \"include\": {} is not a plain scene name", fileName_, entry.dump()));
        continue;
      }
      out.includes.push_back(entry.get<std::string>());
    }
  }

  // Relies on object.label, which is why ParseObject sets the label before it does anything else.
  void Error(const ObjectRecord& object, std::string_view field, std::string_view problem) {
    errors_.push_back(
        fmt::format("{}: object \"{}\": field \"{}\": {}", fileName_, object.label, field, problem));
  }

  void ParseList(Json& list, const std::string& path, int depth, std::vector<ObjectRecord>& out) {
    out.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      // Built from the authored index, for example objects[2].children[0], so it stays right when
      // skipped entries make out shorter than the list.
      const std::string place = fmt::format("{}[{}]", path, i);
      Json& element = list[i];
      if (!element.is_object()) {
        errors_.push_back(fmt::format("{}: {}: expected an object record (found {})", fileName_,
                                      place, KindName(element)));
        continue;
      }
      // The record is created in place and filled by reference. Parsing it grows its own children
      // but not out, so the reference stays valid throughout the call.
      out.emplace_back();
      ParseObject(element, place, depth, out.back());
    }
  }

  void ParseObject(Json& data, const std::string& place, int depth, ObjectRecord& object) {
    object.label = Label(data, place);
    if (depth > kMaxDepth) {
      Error(object, "children", fmt::format("objects nest deeper than {} levels", kMaxDepth));
      return;
    }
    // Read ahead of the key check, which needs to know whether this is a copy. A malformed
    // template leaves the name empty, so the object is then checked as an ordinary one.
    ReadTemplate(data, object);
    const bool isCopy = !object.templateName.empty();
    for (auto it = data.begin(); it != data.end(); ++it) {
      if (!IsOneOf(it.key(), kObjectKeys)) {
        Error(object, it.key(), fmt::format("unknown key (known keys: {})", JoinKeys(kObjectKeys)));
      } else if (isCopy && !IsOneOf(it.key(), kCopyKeys)) {
        Error(object, it.key(),
              fmt::format("not allowed on a template copy (allowed: {})", JoinKeys(kCopyKeys)));
      }
    }
    // The reads from here on also cover keys that were just refused, such as children on a copy,
    // so mistakes inside them are reported in the same run.
    ReadId(data, object);
    object.hasName = ReadString(data, "name", object, object.name);
    // Comes after ReadId because it falls back on the id, then on the template name for a copy,
    // then on "Object". hasName stays false, which keeps a derived name distinguishable from an
    // authored one.
    if (!object.hasName) object.name = object.id.empty() ? (isCopy ? object.templateName : "Object") : object.id;
    // The has flags mean that the key was present and valid. The value alone couldn't show this,
    // since an authored value may equal the initial one.
    object.hasActive = ReadBool(data, "active", object, object.active);
    ReadString(data, "tag", object, object.tag);
    ReadLayer(data, object);
    object.hasPosition = ReadVec3(data, "position", object, object.position, false);
    object.hasRotation = ReadVec3(data, "rotation", object, object.rotation, false);
    object.hasScale = ReadVec3(data, "scale", object, object.scale, true);
    // Writing persistent as false is accepted at any depth; only true below the roots is an error.
    // Depth starts at 0 in each file, so the top-level objects of an included file count as roots
    // too.
    if (ReadBool(data, "persistent", object, object.persistent) && object.persistent && depth > 0)
      Error(object, "persistent", "only a root object can be persistent");
    ReadComponents(data, object);
    if (const auto children = data.find("children"); children != data.end()) {
      if (children->is_array())
        ParseList(*children, place + ".children", depth + 1, object.children);
      else
        Error(object, "children", fmt::format("expected a list of objects (found {})", KindName(*children)));
    }
  }

  // Prefers the id to the name and falls back on the place in the file. Values of the wrong kind
  // are passed over silently here, because ReadId and ReadString report them later.
  static std::string Label(const Json& data, const std::string& place) {
    for (const char* key : {"id", "name"}) {
      const auto it = data.find(key);
      if (it != data.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
        return it->get<std::string>();
    }
    return place;
  }

  void ReadTemplate(const Json& data, ObjectRecord& object) {
    const auto it = data.find("template");
    if (it == data.end()) return;
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      Error(object, "template", fmt::format("expected a template name (found {})", KindName(*it)));
      return;
    }
    object.templateName = it->get<std::string>();
  }

  // On any error object.id keeps its initial value, and parsing of the object goes on.
  void ReadId(const Json& data, ObjectRecord& object) {
    const auto it = data.find("id");
    if (it == data.end()) return;
    if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
      Error(object, "id", fmt::format("expected a non-empty text (found {})", KindName(*it)));
      return;
    }
    const std::string& id = it->get_ref<const std::string&>();
    if (id.find('/') != std::string::npos) {
      Error(object, "id", "an id can't contain \"/\" (it separates a template copy from its insides)");
      return;
    }
    // insert checks and registers in one step; second is false when the id is already taken. The
    // first object keeps the id, and this one carries on without it.
    if (!ids_.insert(id).second) {
      Error(object, "id", fmt::format("another object already has the id \"{}\"", id));
      return;
    }
    object.id = id;
  }

  // out is written only on success, so the caller's initial value survives both a missing key and
  // a wrong kind, and false covers both cases. ReadBool and ReadVec3 keep the same rule. Empty
  // text is accepted and counts as authored.
  bool ReadString(const Json& data, const char* key, const ObjectRecord& object, std::string& out) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    if (!it->is_string()) {
      Error(object, key, fmt::format("expected text (found {})", KindName(*it)));
      return false;
    }
    out = it->get<std::string>();
    return true;
  }

  bool ReadBool(const Json& data, const char* key, const ObjectRecord& object, bool& out) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    if (!it->is_boolean()) {
      Error(object, key, fmt::format("expected true or false (found {})", KindName(*it)));
      return false;
    }
    out = it->get<bool>();
    return true;
  }

  void ReadLayer(const Json& data, ObjectRecord& object) {
    const auto it = data.find("layer");
    if (it == data.end()) return;
    // This goes by how the number was written, so 3.0 is refused here although Fields::Int would
    // read it as 3.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > kMaxLayer) {
      Error(object, "layer", fmt::format("expected a whole number from 0 to {}", kMaxLayer));
      return;
    }
    object.layer = it->get<int>();
  }

  bool ReadVec3(const Json& data, const char* key, const ObjectRecord& object, glm::vec3& out,
                bool allowNumber) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    // A single number applies to all three axes: a scale of 2 gives (2, 2, 2). Position and
    // rotation pass false and need a list.
    if (allowNumber && it->is_number()) {
      out = glm::vec3(it->get<float>());
      return true;
    }
    // The size and the kind of the entries are settled here, so the indexing and get<float> calls
    // below can't fail on a short list or on text.
    const bool listOfThree = it->is_array() && it->size() == 3 &&
                             std::all_of(it->begin(), it->end(), [](const Json& v) { return v.is_number(); });
    if (!listOfThree) {
      Error(object, key,
            fmt::format("expected {}[x, y, z] (found {})", allowNumber ? "a number or " : "",
                        it->is_array() ? fmt::format("a list of {} entries", it->size()) : KindName(*it)));
      return false;
    }
    out = glm::vec3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
    return true;
  }

  // data is non-const because the component records are moved out of it, so its component entries
  // must not be read again afterwards. An entry without a usable type is reported and skipped, and
  // path keeps the authored index of the others.
  void ReadComponents(Json& data, ObjectRecord& object) {
    const auto it = data.find("components");
    if (it == data.end()) return;
    if (!it->is_array()) {
      Error(object, "components", fmt::format("expected a list of components (found {})", KindName(*it)));
      return;
    }
    object.components.reserve(it->size());
    for (size_t i = 0; i < it->size(); ++i) {
      Json& record = (*it)[i];
      const std::string path = fmt::format("components[{}]", i);
      if (!record.is_object()) {
        Error(object, path, fmt::format("expected a component record (found {})", KindName(record)));
        continue;
      }
      const auto type = record.find("type");
      if (type == record.end() || !type->is_string() || type->get_ref<const std::string&>().empty()) {
        Error(object, path + ".type", "expected the component's type name");
        continue;
      }
      ComponentRecord component;
      component.type = type->get<std::string>();
      component.path = path;
      // A wrong kind is reported, but the component is still added with the initial value of
      // enabled.
      if (const auto enabled = record.find("enabled"); enabled != record.end()) {
        if (enabled->is_boolean())
          component.enabled = enabled->get<bool>();
        else
          Error(object, path + ".enabled", fmt::format("expected true or false (found {})", KindName(*enabled)));
      }
      // Has to come after type and enabled are read, since record is moved from here. The whole
      // record goes along, so fields still contains the "type" and "enabled" keys.
      component.fields = std::move(record);
      object.components.push_back(std::move(component));
    }
  }

  std::string fileName_;
  std::vector<std::string>& errors_;
  std::set<std::string> ids_;  // ids seen so far in this file
};

// Adds an object's template before those of its children and keeps repeats, which TemplateNames
// removes.
void CollectTemplates(const std::vector<ObjectRecord>& objects, std::vector<std::string>& out) {
  for (const ObjectRecord& object : objects) {
    if (!object.templateName.empty()) out.push_back(object.templateName);
    CollectTemplates(object.children, out);
  }
}

}  // namespace

// Covers the objects held at the time of the call, so templates used by included files appear only
// after the includes have been appended.
std::vector<std::string> SceneFile::TemplateNames() const {
  std::vector<std::string> names;
  CollectTemplates(objects, names);
  // unique drops only neighbouring repeats, so the sort must come first: b, a, b becomes a, b, b
  // and then a, b.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool ReadTextFile(const std::filesystem::path& path, std::string_view fileName, std::string& out,
                  std::string& error) {
  // Binary mode keeps the bytes as stored, without newline translation.
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    error = fmt::format("{}: cannot read {}", fileName, path.string());
    return false;
  }
  std::ostringstream text;
  // With an empty file this insertion sets the fail bit on text, not on stream. The function then
  // returns true with empty text, and ParseJsonText reports it as bad JSON.
  text << stream.rdbuf();
  if (stream.bad()) {
    error = fmt::format("{}: cannot read {}", fileName, path.string());
    return false;
  }
  out = std::move(text).str();
  return true;
}

bool ParseJsonText(std::string_view text, std::string_view fileName, nlohmann::json& out,
                   std::string& error) {
  try {
    // The assignment happens only when parsing succeeds, so out keeps its earlier value after an
    // error.
    out = nlohmann::json::parse(text.begin(), text.end());
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // The parser's own text already says "at line L, column C: what"; keep that part.
    const std::string what = e.what();
    const size_t at = what.find("at line");
    error = at != std::string::npos
                ? fmt::format("{}: bad JSON {}", fileName, what.substr(at))
                : fmt::format("{}: bad JSON at byte {}: {}", fileName, e.byte, what);
  } catch (const std::exception& e) {
    // Catches errors that aren't parse errors, such as the out_of_range that the library throws
    // for a number like 1e999, so they also end up in error.
    error = fmt::format("{}: bad JSON: {}", fileName, e.what());
  }
  return false;
}

// Takes the document by value because the parser moves component records out of it. A caller that
// still needs its JSON should pass a copy.
bool ParseSceneDocument(nlohmann::json document, std::string fileName, SceneFile& out,
                        std::vector<std::string>& errors) {
  // The parser appends to the lists in out, so results of an earlier read have to be cleared
  // first.
  out = SceneFile{};
  DocumentParser parser(std::move(fileName), errors);
  return parser.Parse(document, out);
}

bool ParseSceneText(std::string_view text, std::string fileName, SceneFile& out,
                    std::vector<std::string>& errors) {
  nlohmann::json document;
  std::string error;
  // If the text isn't JSON, out is left untouched, because it is reset only in ParseSceneDocument.
  if (!ParseJsonText(text, fileName, document, error)) {
    errors.push_back(std::move(error));
    return false;
  }
  return ParseSceneDocument(std::move(document), std::move(fileName), out, errors);
}

namespace {

// Declared ahead because the two functions call each other: reading a file appends its includes,
// and an include is read as a file that may have includes of its own.
bool AppendIncludes(const std::filesystem::path& path, SceneFile& file, std::vector<std::string>& errors,
                    std::vector<std::string>& chain);

// Reads one file and, after its own objects, the objects of the files it includes.
bool ReadSceneFileWithIncludes(const std::filesystem::path& path, std::string fileName, SceneFile& out,
                               std::vector<std::string>& errors, std::vector<std::string>& chain) {
  std::string text, error;
  if (!ReadTextFile(path, fileName, text, error)) {
    errors.push_back(std::move(error));
    return false;
  }
  // Includes are followed only once the file itself has parsed without errors.
  if (!ParseSceneText(text, fileName, out, errors)) return false;
  return AppendIncludes(path, out, errors, chain);
}

// The included files' objects go after the file's own (in their order, depth first), so a
// location's game controller is still the first thing created. A file that includes itself,
// directly or not, is an error.
bool AppendIncludes(const std::filesystem::path& path, SceneFile& file, std::vector<std::string>& errors,
                    std::vector<std::string>& chain) {
  // Returning before the push keeps pushes and pops on chain balanced.
  if (file.includes.empty()) return true;
  // chain holds the files open on the current path, not all files seen so far. If b and c both
  // include d, that is no cycle, and d is read once for each of them.
  chain.push_back(file.fileName);
  bool ok = true;
  for (const std::string& name : file.includes) {
    // An include is looked up beside the file that names it, so path must be the real location of
    // that file and not its short name.
    const std::filesystem::path includedPath = path.parent_path() / (name + ".json");
    const std::string includedName = ShortFileName(includedPath);
    // Both sides must have the form that ShortFileName produces, so the outermost file matches
    // only if its caller named it that way.
    if (std::find(chain.begin(), chain.end(), includedName) != chain.end()) {
      errors.push_back(fmt::format("{}: \"include\": \"{}\" includes itself", file.fileName, name));
      ok = false;
      continue;
    }
    SceneFile part;
    // A failed include contributes no objects, but the loop goes on so that the remaining includes
    // are checked as well.
    if (!ReadSceneFileWithIncludes(includedPath, includedName, part, errors, chain)) {
      ok = false;
      continue;
    }
    // part already contains the objects of its own includes. If a includes b and c, and b includes
    // d, the final order is a, b, d, c. Only the objects are taken over; the name of part is
    // dropped.
    for (ObjectRecord& object : part.objects) file.objects.push_back(std::move(object));
  }
  chain.pop_back();
  return ok;
}

}  // namespace

// For a file that has already been parsed, for example from text. path only serves to find the
// folder of the included files, and cycle detection starts from file.fileName.
bool AppendSceneIncludes(const std::filesystem::path& path, SceneFile& file, std::vector<std::string>& errors) {
  std::vector<std::string> chain;
  return AppendIncludes(path, file, errors, chain);
}

bool ReadSceneFile(const std::filesystem::path& path, std::string fileName, SceneFile& out,
                   std::vector<std::string>& errors) {
  std::vector<std::string> chain;
  return ReadSceneFileWithIncludes(path, std::move(fileName), out, errors, chain);
}

// Keeps the last folder and the file name, joined with a forward slash on every platform:
// assets/scenes/demo.json gives scenes/demo.json. A path without a folder gives just the file
// name.
std::string ShortFileName(const std::filesystem::path& path) {
  const std::filesystem::path parent = path.parent_path().filename();
  return parent.empty() ? path.filename().string() : (parent / path.filename()).generic_string();
}

}  // namespace engine
