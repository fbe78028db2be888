// animation_library.h - the authored clips and controllers, a world service.
//
//   engine::AnimationLibrary& library = engine::AnimationLibrary::Of(world);
//   auto controller = library.FindController("BuyButton");
//
// A file holds {"clips": [...], "controllers": [...]} (see animation_clip.h and
// animator_controller.h). Of() makes the service on first use and loads every *.json of the
// content folder's animations/ directory (name order). Loading a folder reads the clips of all
// its files before any controller, so a controller may use a clip of another file.
//
// A damaged file, a clip or controller with a problem, or a second one with a name already
// taken is logged as an error naming the file and the place ("animations/ui.json: clip "Pop":
// track 2: key 1: field "value": expected [x, y, z]") and left out; the rest still loads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"

namespace engine {

class World;

class AnimationLibrary {
 public:
  // The world's library; made (loading DefaultFolder()) when the world has none.
  static AnimationLibrary& Of(World& world);
  // The content folder's animations/ directory.
  static std::string DefaultFolder();

  // Each returns true when everything loaded without a problem.
  bool LoadFolder(const std::string& folder);  // a missing folder is not a problem
  bool LoadFile(const std::string& path);
  // `fileName` names the text in messages.
  bool LoadText(std::string_view text, const std::string& fileName);

  bool AddClip(std::shared_ptr<const AnimationClip> clip);  // false (logged) for a taken name
  bool AddController(std::shared_ptr<const AnimatorController> controller);

  // Null when absent.
  std::shared_ptr<const AnimationClip> FindClip(std::string_view name) const;
  std::shared_ptr<const AnimatorController> FindController(std::string_view name) const;
  size_t ClipCount() const { return clips_.size(); }
  size_t ControllerCount() const { return controllers_.size(); }

 private:
  struct Document {
    std::string fileName;
    std::shared_ptr<nlohmann::json> data;  // null: unreadable
  };
  bool LoadDocuments(const std::vector<Document>& documents);

  std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips_;
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
};

}  // namespace engine
