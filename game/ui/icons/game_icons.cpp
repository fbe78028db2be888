/*
 * Turns icon names into pictures in the UI sprite atlas, rendering model icons on the CPU from
 * template meshes. Entries of icons.json land in models_ and their names in queue_; Step moves a
 * new scene's names to the front, then bakes from the queue within a time budget. A bake walks the
 * template's object records, nested templates included, gathers their meshes in the rasterizer and
 * puts the result over the clear picture added at queueing. Icons without meshes and names nothing
 * draws get the neutral picture. Content is read before the vector icons are baked, because it
 * sets the size they share.
 */
#include "game/ui/icons/game_icons.h"

#include <algorithm>
#include <chrono>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/log/log.h"
#include "engine/object/euler.h"
#include "engine/render/mesh_library.h"
#include "engine/render/render_settings.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/template_library.h"
#include "engine/ui/ui_system.h"
#include "game/core/group_controller.h"
#include "game/core/group_handler.h"
#include "game/core/group_settings.h"
#include "game/core/level_part_handler.h"
#include "game/ui/icons/vector_icons.h"

namespace game {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMaxTemplateDepth = 8;  // templates placing templates; deeper is a loop

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The product applies from right to left: a point is scaled, then turned, then moved, so neither
// scale nor rotation alters the position itself.
glm::mat4 Pose(const glm::vec3& position, const glm::vec3& rotationDegrees, const glm::vec3& scale) {
  glm::mat4 pose = glm::translate(glm::mat4(1.0f), position);
  pose *= glm::mat4_cast(engine::EulerDegreesToRotation(rotationDegrees));
  return glm::scale(pose, scale);
}

// A single number fills all three axes, so "scale": 1.4 reads as (1.4, 1.4, 1.4). On false, `out`
// may already hold the leading elements of a bad list; the caller drops the whole part then.
bool ReadVec3(const nlohmann::json& value, glm::vec3& out) {
  if (value.is_number()) {
    out = glm::vec3(value.get<float>());
    return true;
  }
  if (!value.is_array() || value.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!value[i].is_number()) return false;
    out[i] = value[i].get<float>();
  }
  return true;
}

}  // namespace

// The world owns the service, so the reference is good only as long as the world keeps it.
GameIcons& GameIcons::Of(engine::World& world) {
  if (GameIcons* icons = world.FindService<GameIcons>()) return *icons;
  return *world.SetService(std::make_unique<GameIcons>(world));
}

// ---- content ------------------------------------------------------------------------------

bool GameIcons::LoadContent(const std::filesystem::path& contentDir) {
  const std::filesystem::path file = contentDir / "icons.json";
  std::string text, error;
  nlohmann::json document;
  // Without a readable document no model icon is added and size_ keeps its value; the caller can
  // still bake the vector icons.
  if (!engine::ReadTextFile(file, "icons.json", text, error) ||
      !engine::ParseJsonText(text, "icons.json", document, error)) {
    engine::Log::Error(fmt::format("{}; rows show the neutral icon", error));
    return false;
  }
  if (!document.is_object() || !document.contains("models") || !document["models"].is_object()) {
    engine::Log::Error("icons.json: expected an object with \"models\"; rows show the neutral icon");
    return false;
  }
  bool good = true;
  if (const auto size = document.find("size"); size != document.end()) {
    if (size->is_number_integer() && size->get<int>() >= 16 && size->get<int>() <= 512) {
      size_ = size->get<int>();
    } else {
      engine::Log::Error("icons.json: field \"size\": expected a whole number 16..512; using 128");
      good = false;
    }
  }
  for (const auto& [name, description] : document["models"].items()) {
    if (!AddModelIcon(name, description, error)) {
      engine::Log::Error(fmt::format("icons.json: model \"{}\": {}", name, error));
      good = false;
    }
  }
  return good;
}

// The icon is built in a local and stored only once all of it has been read, so a bad description
// leaves an earlier icon of the same name untouched.
bool GameIcons::AddModelIcon(const std::string& name, const nlohmann::json& description, std::string& error) {
  if (!description.is_object()) {
    error = "expected an object";
    return false;
  }
  ModelIcon icon;
  auto readPart = [&](const nlohmann::json& part, Part& out) {
    const auto templateName = part.find("template");
    if (templateName == part.end() || !templateName->is_string() || templateName->get<std::string>().empty()) {
      error = "field \"template\": expected a template name";
      return false;
    }
    out.templateName = templateName->get<std::string>();
    // An absent field keeps its default: a part with only a template sits at the origin, unturned,
    // at scale 1. Only a field that is present but unreadable fails the part.
    glm::vec3 position(0.0f), rotation(0.0f), scale(1.0f);
    const struct {
      const char* key;
      glm::vec3* value;
    } fields[] = {{"position", &position}, {"rotation", &rotation}, {"scale", &scale}};
    for (const auto& field : fields)
      if (const auto value = part.find(field.key); value != part.end() && !ReadVec3(*value, *field.value)) {
        error = fmt::format("field \"{}\": expected [x, y, z]", field.key);
        return false;
      }
    out.pose = Pose(position, rotation, scale);
    return true;
  };
  // With "parts" present, a template or pose written beside it is not read; without it the
  // description itself is the single part.
  if (const auto parts = description.find("parts"); parts != description.end()) {
    if (!parts->is_array() || parts->empty()) {
      error = "field \"parts\": expected a list of parts";
      return false;
    }
    for (const nlohmann::json& part : *parts) {
      if (!part.is_object()) {
        error = "field \"parts\": each part is an object";
        return false;
      }
      if (!readPart(part, icon.parts.emplace_back())) return false;
    }
  } else if (!readPart(description, icon.parts.emplace_back())) {
    return false;
  }
  // The view belongs to the whole icon, not to a part. An absent angle keeps IconView's own
  // default.
  for (const auto& [key, target] : {std::pair{"yaw", &icon.view.yawDegrees}, std::pair{"pitch", &icon.view.pitchDegrees}})
    if (const auto value = description.find(key); value != description.end()) {
      if (!value->is_number()) {
        error = fmt::format("field \"{}\": expected degrees", key);
        return false;
      }
      *target = value->get<float>();
    }

  // The fresh icon starts with `queued` false. If the replaced one was still waiting, its name is
  // now in queue_ twice; BakeQueued bakes at the first entry, which clears the flag, and skips the
  // second.
  ModelIcon& stored = models_[name] = std::move(icon);
  Queue(name, stored, false);
  return true;
}

// ---- baking -------------------------------------------------------------------------------

void GameIcons::BakeVectorIcons() {
  engine::SpriteAtlas& atlas = engine::UiSystem::Get(world_).Sprites();
  for (const std::string_view name : VectorIconNames()) {
    DrawVectorIcon(name, size_, pixels_);
    atlas.Add(std::string(name), size_, size_, pixels_.data());
  }
  // Drawn again at the present size_; ShowUnknown and Bake draw it themselves only while it is
  // still empty.
  DrawVectorIcon(kUnknownIconName, size_, unknownPixels_);
}

bool GameIcons::IsBaked(std::string_view name) const {
  if (IsVectorIcon(name)) return engine::UiSystem::Get(world_).Sprites().Find(name) != nullptr;
  const auto model = models_.find(name);
  return model != models_.end() && model->second.baked;
}

std::vector<std::string> GameIcons::Names() const {
  std::vector<std::string> names(VectorIconNames().begin(), VectorIconNames().end());
  for (const auto& model : models_) names.push_back(model.first);
  return names;
}

// Bakes at once, outside any budget. Bake clears `queued`, so an entry left in queue_ is skipped
// later. False also covers an empty name, which is not logged, and a model icon whose meshes
// failed. A vector name returns true without a look at the atlas, relying on BakeVectorIcons
// having run.
bool GameIcons::Ensure(std::string_view name) {
  if (name.empty()) return false;
  if (IsVectorIcon(name)) return true;
  if (const auto model = models_.find(name); model != models_.end()) {
    if (!model->second.baked && !model->second.failed) Bake(model->first, model->second);
    return !model->second.failed;
  }
  ShowUnknown(name);
  return false;
}

// unknown_ remembers the name, so asking again neither logs nor touches the atlas.
void GameIcons::ShowUnknown(std::string_view name) {
  if (unknown_.find(name) != unknown_.end()) return;
  unknown_.emplace(name);
  engine::Log::Error(fmt::format("Icon \"{}\" is not drawn by anything (not in icons.json); it shows the neutral icon", name));
  if (unknownPixels_.empty()) DrawVectorIcon(kUnknownIconName, size_, unknownPixels_);
  engine::UiSystem::Get(world_).Sprites().Add(std::string(name), size_, size_, unknownPixels_.data());
}

// Clearing both flags makes a baked or failed icon eligible for baking again.
void GameIcons::Queue(const std::string& name, ModelIcon& icon, bool front) {
  icon.baked = false;
  icon.failed = false;
  // Already waiting: a request for the back keeps its place, while one for the front removes the
  // old entry first so the name is not listed twice. With [huts, fish], fish to the front gives
  // [fish, huts].
  if (icon.queued) {
    if (!front) return;
    const auto found = std::find(queue_.begin(), queue_.end(), name);
    if (found != queue_.end()) queue_.erase(found);
  }
  icon.queued = true;
  // Until it is baked the name shows a clear picture of its size, so an image that names it
  // early draws nothing (rather than a flat quad and an error line) and the atlas keeps its
  // layout when the real picture lands.
  engine::SpriteAtlas& atlas = engine::UiSystem::Get(world_).Sprites();
  if (!atlas.Find(name)) {
    // Four zero bytes a pixel, 65536 for size 128, made again only when size_ has changed.
    if (placeholder_.size() != static_cast<size_t>(size_) * size_ * 4) placeholder_.assign(static_cast<size_t>(size_) * size_ * 4, 0);
    atlas.Add(name, size_, size_, placeholder_.data());
  }
  if (front)
    queue_.push_front(name);
  else
    queue_.push_back(name);
}

// The first icon is baked whatever the budget, so the queue always moves on. The clock is read
// between icons, so the last may run over: with 3 ms and icons of 2 ms each, two are baked and it
// ends near 4 ms. Failed bakes count too.
int GameIcons::BakeQueued(double budgetMilliseconds) {
  const auto start = Clock::now();
  int baked = 0;
  while (!queue_.empty() && (baked == 0 || MillisecondsSince(start) < budgetMilliseconds)) {
    const std::string name = std::move(queue_.front());
    queue_.pop_front();
    const auto model = models_.find(name);
    // A stale entry: the icon was baked through Ensure or an earlier duplicate after this name was
    // queued.
    if (model == models_.end() || !model->second.queued) continue;
    model->second.queued = false;
    if (model->second.baked) continue;
    Bake(model->first, model->second);
    ++baked;
  }
  return baked;
}

// A failure sets `baked` as well as `failed`: the first stops scene changes from queueing it
// again, the second keeps Ensure returning false. Only Queue clears them.
bool GameIcons::Bake(const std::string& name, ModelIcon& icon) {
  icon.queued = false;
  if (!RenderModelIcon(name, size_, pixels_)) {
    icon.failed = true;
    icon.baked = true;
    if (unknownPixels_.empty()) DrawVectorIcon(kUnknownIconName, size_, unknownPixels_);
    engine::UiSystem::Get(world_).Sprites().Add(name, size_, size_, unknownPixels_.data());
    return false;
  }
  icon.baked = true;
  return engine::UiSystem::Get(world_).Sprites().Add(name, size_, size_, pixels_.data());
}

// An error in one part does not end the icon; it is drawn from whatever meshes were found and
// fails only when there are none. The rasterizer is cleared before, so no earlier mesh gets in,
// and after drawing, so no mesh pointer is kept.
bool GameIcons::RenderModelIcon(std::string_view name, int size, std::vector<uint8_t>& rgba) {
  const auto model = models_.find(name);
  if (model == models_.end()) return false;
  rasterizer_.Clear();
  std::vector<std::string> errors;
  for (const Part& part : model->second.parts) AddMeshesOf(part.templateName, part.pose, 0, errors);
  for (const std::string& error : errors) engine::Log::Error(fmt::format("Icon \"{}\": {}", name, error));
  if (rasterizer_.Empty()) {
    engine::Log::Error(fmt::format("Icon \"{}\": its templates have no meshes; it shows the neutral icon", name));
    return false;
  }
  const engine::RenderSettings defaults;  // the island's noon light, whatever the hour now
  IconLight light;
  // Only the sun's colour is taken from the render settings; direction and ambient light stay
  // IconLight's defaults.
  light.sunColor = defaults.sunColor * defaults.sunIntensity;
  rasterizer_.Render(size, model->second.view, light, rgba);
  rasterizer_.Clear();
  return true;
}

// Works in turn with AddRecord, which calls back here for a template placed inside another. Only
// the file's first object is taken as the root. `depth` counts nested templates, not child
// objects.
void GameIcons::AddMeshesOf(const std::string& templateName, const glm::mat4& pose, int depth,
                            std::vector<std::string>& errors) {
  engine::TemplateLibrary* templates = world_.FindService<engine::TemplateLibrary>();
  if (!templates) {
    errors.push_back(fmt::format("no template library for \"{}\"", templateName));
    return;
  }
  const engine::SceneFile* file = templates->Find(templateName, errors);
  if (!file || file->objects.empty()) return;
  AddRecord(file->objects.front(), pose, true, depth, errors);
}

void GameIcons::AddRecord(const engine::ObjectRecord& record, const glm::mat4& parentPose, bool isTemplateRoot,
                          int depth, std::vector<std::string>& errors) {
  // Returning here also leaves out everything below the record: its template, components and
  // children.
  if (!record.active) return;
  // The template root's own place is where the island puts it; the icon frames itself, so
  // only its turn and size matter.
  const glm::mat4 pose = parentPose * Pose(isTemplateRoot ? glm::vec3(0.0f) : record.position, record.rotation, record.scale);
  if (!record.templateName.empty()) {
    // An icon's own part is at depth 0 and each template placed within adds one, so a template
    // that places itself is cut off at depth 8. The record's own components and children are left
    // out then too.
    if (depth >= kMaxTemplateDepth) {
      errors.push_back(fmt::format("templates nest deeper than {} at \"{}\"", kMaxTemplateDepth, record.templateName));
      return;
    }
    // The placed template's root loses its own position, so it sits exactly where this record puts
    // it, with this record's turn and scale.
    AddMeshesOf(record.templateName, pose, depth + 1, errors);
  }
  engine::MeshLibrary& library = engine::MeshLibrary::Of(world_);
  for (const engine::ComponentRecord& component : record.components) {
    if (component.type != "MeshRenderer" || !component.enabled || !component.fields.is_object()) continue;
    // A copy, since the record belongs to the template library's file. Keys that are not part of
    // the mesh recipe are taken out; the tint goes to the rasterizer instead.
    nlohmann::json description = component.fields;
    description.erase("type");
    description.erase("enabled");
    glm::vec4 tint(1.0f);
    if (const auto field = description.find("tint"); field != description.end()) {
      engine::ParseColorValue(*field, tint);
      description.erase(field);
    }
    engine::MeshRecipe recipe;
    std::string error;
    if (!library.MakeRecipe(description, recipe, error)) {
      // Only this component is lost; the record's other components and its children are still
      // added.
      errors.push_back(fmt::format("object \"{}\": {}", record.label, error));
      continue;
    }
    if (const engine::Mesh* mesh = library.Get(recipe)) rasterizer_.AddMesh(mesh->data, pose, tint);
  }
  for (const engine::ObjectRecord& child : record.children) AddRecord(child, pose, false, depth, errors);
}

// ---- scenes -------------------------------------------------------------------------------

void GameIcons::RequestSceneIcons() {
  std::vector<std::string> names;
  std::vector<GroupHandler*> groups;
  world_.FindAll(groups, true);
  for (const GroupHandler* group : groups)
    for (const GroupLevel& level : group->groupLevels) names.push_back(level.icon);
  std::vector<GroupController*> lines;
  world_.FindAll(lines, true);
  for (const GroupController* line : lines)
    if (line->groupSettings) names.push_back(line->groupSettings->_icon);
  std::vector<LevelPartHandler*> parts;
  world_.FindAll(parts, true);
  for (const LevelPartHandler* part : parts)
    if (part->groupSettings) names.push_back(part->groupSettings->_icon);

  for (const std::string& name : names) {
    // Each name goes to the very front, so the last one gathered is baked first: a, b ends as b,
    // a. A name used twice is simply moved again. Failed icons count as baked and are passed over.
    if (name.empty() || IsVectorIcon(name)) continue;
    const auto model = models_.find(name);
    if (model == models_.end()) {
      ShowUnknown(name);
      continue;
    }
    if (model->second.baked) continue;
    Queue(model->first, model->second, true);  // seen this frame: drawn first
  }
}

void GameIcons::Step() {
  // seenGeneration_ starts at 0, which could equal the world's first generation; seenAnyScene_
  // makes the first call look up names regardless. The lookup precedes baking, so a new scene's
  // icons get this frame's budget.
  if (world_.SceneGeneration() != seenGeneration_ || !seenAnyScene_) {
    seenGeneration_ = world_.SceneGeneration();
    seenAnyScene_ = true;
    RequestSceneIcons();
  }
  if (!queue_.empty()) BakeQueued(kFrameBudgetMilliseconds);
}

void InstallGameIcons(engine::World& world, const std::filesystem::path& contentDir) {
  GameIcons& icons = GameIcons::Of(world);
  // The result is not needed: problems are logged there, and the vector icons are baked either
  // way.
  icons.LoadContent(contentDir);
  const auto start = Clock::now();
  icons.BakeVectorIcons();
  engine::Log::Info(fmt::format("Vector icons baked in {:.1f} ms", MillisecondsSince(start)));
  // The hook holds a reference to the service, so the world must keep this instance for as long as
  // the hook runs.
  world.AddFrameHook(engine::FrameStage::EarlyFrame, [&icons] { icons.Step(); });
}

}  // namespace game
