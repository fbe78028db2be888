/*
 * Holds either a JSON description or a ready recipe and turns it into a library mesh on demand.
 * Load splits the draw settings from the recipe fields and checks the latter early; the setters
 * drop the earlier result, and Resolve looks the mesh up and remembers success or failure.
 * Enabling and disabling only change the library's list of renderers.
 */
#include "engine/render/mesh_renderer.h"

#include <utility>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/render/mesh_library.h"
#include "engine/scene/fields.h"

namespace engine {

void MeshRenderer::SetDescription(nlohmann::json description) {
  description_ = std::move(description);
  hasRecipe_ = false;
  mesh_ = nullptr;
  failed_ = false;
}

void MeshRenderer::SetRecipe(const MeshRecipe& recipe) {
  description_ = nullptr;
  recipe_ = recipe;
  hasRecipe_ = true;
  mesh_ = nullptr;
  failed_ = false;
}

const Mesh* MeshRenderer::Resolve() {
  // After a failure mesh_ is null and failed_ is set, so repeated calls return null here without
  // logging again until a setter clears the flag.
  if (mesh_ || failed_) return mesh_;
  MeshLibrary& library = MeshLibrary::Of(GetWorld());
  if (hasRecipe_) {
    mesh_ = library.Get(recipe_);
    return mesh_;
  }
  MeshRecipe recipe;
  std::string error;
  if (description_.is_null()) {
    error = "no mesh given";
  } else if (library.MakeRecipe(description_, recipe, error)) {
    mesh_ = library.Get(recipe);
    return mesh_;
  }
  failed_ = true;
  Log::Error(fmt::format("MeshRenderer on \"{}\": {}", Object().Name(), error));
  return nullptr;
}

void MeshRenderer::Load(Fields& fields) {
  // A local copy, from which the draw-only fields are erased so that Description() doesn't carry
  // them.
  nlohmann::json description = fields.Data();
  if (!description.is_object()) return;
  description.erase("type");
  if (const auto tintField = description.find("tint"); tintField != description.end()) {
    glm::vec4 color;
    if (ParseColorValue(*tintField, color))
      tint = color;
    else
      fields.Fail("tint", "expected \"#RRGGBB\" or [r, g, b]");
    description.erase(tintField);
  }
  if (const auto glowField = description.find("emission"); glowField != description.end()) {
    glm::vec4 color;
    if (ParseColorValue(*glowField, color))
      emission = glm::vec3(color) * color.a;
    else
      fields.Fail("emission", "expected \"#RRGGBB\" or [r, g, b]");
    description.erase(glowField);
  }
  for (auto [name, flag] : {std::pair<const char*, bool*>{"water", &water},
                             std::pair<const char*, bool*>{"castShadow", &castShadow}}) {
    const auto found = description.find(name);
    if (found == description.end()) continue;
    if (found->is_boolean())
      *flag = found->get<bool>();
    else
      fields.Fail(name, "expected true or false");
    description.erase(found);
  }
  // Checked now against the world's library (palettes and recipes are loaded before
  // scenes), so a bad parameter fails the load and names the field.
  MeshRecipe recipe;
  std::string error;
  std::string field;
  if (!MeshLibrary::Of(GetWorld()).MakeRecipe(description, recipe, error, false, &field)) {
    // The reason already starts with the field's name, which Fail receives separately, so 'field
    // "radius": expected a number' is cut to 'expected a number'.
    const std::string prefix = fmt::format("field \"{}\": ", field);
    fields.Fail(field.empty() ? "mesh" : field,
                error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error);
  }
  SetDescription(std::move(description));
}

void MeshRenderer::OnEnable() {
  // Remembered so that OnDisable leaves the same library it joined, without a lookup that could
  // create one.
  registeredWith_ = &MeshLibrary::Of(GetWorld());
  registeredWith_->AddRenderer(this);
}

void MeshRenderer::OnDisable() {
  if (registeredWith_) registeredWith_->RemoveRenderer(this);
  registeredWith_ = nullptr;
}

}  // namespace engine
