// game_icons.h - every icon of the interface, baked into the UI sprite atlas (a world service).
//
//   game::InstallGameIcons(world, contentDir);   // at start: vector icons now, model icons soon
//   image->SetSprite("coin");                     // any control then names them
//   game::GameIcons::Of(world).Ensure(info.icon); // a name that must be there this frame
//
// Two kinds of icon share one atlas:
// - vector icons (vector_icons.h): coins, diamonds, tickets ... drawn at start, a few ms;
// - model icons: a row's icon is the thing it buys, rendered on the CPU from a template's
//   meshes (model_icon_rasterizer.h). Which template shows which icon name is content,
//   content/icons.json, so a new location only adds data:
//     { "size": 128,
//       "models": {
//         "huts":  { "template": "stone/Hut" },
//         "fish":  { "parts": [ { "template": "stone/Pond" },
//                               { "template": "stone/Fish", "position": [0, 0.3, 0],
//                                 "rotation": [0, 30, 0], "scale": 1.4 } ],
//                    "yaw": 20, "pitch": 35 } } }
//
// When: model icons never hold up the first frame. Every model icon of the file is queued at
// start, with a transparent stand-in of its size in the atlas, and baked a few milliseconds'
// worth a frame (the start-up scene's loading time covers them all). When a scene becomes
// active its icon names (group stages, group lines' and level parts' settings) are looked up:
// one still queued moves to the front; a name that nothing draws logs one line and shows the
// neutral icon (kUnknownIconName). Nothing is cached on disk: the whole set bakes in well
// under the start-up's loading time.
//
// A frame in which nothing is baked and no scene changed allocates nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/object/world.h"
#include "game/ui/icons/model_icon_rasterizer.h"

namespace engine {
struct ObjectRecord;
}

namespace game {

class GameIcons {
 public:
  static constexpr int kDefaultSize = 128;
  static constexpr double kFrameBudgetMilliseconds = 3.0;

  explicit GameIcons(engine::World& world) : world_(world) {}
  // The world's icons, made (with no model icons) when missing.
  static GameIcons& Of(engine::World& world);

  // ---- content ----
  // Reads contentDir/icons.json. A missing file, bad JSON or a bad entry logs a line naming
  // the file and the entry; good entries are kept. False when anything was bad.
  bool LoadContent(const std::filesystem::path& contentDir);
  // Adds or replaces one model icon from its description (see above) and queues it. False,
  // with the reason, when the description is not an object with a template or parts.
  bool AddModelIcon(const std::string& name, const nlohmann::json& description, std::string& error);
  bool IsModelIcon(std::string_view name) const { return models_.find(name) != models_.end(); }
  int IconSize() const { return size_; }

  // ---- baking ----
  // Draws every vector icon into the atlas (again, if they were there).
  void BakeVectorIcons();
  // Makes the sprite `name` real now: a model icon not yet baked is baked; a name that is
  // neither a vector nor a model icon logs once and gets the neutral icon. False for that.
  bool Ensure(std::string_view name);
  // Looks up every icon name the active scene uses (see above), without baking yet.
  void RequestSceneIcons();
  // Bakes queued model icons until `budgetMilliseconds` is spent (at least one). The count.
  int BakeQueued(double budgetMilliseconds);
  void BakeAll() { BakeQueued(1e12); }
  // The frame hook: a new scene's names, then a few queued icons.
  void Step();

  size_t QueuedCount() const { return queue_.size(); }
  bool IsBaked(std::string_view name) const;
  // Every name the atlas has from us, vector icons first, then model icons in name order.
  std::vector<std::string> Names() const;

  // A model icon drawn into `rgba` (size x size) without touching the atlas. False (logged)
  // when the name is no model icon or none of its parts could be read.
  bool RenderModelIcon(std::string_view name, int size, std::vector<uint8_t>& rgba);

 private:
  struct Part {
    std::string templateName;
    glm::mat4 pose{1.0f};
  };
  struct ModelIcon {
    std::vector<Part> parts;
    IconView view;
    bool baked = false;
    bool queued = false;
    bool failed = false;    // its meshes could not be read: it shows the neutral icon
  };
  void AddMeshesOf(const std::string& templateName, const glm::mat4& pose, int depth, std::vector<std::string>& errors);
  void AddRecord(const engine::ObjectRecord& record, const glm::mat4& parentPose, bool isTemplateRoot,
                 int depth, std::vector<std::string>& errors);
  bool Bake(const std::string& name, ModelIcon& icon);
  void ShowUnknown(std::string_view name);
  void Queue(const std::string& name, ModelIcon& icon, bool front);

  engine::World& world_;
  int size_ = kDefaultSize;
  std::map<std::string, ModelIcon, std::less<>> models_;
  std::deque<std::string> queue_;                          // model icons waiting to be baked
  std::set<std::string, std::less<>> unknown_;             // names shown as the neutral icon
  std::vector<uint8_t> unknownPixels_;                     // the neutral icon, drawn once
  std::vector<uint8_t> pixels_;                            // scratch picture, kept for reuse
  std::vector<uint8_t> placeholder_;                       // transparent stand-in
  ModelIconRasterizer rasterizer_;
  uint64_t seenGeneration_ = 0;
  bool seenAnyScene_ = false;
};

// Makes the service, reads content/icons.json, bakes the vector icons (logging how long it
// took) and adds the frame hook. Call after the mesh library's content is loaded and after
// the scene manager exists, so the hook sees a freshly activated scene in the same frame.
void InstallGameIcons(engine::World& world, const std::filesystem::path& contentDir);

}  // namespace game
