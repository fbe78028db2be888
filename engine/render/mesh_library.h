// mesh_library.h - recipes, palettes and built meshes of one world (a world service).
//
//   auto& library = engine::MeshLibrary::Of(world);      // the service, made when missing
//   library.LoadContent(contentDir);                      // palettes/*.json, meshes/*.json
//   engine::MeshRecipe recipe;
//   std::string error;
//   library.MakeRecipe({{"mesh", "pine_crown"}, {"height", 3}}, recipe, error);
//   const engine::Mesh* mesh = library.Get(recipe);       // built once, then cached
//
// A recipe description is a JSON object: "mesh" names a shape ("box", "cylinder", "cone",
// "sphere", "prism", "island") or a named recipe from content/meshes; the other fields set
// parameters (see mesh.h): "size" [x, y, z], "radius", "topRadius", "height", "segments",
// "rings", "capRings", "scatter", "shoreWidth", "depth", "noise", "seed", "jitter", and the colours "color",
// "grassColor", "sandColor", "sideColor". A colour is a display colour ("#RRGGBB", [r, g, b])
// or a palette entry: "island/grass" (palette file island.json, entry grass) or just "grass"
// (the first palette, in file-name order, that has it).
//
// A recipe file (content/meshes/<any>.json) is { "recipes": { "<name>": {description} } };
// a named recipe may start from another ("mesh": "<other name>") and change some fields.
//
// The library also keeps the list of MeshRenderers that are active, in the order they became
// active, which is what the renderer draws. GPU buffers are the renderer's business: it keys
// them by Mesh::id and makes them the first time a mesh is drawn.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/mesh.h"
#include "engine/render/palette.h"

namespace engine {

class MeshRenderer;
class World;

struct Mesh {
  uint32_t id = 0;   // 0, 1, 2 ... in the order meshes were built; stable for the library
  std::string key;   // MeshRecipe::Key() of the recipe it was built from
  MeshData data;
};

class MeshLibrary {
 public:
  MeshLibrary();

  // The world's library; made (empty: built-in shapes, no palettes) when it has none.
  static MeshLibrary& Of(World& world);

  // A number no other library of this run has: GPU caches keyed by Mesh::id use it to tell
  // a new library from an old one that happened to live at the same address.
  uint64_t Serial() const { return serial_; }

  // ---- content ----
  // Reads every *.json of contentDir/palettes and contentDir/meshes (a missing directory is
  // fine). A bad file gets an error line naming the file and the problem and is skipped;
  // returns false when any file was bad.
  bool LoadContent(const std::filesystem::path& contentDir);
  bool LoadPaletteFile(const std::filesystem::path& file);
  bool LoadRecipeFile(const std::filesystem::path& file);
  void AddPalette(std::string name, Palette palette);
  // Adds or replaces a named recipe. False (with the reason) when the description is bad.
  bool AddRecipe(std::string name, const nlohmann::json& description, std::string& error);
  bool HasRecipe(std::string_view name) const;
  const Palette* FindPalette(std::string_view name) const;

  // A colour reference (see above) as a linear colour. False with the reason when it is not
  // a colour and names no palette entry.
  bool ResolveColor(const nlohmann::json& reference, glm::vec4& out, std::string& error) const;

  // Turns a description into a recipe. Fields it does not know are ignored when `strict` is
  // false (a component's other fields), else an error. False with the reason on a bad field,
  // an unknown mesh name or a colour that resolves to nothing; the reason reads
  // `field "<name>": <problem>` and `badField`, when given, gets the name alone.
  bool MakeRecipe(const nlohmann::json& description, MeshRecipe& out, std::string& error,
                  bool strict = false, std::string* badField = nullptr) const;

  // ---- meshes ----
  // The mesh of the recipe, built on first use.
  const Mesh* Get(const MeshRecipe& recipe);
  size_t MeshCount() const { return meshes_.size(); }
  const Mesh* MeshById(uint32_t id) const {
    return id < meshes_.size() ? meshes_[id].get() : nullptr;
  }

  // ---- what is drawn ----
  void AddRenderer(MeshRenderer* renderer);
  void RemoveRenderer(MeshRenderer* renderer);
  const std::vector<MeshRenderer*>& Renderers() const { return renderers_; }

 private:
  bool ApplyDescription(const nlohmann::json& description, MeshRecipe& out, std::string& error,
                        std::string& badField, bool strict, int depth) const;

  uint64_t serial_;
  std::vector<std::pair<std::string, Palette>> palettes_;          // file-name order
  std::unordered_map<std::string, nlohmann::json> recipes_;         // name -> description
  std::vector<std::unique_ptr<Mesh>> meshes_;                       // by id
  std::unordered_map<std::string, uint32_t> meshesByKey_;
  std::vector<MeshRenderer*> renderers_;
};

}  // namespace engine
