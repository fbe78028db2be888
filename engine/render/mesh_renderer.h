// mesh_renderer.h - draws one low-poly mesh at its object's transform.
//
// In a scene file:
//   { "type": "MeshRenderer", "mesh": "cone", "radius": 1.2, "height": 2.5, "segments": 7,
//     "color": "island/leaf" }
//   { "type": "MeshRenderer", "mesh": "pine_crown", "tint": "#ffffff" }
// "emission" (a colour added after lighting, so the mesh glows) is not part of the recipe
// either.
// "water": true draws the mesh as the sea (moving waves, deeper colour away from its centre,
// the sun's and moon's glint; the mesh colour is the shallow water). "castShadow": false
// keeps a soft contact shadow from being drawn under it (grounds, the sea; very large meshes
// and meshes standing on another mesh of their own model never cast one).
// Every field except "tint", "emission", "water" and "castShadow" is part of the recipe description (see mesh_library.h): "mesh"
// names a shape or a named recipe and the rest change its parameters; "color" is baked into
// the mesh. "tint" multiplies the mesh colour when drawing and can change at run time without
// building anything.
//
// In code:
//   auto* renderer = object->AddComponent<engine::MeshRenderer>();
//   renderer->SetRecipe(recipe);                // or SetDescription({{"mesh", "pine"}})
//
// The mesh is found in the world's MeshLibrary when the renderer is first drawn (or asked
// for Resolve()); a description the library can't make (an unknown recipe, a palette entry
// that does not exist) logs one error naming the object and draws nothing.
#pragma once

#include <nlohmann/json.hpp>

#include "engine/object/component.h"
#include "engine/render/mesh.h"

namespace engine {

struct Mesh;
class MeshLibrary;

class MeshRenderer : public Component {
 public:
  glm::vec4 tint{1.0f};  // linear colour multiplied into the mesh's colours
  // Linear colour added after lighting: the mesh glows by itself, so a lit window or a fire
  // still reads at night when the sun is gone. Black (the default) adds nothing.
  glm::vec3 emission{0.0f};
  bool water = false;     // drawn as the sea's surface
  bool castShadow = true; // a contact shadow on the ground under it

  // A recipe description as in a scene file; the mesh is looked up again on next draw.
  void SetDescription(nlohmann::json description);
  // A recipe made in code (no palette lookups needed).
  void SetRecipe(const MeshRecipe& recipe);
  const nlohmann::json& Description() const { return description_; }

  // The mesh to draw: looked up once in the world's library, then kept. Null when the
  // description can't be made (logged once) or none was given.
  const Mesh* Resolve();

  void Load(Fields& fields) override;

  // The GL renderer's notes on this renderer, for its static batches: what it was drawn with
  // last, how many frames that has stayed the same and which batch holds it. Nobody else
  // reads or writes them.
  struct BatchNotes {
    uint64_t generation = 0;   // the batch set these notes belong to (0: none yet)
    glm::mat4 model{1.0f};
    const Mesh* mesh = nullptr;
    glm::vec4 tint{1.0f};
    glm::vec3 emission{0.0f};
    uint32_t stillFrames = 0;  // frames all of the above stayed the same
    uint32_t patience = 0;     // still frames needed before it joins a batch
    int batch = -1;            // index of its batch, -1 drawn on its own
    uint64_t batchUse = 0;     // which use of that batch (batches are handed on when empty)
  };
  BatchNotes batchNotes;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  nlohmann::json description_;     // null when the recipe was set in code
  MeshRecipe recipe_;              // used when description_ is null and hasRecipe_
  bool hasRecipe_ = false;
  const Mesh* mesh_ = nullptr;     // owned by the library, which outlives every component
  bool failed_ = false;            // resolution failed; don't log again until changed
  MeshLibrary* registeredWith_ = nullptr;
};

}  // namespace engine
