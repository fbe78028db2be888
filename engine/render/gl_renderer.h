// gl_renderer.h - the renderer for a GLES 3.0 (or GL 3.3 core) context.
//
//   auto renderer = engine::GlRenderer::Create(window.Api());   // needs the context current
//   if (!renderer) ...                                           // shaders failed (logged)
//
// 3D: one draw per visible MeshRenderer or static batch, nearest first (meshes whose bounding sphere is
// outside the camera's view are skipped), lit per face by the sun and the ambient light,
// linear fog by distance from the camera, gamma-encoded at the end (lighting is done in
// linear colour). Light, fog and gamma are worked out per vertex, which for flat faces only
// makes the fog follow the corners of very large faces. The clear colour is the sky; the
// sky pass paints its gradient over it where no mesh is.
// After the meshes (as the quality allows): soft contact shadows under every mesh that stands
// on the ground (all in one draw), a few low-poly clouds drifting far behind the island, and
// the sky (gradient, sun, moon, stars) on the pixels nothing else covered. A MeshRenderer
// marked water is the sea: waves move its surface in the vertex shader, its colour deepens
// away from its centre and the sun (the moon by night) glints on it.
// At the high quality a shadow map comes first (shadow_map.h): everything drawn but the
// sea is drawn into a depth texture from the light (the moon's by night), fitted to the
// island's ground, and a second build of the mesh program (SHADOW_MAP defined) takes the
// light's share off what lies behind something else. Its fog and display curve are worked
// out per pixel; the other qualities use the mesh program as it is, untouched.
// UI: the draw list's vertices and indices go into one streaming buffer pair; each command
// is one draw with its texture and scissor rectangle, straight alpha blending (a coverage
// command's solid triangles are drawn apart, flat, so the texture is read only where needed). Texture 0 is
// a white texel; an alphaOnly texture is coverage (vertex colour, alpha times the texel); a
// texture id the list doesn't describe draws as flat colour. The UI list's canvas is stretched
// over the framebuffer when their sizes differ.
// Meshes that keep still (same transform, mesh, tint and glow for a while) are drawn in
// static batches: one buffer of world-space vertices per patch of ground and look, rebuilt
// only when a member moves, changes, hides or a new one joins; whatever moves is drawn on
// its own (and waits longer before it may join a batch again).
// GPU buffers for meshes are made the first time a mesh is drawn and kept while the same
// MeshLibrary is in use; UI textures are uploaded whenever UiTexture::version changes and
// freed after they go unused for a few seconds of frames.
//
// Every GL object belongs to the context that was current at Create(); destroy the renderer
// while it still is.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/core/handle.h"
#include "engine/platform/gl_api.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/render/render_settings.h"
#include "engine/render/shadow_map.h"

namespace engine {

class MeshLibrary;
class MeshRenderer;

class GlRenderer final : public Renderer {
 public:
  // Null (with an error line) when the shaders don't compile or link.
  static std::unique_ptr<GlRenderer> Create(GlApi api);
  ~GlRenderer() override;

  void RenderFrame(World& world, glm::ivec2 framebufferSize) override;
  bool SaveScreenshot(const std::string& path) override;
  void SetUiDrawList(const UiDrawList* list) override { uiOverride_ = list; }
  const RenderStats& Stats() const override { return stats_; }

  // Draws the world into an offscreen buffer of `size` and reads it back as RGBA8, bottom
  // row first (GL order). False with an error line when the buffer can't be made.
  bool RenderToPixels(World& world, glm::ivec2 size, std::vector<uint8_t>& rgba);

 private:
  struct GpuMesh {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    int vertexCount = 0;
  };
  struct GpuTexture {
    uint32_t texture = 0;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    bool alphaOnly = false;
    uint64_t lastUsedFrame = 0;
  };
  struct MeshProgram {
    uint32_t program = 0;
    int viewProjection = -1, model = -1, normalMatrix = -1, tint = -1, cameraPosition = -1;
    int sunDirection = -1, sunColor = -1, ambientColor = -1;
    int fogColor = -1, fogRange = -1;
    int emission = -1;
    int water = -1, waterDeep = -1, time = -1, glintDirection = -1, glintColor = -1,
        skyReflection = -1;
    int lightMatrix = -1, normalOffset = -1, shadowTexel = -1;  // the shadowed variant's
  };
  struct SkyProgram {
    uint32_t program = 0;
    int inverseViewProjection = -1, cameraPosition = -1, zenith = -1, horizon = -1;
    int sunBody = -1, moonBody = -1, sunColor = -1, night = -1;
  };
  struct ShadowProgram {
    uint32_t program = 0;
    int viewProjection = -1, shade = -1, lean = -1;
  };
  // A shadow disc's corner without the sun's lean; the shader leans it by `reach` (the
  // disc's radius), so a batch's discs stay right as the sun moves.
  struct ShadowVertex {
    glm::vec3 position;
    float alpha;
    float reach;
  };
  // The UI is drawn with one of three small programs, chosen per command: sampling a
  // texture for flat shapes costs a software rasteriser about a third of the UI's time.
  enum UiMode { kUiFlat, kUiPicture, kUiCoverage, kUiModeCount };
  struct UiProgram {
    uint32_t program = 0;
    int canvasSize = -1, texture = -1, depth = -1;
  };
  // A UI command's clip as a GL scissor box (bottom-left based, framebuffer pixels).
  struct Scissor {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Scissor&) const = default;
  };
  // Opaque interface triangles of one scissor box, in the mask's index buffer.
  struct MaskRun {
    Scissor scissor;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
  };
  // Meshes that have stood still for a while, with the same tint and glow, and lie in the
  // same patch of ground, are drawn together from one buffer of world-space vertices. A
  // batch is made again only when one of its members changes, leaves or joins (a stage
  // shown or hidden touches the batches of its own patch alone).
  struct StaticBatch {
    glm::ivec2 cell{0};       // the patch of ground, in kBatchCell squares
    uint64_t use = 0;         // bumped whenever an empty batch is handed to another look
    glm::vec4 tint{1.0f};
    glm::vec3 emission{0.0f};
    GpuMesh gpu;
    size_t capacity = 0;      // bytes allocated in gpu.vbo
    glm::vec3 centre{0.0f};   // bounding sphere of what it holds
    float radius = 0.0f;
    size_t memberCount = 0;   // members it was built from
    uint64_t signature = 0;   // and a mix of who they were
    bool dirty = false;
    std::vector<MeshRenderer*> members;       // this frame's, gathered before building
    uint64_t seenSignature = 0;
    std::vector<ShadowVertex> shadows;        // its members' contact shadows
  };
  // One MeshRenderer (or one batch) to draw this frame, with what the sort and the draw need.
  struct MeshDraw {
    float farthest;           // distance from the camera to the far side of its bounds
    MeshRenderer* renderer;   // null for a batch
    const struct Mesh* mesh;
    glm::mat4 model;
    const StaticBatch* batch = nullptr;
  };

  explicit GlRenderer(GlApi api) : api_(api) {}
  bool Initialise();
  // Builds the mesh program with `defines` in both its shaders and finds its uniforms.
  bool LoadMeshProgram(MeshProgram& p, const char* defines, const char* label);
  // The high quality's shadow map: made the first time it is asked for (false when it
  // can't be, logged once), then drawn each frame before the meshes.
  bool ShadowMapReady();
  void DrawShadowMap(const MeshLibrary& library, const MeshProgram& sea, const MeshProgram& p,
                     const glm::vec3& sunDirection, glm::ivec2 size);
  static bool IslandBounds(const MeshLibrary& library, glm::vec3& lower, glm::vec3& upper);
  void Draw(World& world, glm::ivec2 size);
  void DrawMeshes(World& world, const struct RenderSettings& settings, glm::ivec2 size);
  // The 3D scene at a share of `size` into the scaled buffer, then stretched over the
  // framebuffer `target`. False when the buffer can't be made (then draw at full size).
  bool DrawMeshesScaled(World& world, const RenderSettings& settings, glm::ivec2 size, uint32_t target);
  void ReleaseScaledBuffer();
  void DrawShadows(const glm::mat4& viewProjection, const glm::vec2& lean,
                   const RenderSettings& settings);
  void AddShadow(const MeshDraw& draw, std::vector<ShadowVertex>& out);
  // Sorts this frame's renderers into batches and loose draws; remakes changed batches.
  void GatherDraws(MeshLibrary& library, const glm::vec4 planes[6], const glm::vec3& cameraPosition,
                   bool shadows, bool batching);
  int BatchFor(const MeshRenderer& renderer, const glm::vec3& position);
  void BuildBatch(StaticBatch& batch, bool shadows);
  void ReleaseBatches();
  void DrawClouds(const MeshProgram& p, double time);
  void DrawSky(const glm::mat4& viewProjection, const glm::vec3& cameraPosition,
               const RenderSettings& settings, int bottomRow, glm::ivec2 size);
  bool MakeClouds();
  // Textures, vertices and indices of the list into GL (once a frame); false when empty.
  bool UploadUi(const UiDrawList& list);
  void DrawUi(const UiDrawList& list, glm::ivec2 size);
  // Before the 3D scene: the interface's opaque solid triangles into the depth buffer at the
  // near plane (no colour), so the scene's pixels there fail the depth test early.
  void DrawInterfaceMask(const UiDrawList& list, glm::ivec2 size);
  static bool ScissorFor(const glm::vec4& clip, glm::vec2 toPixels, glm::ivec2 size, Scissor& out);
  static bool IsSolid(const UiDrawList& list, uint32_t firstIndex);  // the triangle there
  static bool IsOpaque(const UiDrawList& list, uint32_t firstIndex);  // all three corners
  void DrawUiRun(uint32_t firstIndex, uint32_t indexCount);
  Camera* FindCamera(World& world);
  const GpuMesh* GpuMeshFor(const struct Mesh& mesh);
  // Makes a vertex array and buffer for the vertices; leaves the array bound.
  void UploadMesh(const std::vector<MeshVertex>& vertices, GpuMesh& gpu);
  void ReleaseMeshes();
  uint32_t TextureFor(uint32_t id, UiMode& mode);
  void UploadTextures(const UiDrawList& list);
  void DropUnusedTextures();

  GlApi api_;
  MeshProgram meshProgram_;
  MeshProgram shadowedMeshProgram_;            // meshProgram_ reading the shadow map
  MeshProgram seaProgram_;                     // the sea: waves, glint, mirrored sky
  MeshProgram shadowedSeaProgram_;             // seaProgram_ reading the shadow map
  ShadowMap shadowMap_;
  bool shadowMapTried_ = false;                // whether the map and its program were made
  bool shadowMapWorks_ = false;
  SkyProgram skyProgram_;
  ShadowProgram shadowProgram_;
  uint32_t skyVao_ = 0;                        // no attributes: the sky's corners come from the id
  uint32_t shadowVao_ = 0, shadowBuffer_ = 0;
  size_t shadowCapacity_ = 0;                  // bytes allocated in the shadow buffer
  std::vector<ShadowVertex> shadowVertices_;   // this frame's shadow discs, kept for capacity
  glm::vec3 fogRange_{0.0f};                   // this frame's fog uniform (start, 1 / span, amount)
  GpuMesh cloudMesh_;                          // one puffy cloud, drawn at every cloud's place
  UiProgram uiPrograms_[kUiModeCount];
  uint32_t whiteTexture_ = 0;
  uint32_t uiVao_ = 0, uiVertexBuffer_ = 0, uiIndexBuffer_ = 0;
  size_t uiVertexCapacity_ = 0, uiIndexCapacity_ = 0;  // bytes allocated in the UI buffers
  uint32_t uiMaskBuffer_ = 0;                  // indices of the interface's opaque triangles
  size_t uiMaskCapacity_ = 0;
  std::vector<uint32_t> maskIndices_;          // this frame's, kept for capacity
  std::vector<MaskRun> maskRuns_;
  const UiDrawList* uploadedUi_ = nullptr;     // the list already in the UI buffers this frame

  uint64_t meshLibrarySerial_ = 0;             // the library the GPU meshes were made for
  std::vector<GpuMesh> gpuMeshes_;             // by Mesh::id
  std::unordered_map<uint32_t, GpuTexture> textures_;  // by UiTexture::id
  std::vector<MeshDraw> draws_;                // this frame's visible meshes, kept for capacity
  std::vector<StaticBatch> batches_;           // never shrinks while the library lives
  uint64_t batchGeneration_ = 0;               // names this set of batches in BatchNotes
  std::vector<MeshVertex> batchScratch_;       // vertices of the batch being built
  bool batchShadows_ = false;                  // whether the batches hold their shadows

  Handle<Camera> camera_;                      // the camera found last frame
  uint64_t cameraSceneGeneration_ = ~0ull;     // World::SceneGeneration() when it was found
  std::vector<Camera*> cameraScratch_;
  bool warnedNoCamera_ = false;

  World* lastWorld_ = nullptr;                 // what the last RenderFrame drew
  glm::ivec2 lastSize_{0};
  // The buffer a reduced resolution draws the 3D scene into (made when first needed).
  uint32_t scaledFramebuffer_ = 0;
  uint32_t scaledBuffers_[2] = {0, 0};  // colour, depth
  glm::ivec2 scaledSize_{0};
  bool warnedScaledBuffer_ = false;
  const UiDrawList* uiOverride_ = nullptr;
  uint64_t frame_ = 0;
  RenderStats stats_;
};

}  // namespace engine
