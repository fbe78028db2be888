/*
 * Turns JSON palettes and recipe descriptions into MeshRecipe values, and those into cached
 * meshes. Loading reads files in name order and keeps what passes its checks. MakeRecipe runs a
 * description through ApplyDescription, which calls itself for the named recipe underneath and
 * asks ResolveColor for colours, so palettes have to be in place before the recipes that refer to
 * them. Get then builds a mesh only when none with the same key exists. The list of active
 * renderers is kept apart from all this.
 */
#include "engine/render/mesh_library.h"

#include <algorithm>
#include <atomic>
#include <fstream>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"

namespace engine {

namespace {

// The outermost description is depth 0, so a chain of eight named recipes passes and a ninth
// fails, even when no name repeats.
constexpr int kMaxRecipeDepth = 8;  // named recipes built on named recipes; stops loops

// Sorted because directory iteration has no fixed order, while the order in which palettes are
// added decides which one answers a bare entry name. A missing directory gives an empty list.
std::vector<std::filesystem::path> JsonFilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".json")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

bool ReadJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "can't be read";
    return false;
  }
  out = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (out.is_discarded()) {
    error = "is not valid JSON";
    return false;
  }
  return true;
}

// Picks both the JSON check and the member pointer to write through: Float uses number, Int uses
// integer, Vec3 and Color use vector. Seed uses none and writes the unsigned seed directly.
enum class FieldKind { Float, Int, Seed, Vec3, Color };

struct RecipeField {
  const char* name;
  FieldKind kind;
  float MeshRecipe::*number = nullptr;
  int MeshRecipe::*integer = nullptr;
  glm::vec3 MeshRecipe::*vector = nullptr;
};

// A row's kind has to match the pointer it fills in, since ApplyDescription dereferences that
// pointer without a null test.
const RecipeField kRecipeFields[] = {
    {"size", FieldKind::Vec3, nullptr, nullptr, &MeshRecipe::size},
    {"radius", FieldKind::Float, &MeshRecipe::radius},
    {"topRadius", FieldKind::Float, &MeshRecipe::topRadius},
    {"height", FieldKind::Float, &MeshRecipe::height},
    {"segments", FieldKind::Int, nullptr, &MeshRecipe::segments},
    {"rings", FieldKind::Int, nullptr, &MeshRecipe::rings},
    {"capRings", FieldKind::Int, nullptr, &MeshRecipe::capRings},
    {"scatter", FieldKind::Int, nullptr, &MeshRecipe::scatter},
    {"shoreWidth", FieldKind::Float, &MeshRecipe::shoreWidth},
    {"depth", FieldKind::Float, &MeshRecipe::depth},
    {"noise", FieldKind::Float, &MeshRecipe::noise},
    {"cliffHeight", FieldKind::Float, &MeshRecipe::cliffHeight},
    {"seed", FieldKind::Seed},
    {"jitter", FieldKind::Float, &MeshRecipe::jitter},
    {"color", FieldKind::Color, nullptr, nullptr, &MeshRecipe::color},
    {"grassColor", FieldKind::Color, nullptr, nullptr, &MeshRecipe::grassColor},
    {"sandColor", FieldKind::Color, nullptr, nullptr, &MeshRecipe::sandColor},
    {"sideColor", FieldKind::Color, nullptr, nullptr, &MeshRecipe::sideColor},
    {"cliffColor", FieldKind::Color, nullptr, nullptr, &MeshRecipe::cliffColor},
};

const RecipeField* FindRecipeField(std::string_view name) {
  for (const RecipeField& field : kRecipeFields)
    if (name == field.name) return &field;
  return nullptr;
}

}  // namespace

MeshLibrary::MeshLibrary() {
  // Incremented before use, so the first library gets 1; the atomic keeps numbers distinct across
  // threads.
  static std::atomic<uint64_t> lastSerial{0};
  serial_ = ++lastSerial;
}

MeshLibrary& MeshLibrary::Of(World& world) {
  if (MeshLibrary* library = world.FindService<MeshLibrary>()) return *library;
  return *world.SetService(std::make_unique<MeshLibrary>());
}

// ---- content ----

bool MeshLibrary::LoadContent(const std::filesystem::path& contentDir) {
  bool ok = true;
  // The load call stands left of && so that one bad file doesn't stop the later ones from being
  // read.
  for (const auto& file : JsonFilesIn(contentDir / "palettes")) ok = LoadPaletteFile(file) && ok;
  for (const auto& file : JsonFilesIn(contentDir / "meshes")) ok = LoadRecipeFile(file) && ok;
  return ok;
}

bool MeshLibrary::LoadPaletteFile(const std::filesystem::path& file) {
  nlohmann::json json;
  std::string error;
  Palette palette;
  if (!ReadJson(file, json, error) || !palette.Load(json, error)) {
    Log::Error(fmt::format("{}: {}", file.string(), error));
    return false;
  }
  // The file name without its extension becomes the part before the slash in a colour reference.
  // This is reached only after a full load, so a bad file leaves an earlier palette of that name
  // as it was.
  AddPalette(file.stem().string(), std::move(palette));
  return true;
}

bool MeshLibrary::LoadRecipeFile(const std::filesystem::path& file) {
  nlohmann::json json;
  std::string error;
  if (!ReadJson(file, json, error)) {
    Log::Error(fmt::format("{}: {}", file.string(), error));
    return false;
  }
  const auto recipes = json.is_object() ? json.find("recipes") : json.end();
  if (!json.is_object() || recipes == json.end() || !recipes->is_object()) {
    Log::Error(fmt::format("{}: expected an object \"recipes\"", file.string()));
    return false;
  }
  // A bad recipe is passed over and the good ones in the same file stay, although the result is
  // then false.
  bool ok = true;
  for (const auto& [name, description] : recipes->items()) {
    if (!AddRecipe(name, description, error)) {
      Log::Error(fmt::format("{}: recipe \"{}\": {}", file.string(), name, error));
      ok = false;
    }
  }
  return ok;
}

// Replacing in place keeps the palette's position, and so its priority for bare entry names.
// Adding a new one can move the stored palettes, so a pointer from FindPalette must not be held
// across this call.
void MeshLibrary::AddPalette(std::string name, Palette palette) {
  for (auto& [existing, held] : palettes_) {
    if (existing == name) {
      held = std::move(palette);
      return;
    }
  }
  palettes_.emplace_back(std::move(name), std::move(palette));
}

bool MeshLibrary::AddRecipe(std::string name, const nlohmann::json& description,
                            std::string& error) {
  MeshRecipe check;
  if (!description.is_object()) {
    error = "expected an object";
    return false;
  }
  // Checked now against what is known; a recipe built on one added later is checked again
  // when it is used.
  const nlohmann::json previous = recipes_.count(name) ? recipes_[name] : nlohmann::json();
  // Stored before the check so that a recipe naming itself is found and followed: "pine" with mesh
  // "pine" recurses to the depth limit and is refused. Null can stand for "no earlier recipe"
  // below because only objects get stored.
  recipes_[name] = description;
  if (!MakeRecipe(description, check, error, /*strict=*/true)) {
    if (previous.is_null())
      recipes_.erase(name);
    else
      recipes_[name] = previous;
    return false;
  }
  return true;
}

bool MeshLibrary::HasRecipe(std::string_view name) const {
  return recipes_.count(std::string(name)) > 0;
}

const Palette* MeshLibrary::FindPalette(std::string_view name) const {
  for (const auto& [existing, palette] : palettes_)
    if (existing == name) return &palette;
  return nullptr;
}

bool MeshLibrary::ResolveColor(const nlohmann::json& reference, glm::vec4& out,
                               std::string& error) const {
  if (ParseColorValue(reference, out)) return true;
  if (!reference.is_string()) {
    error = "expected a colour (\"#RRGGBB\", [r, g, b] or a palette entry)";
    return false;
  }
  const std::string& text = reference.get_ref<const std::string&>();
  if (!text.empty() && text[0] == '#') {
    error = fmt::format("\"{}\" is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")", text);
    return false;
  }
  // In "island/grass" the slash is at 6, which gives palette "island" and entry "grass". With a
  // slash only that palette is searched; there is no fallback to the others.
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const Palette* palette = FindPalette(std::string_view(text).substr(0, slash));
    const glm::vec4* color = palette ? palette->Find(std::string_view(text).substr(slash + 1))
                                     : nullptr;
    if (color) {
      out = *color;
      return true;
    }
  } else {
    for (const auto& [name, palette] : palettes_) {
      if (const glm::vec4* color = palette.Find(text)) {
        out = *color;
        return true;
      }
    }
  }
  error = fmt::format("no palette entry \"{}\"", text);
  return false;
}

bool MeshLibrary::MakeRecipe(const nlohmann::json& description, MeshRecipe& out,
                             std::string& error, bool strict, std::string* badField) const {
  // Filled as a local because ApplyDescription can fail halfway; the caller's recipe changes only
  // on success.
  MeshRecipe recipe;
  std::string field;
  bool ok = false;
  if (!description.is_object()) {
    error = "expected an object";
  } else if (!description.contains("mesh")) {
    field = "mesh";
    error = "field \"mesh\": missing (a shape or a recipe name)";
  } else {
    ok = ApplyDescription(description, recipe, error, field, strict, 0);
  }
  if (!ok) {
    if (badField) *badField = field;
    return false;
  }
  out = recipe;
  return true;
}

// Works from the innermost base outwards. For mesh "pine_crown" with height 3, the call at depth 1
// fills the recipe from pine_crown, then depth 0 overwrites height with 3.
bool MeshLibrary::ApplyDescription(const nlohmann::json& description, MeshRecipe& out,
                                   std::string& error, std::string& badField, bool strict,
                                   int depth) const {
  if (depth > kMaxRecipeDepth) {
    badField = "mesh";
    error = "field \"mesh\": recipes build on each other in a loop";
    return false;
  }
  // The base first: a shape's defaults or the named recipe, then this description's fields.
  if (const auto mesh = description.find("mesh"); mesh != description.end()) {
    if (!mesh->is_string()) {
      badField = "mesh";
      error = "field \"mesh\": expected a shape or recipe name";
      return false;
    }
    const std::string& name = mesh->get_ref<const std::string&>();
    MeshShape shape;
    // Shapes are tried first, so a named recipe that shares a shape's name is not reached through
    // it.
    if (ParseMeshShape(name, shape)) {
      out = DefaultRecipe(shape);
    } else if (const auto named = recipes_.find(name); named != recipes_.end()) {
      std::string inner;
      // Strict even for a lenient caller: the extra fields of a component can only occur in the
      // outermost description.
      if (!ApplyDescription(named->second, out, error, inner, true, depth + 1)) {
        // A fault inside the named recipe is reported on this description's "mesh".
        badField = "mesh";
        // The loop message goes up unchanged; otherwise each level of the recursion would wrap it
        // in another prefix.
        if (error.find("loop") == std::string::npos)
          error = fmt::format("field \"mesh\": recipe \"{}\": {}", name, error);
        return false;
      }
    } else {
      badField = "mesh";
      error = fmt::format("field \"mesh\": no shape or recipe \"{}\"", name);
      return false;
    }
  }
  for (const auto& [name, value] : description.items()) {
    if (name == "mesh") continue;
    const RecipeField* field = FindRecipeField(name);
    badField = name;  // for every failure below
    if (!field) {
      if (!strict) continue;
      error = fmt::format("field \"{}\": not a mesh parameter", name);
      return false;
    }
    switch (field->kind) {
      case FieldKind::Float:
        if (!value.is_number()) {
          error = fmt::format("field \"{}\": expected a number", name);
          return false;
        }
        out.*(field->number) = value.get<float>();
        break;
      case FieldKind::Int:
        // The JSON library keeps 7.0 as a floating-point number, so it is refused here while 7
        // passes. Ranges are not checked at this point; BuildMesh clamps them.
        if (!value.is_number_integer()) {
          error = fmt::format("field \"{}\": expected a whole number", name);
          return false;
        }
        out.*(field->integer) = value.get<int>();
        break;
      case FieldKind::Seed:
        if (!value.is_number_integer() || value.get<int64_t>() < 0) {
          error = fmt::format("field \"{}\": expected a whole number of 0 or more", name);
          return false;
        }
        // Keeps the low 32 bits, so 4294967297 gives the same seed as 1.
        out.seed = static_cast<uint32_t>(value.get<int64_t>());
        break;
      case FieldKind::Vec3:
        if (!value.is_array() || value.size() != 3 || !value[0].is_number() ||
            !value[1].is_number() || !value[2].is_number()) {
          error = fmt::format("field \"{}\": expected [x, y, z]", name);
          return false;
        }
        out.*(field->vector) = {value[0].get<float>(), value[1].get<float>(),
                                value[2].get<float>()};
        break;
      case FieldKind::Color: {
        glm::vec4 color;
        std::string reason;
        if (!ResolveColor(value, color, reason)) {
          error = fmt::format("field \"{}\": {}", name, reason);
          return false;
        }
        // Recipe colours have no alpha, so the one in "#RRGGBBAA" is dropped.
        out.*(field->vector) = glm::vec3(color);
        break;
      }
    }
  }
  // Removes the name the last loop step left behind, so an empty badField goes with success.
  badField.clear();
  return true;
}

// ---- meshes ----

const Mesh* MeshLibrary::Get(const MeshRecipe& recipe) {
  std::string key = recipe.Key();
  if (const auto found = meshesByKey_.find(key); found != meshesByKey_.end())
    return meshes_[found->second].get();
  auto mesh = std::make_unique<Mesh>();
  // The id is the index the mesh is about to get in meshes_, which MeshById and meshesByKey_ rely
  // on, so meshes must not be removed or reordered. Each is held by unique_ptr, so returned
  // pointers stay valid while the vector grows.
  mesh->id = static_cast<uint32_t>(meshes_.size());
  mesh->key = key;
  mesh->data = BuildMesh(recipe);
  meshesByKey_.emplace(std::move(key), mesh->id);
  meshes_.push_back(std::move(mesh));
  return meshes_.back().get();
}

// ---- what is drawn ----

void MeshLibrary::AddRenderer(MeshRenderer* renderer) {
  // Adding a renderer twice keeps its first place, so it is listed once. The list doesn't own the
  // pointers; a renderer has to be removed before it is destroyed.
  if (std::find(renderers_.begin(), renderers_.end(), renderer) == renderers_.end())
    renderers_.push_back(renderer);
}

void MeshLibrary::RemoveRenderer(MeshRenderer* renderer) {
  // Keeps the order of the rest and does nothing when the renderer isn't listed.
  std::erase(renderers_, renderer);
}

}  // namespace engine
