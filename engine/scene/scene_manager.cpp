/*
 * Loads scenes from a build list by moving an operation through four stages: read, parse, prepare
 * and activate. A blocking load runs the stages in a loop, while an asynchronous one is parked in
 * pending_ and advanced one stage per frame by a frame hook. Activation builds the new scene
 * beside the old one and destroys the old one only once that build has succeeded, so a failed load
 * leaves the active scene in place. While an asynchronous load is pending, other load requests
 * fail at once.
 */
#include "engine/scene/scene_manager.h"

#include <utility>

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/log/log.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/template_library.h"

namespace engine {
namespace {

// Progress after each step of an asynchronous load; activation then jumps to 1.
constexpr float kReadProgress = 0.3f;
constexpr float kParseProgress = 0.6f;
// An operation held back by allowSceneActivation rests at this value, so a caller that waits for 1
// before allowing activation would wait forever.
constexpr float kReadyProgress = 0.9f;

// Puts newlines between the lines and none at the end: "a" and "b" give two lines, an empty list
// gives an empty string.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    if (!joined.empty()) joined += '\n';
    joined += line;
  }
  return joined;
}

}  // namespace

// ---- SceneLoadOperation ------------------------------------------------------------------

void SceneLoadOperation::OnCompleted(std::function<void(const SceneLoadOperation&)> callback,
                                     LifetimeToken owner) {
  // An empty function is dropped, since calling it later would throw.
  if (!callback) return;
  // On a finished operation the callback runs at once, inside this call. A null owner means there
  // is no lifetime to check.
  if (done_) {
    if (!owner || owner->alive) callback(*this);
    return;
  }
  callbacks_.emplace_back(std::move(callback), std::move(owner));
}

void SceneLoadOperation::Finish(std::string error) {
  // Set before the callbacks run, so one that registers another callback gets it called
  // immediately.
  done_ = true;
  error_ = std::move(error);
  // A failed load keeps the progress it had reached: one that fails to parse stays at 0.3.
  if (error_.empty()) progress_ = 1.0f;
  text_.clear();
  document_ = nullptr;
  file_ = SceneFile{};
  // Moved to a local so the loop doesn't walk the member list while callbacks run. Each owner is
  // tested right before its call, because an earlier callback may have ended its life.
  auto callbacks = std::move(callbacks_);
  callbacks_.clear();
  for (auto& [callback, owner] : callbacks)
    if (!owner || owner->alive) callback(*this);
}

// ---- SceneManager: build list ------------------------------------------------------------

SceneManager::SceneManager(World& world) : world_(world) {
  hook_ = world_.AddFrameHook(FrameStage::EarlyFrame, [this] { StepPending(); });
}

// The hook captures `this`, so it must go before the manager does, and the world must outlive the
// manager.
SceneManager::~SceneManager() { world_.RemoveFrameHook(hook_); }

// The new list is installed only after every entry has passed; a failure on the way leaves the
// previous list in use.
bool SceneManager::ReadBuildList(const std::filesystem::path& buildFile) {
  const std::string fileName = ShortFileName(buildFile);
  std::string text, error;
  nlohmann::json document;
  if (!ReadTextFile(buildFile, fileName, text, error) ||
      !ParseJsonText(text, fileName, document, error)) {
    Log::Error(error);
    return false;
  }
  const auto fail = [&](std::string message) {
    Log::Error(fmt::format("{}: {}", fileName, message));
    return false;
  };
  if (!document.is_object()) return fail("expected a record with \"scenes\"");
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "scenes") return fail(fmt::format("unknown key \"{}\" (known keys: scenes)", it.key()));
  const auto scenes = document.find("scenes");
  if (scenes == document.end() || !scenes->is_array())
    return fail("\"scenes\": expected a list of scene names");
  std::vector<std::string> names;
  for (size_t i = 0; i < scenes->size(); ++i) {
    const nlohmann::json& entry = (*scenes)[i];
    if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
      return fail(fmt::format("\"scenes[{}]\": expected a scene name", i));
    const std::string& name = entry.get_ref<const std::string&>();
    // IndexOf returns the first match, so a second entry of the same name could never be reached
    // by name.
    if (std::find(names.begin(), names.end(), name) != names.end())
      return fail(fmt::format("\"scenes[{}]\": \"{}\" is listed twice", i, name));
    names.push_back(name);
  }
  // Scene files are looked up in the directory of the build file.
  SetBuildList(buildFile.parent_path(), std::move(names));
  return true;
}

// A load already under way is not affected, as Begin has fixed its path and index.
void SceneManager::SetBuildList(std::filesystem::path directory, std::vector<std::string> names) {
  directory_ = std::move(directory);
  names_ = std::move(names);
}

// Gives -1 for an unknown name, which Begin turns into a "not in the build list" failure.
int SceneManager::IndexOf(std::string_view name) const {
  const auto it = std::find(names_.begin(), names_.end(), name);
  return it == names_.end() ? -1 : static_cast<int>(it - names_.begin());
}

// ---- SceneManager: loading ---------------------------------------------------------------

bool SceneManager::LoadScene(int index) { return Run(Begin(index, {})); }

bool SceneManager::LoadScene(std::string_view name) { return Run(Begin(IndexOf(name), name)); }

// Needs at most four steps, one per stage. An operation that Begin refused is already done, so the
// loop is skipped and the result is false.
bool SceneManager::Run(const std::shared_ptr<SceneLoadOperation>& operation) {
  // Not pending, so the steps don't wait for allowSceneActivation.
  while (!operation->IsDone()) Advance(*operation);
  return !operation->Failed();
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(int index) {
  return Queue(Begin(index, {}));
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  return Queue(Begin(IndexOf(name), name));
}

std::shared_ptr<SceneLoadOperation> SceneManager::Queue(std::shared_ptr<SceneLoadOperation> operation) {
  // A refused operation is returned without being queued, so it can't displace the load that is
  // pending.
  if (!operation->IsDone()) pending_ = operation;
  return operation;
}

std::shared_ptr<SceneLoadOperation> SceneManager::Begin(int index, std::string_view requestedName) {
  auto operation = std::make_shared<SceneLoadOperation>();
  // With three names the valid indices are 0 to 2; -1 and 3 both end here.
  if (index < 0 || index >= static_cast<int>(names_.size())) {
    operation->name_ = std::string(requestedName);
    const std::string list =
        names_.empty() ? std::string("it is empty") : fmt::format("{}", fmt::join(names_, ", "));
    Fail(*operation, !requestedName.empty()
                         ? fmt::format("Scene \"{}\" is not in the build list ({})", requestedName, list)
                         : fmt::format("Scene index {} is not in the build list ({})", index, list));
    return operation;
  }
  operation->index_ = index;
  operation->name_ = names_[static_cast<size_t>(index)];
  // Applies to blocking loads as well. Failing this operation leaves the pending one untouched,
  // because Fail clears pending_ only for the operation stored there.
  if (pending_) {
    Fail(*operation, fmt::format("Scene \"{}\" not loaded: the load of \"{}\" is still under way",
                                 operation->name_, pending_->name_));
    return operation;
  }
  operation->path_ = directory_ / (operation->name_ + ".json");
  return operation;
}

// `logged` is true when the caller has already logged the lines one by one. pending_ is cleared
// before Finish, so a completion callback can start the next load.
void SceneManager::Fail(SceneLoadOperation& operation, std::string error, bool logged) {
  if (!logged) Log::Error(error);
  if (pending_.get() == &operation) pending_.reset();
  lastError_ = error;
  operation.Finish(std::move(error));
}

void SceneManager::StepPending() {
  if (!pending_) return;
  const std::shared_ptr<SceneLoadOperation> operation = pending_;  // alive through its callbacks
  Advance(*operation);
}

void SceneManager::Advance(SceneLoadOperation& operation) {
  const std::string fileName = ShortFileName(operation.path_);
  std::string error;
  switch (operation.stage_) {
    case SceneLoadOperation::Stage::Read:
      if (!ReadTextFile(operation.path_, fileName, operation.text_, error)) return Fail(operation, error);
      operation.progress_ = kReadProgress;
      operation.stage_ = SceneLoadOperation::Stage::Parse;
      return;
    case SceneLoadOperation::Stage::Parse:
      if (!ParseJsonText(operation.text_, fileName, operation.document_, error)) return Fail(operation, error);
      // The text is no longer needed once parsed, so it isn't held while the load waits for
      // activation.
      operation.text_.clear();
      operation.progress_ = kParseProgress;
      operation.stage_ = SceneLoadOperation::Stage::Prepare;
      return;
    case SceneLoadOperation::Stage::Prepare: {
      std::vector<std::string> errors;
      // Includes are read only if the document itself parsed without errors.
      if (!ParseSceneDocument(std::move(operation.document_), fileName, operation.file_, errors) ||
          !AppendSceneIncludes(operation.path_, operation.file_, errors)) {
        for (const std::string& line : errors) Log::Error(line);
        return Fail(operation, JoinLines(errors), true);
      }
      // Runs after the includes were added, so their templates are covered too. A template that
      // can't be used fails the load later, when the loader tries to copy it.
      if (auto* templates = world_.FindService<TemplateLibrary>())
        templates->Preload(operation.file_.TemplateNames());
      operation.progress_ = kReadyProgress;
      operation.stage_ = SceneLoadOperation::Stage::Activate;
      return;
    }
    case SceneLoadOperation::Stage::Activate:
      // A blocking load is never in pending_, so the second test lets it through. A pending one
      // that isn't allowed yet stays in this stage and is asked again next frame.
      if (operation.allowSceneActivation || pending_.get() != &operation) Activate(operation);
      return;
  }
}

void SceneManager::Activate(SceneLoadOperation& operation) {
  const ComponentRegistry* registry = world_.FindService<ComponentRegistry>();
  if (!registry) return Fail(operation, fmt::format("Scene \"{}\" not loaded: the world has no ComponentRegistry", operation.name_));

  // The new scene is built (no hooks yet) before the old one goes, so a failed build leaves
  // the old scene untouched; the old one is gone before the new one's OnCreate runs, so a
  // single instance looked up there finds the new scene's object.
  const int previousBuilding = world_.BuildingScene();
  const int sceneId = world_.NewSceneId();
  world_.SetBuildingScene(sceneId);
  // This outer batch makes the loader's own batch a nested one: ending that runs no hooks yet, and
  // its failure removes only the objects it made.
  world_.BeginCreationBatch();
  SceneLoader loader(world_, *registry, world_.FindService<TemplateLibrary>());
  const LoadResult result = loader.Build(operation.file_);
  if (!result.ok) {
    world_.EndCreationBatch();  // nothing of the new scene is left in it
    // Restored so that objects created later go to the scene that stays. After a success the new
    // scene remains the building scene.
    world_.SetBuildingScene(previousBuilding);
    Log::Error(fmt::format("Scene \"{}\" not loaded; the previous scene stays", operation.name_));
    return Fail(operation, JoinLines(result.errors), true);
  }
  // The persistent id here means no scene is active yet; there is nothing to destroy, but the
  // generation must still move on.
  if (activeSceneId_ != World::kPersistentScene)
    world_.DestroyScene(activeSceneId_);  // bumps the scene generation
  else
    world_.BumpSceneGeneration();
  // Taken out of the operation before the call, so it runs at most once, with the old scene gone
  // and no new hook run yet.
  if (operation.beforeCreate) std::exchange(operation.beforeCreate, nullptr)();
  // The active scene, the error and pending_ are all updated before the batch ends, so an OnCreate
  // hook sees the new scene as active and may queue another load.
  activeSceneId_ = sceneId;
  activeIndex_ = operation.index_;
  activeName_ = operation.name_;
  lastError_.clear();
  if (pending_.get() == &operation) pending_.reset();
  world_.EndCreationBatch();
  Log::Info(fmt::format("Scene \"{}\" loaded", activeName_));
  // An empty error marks success and brings progress to 1.
  operation.Finish({});
}

}  // namespace engine
