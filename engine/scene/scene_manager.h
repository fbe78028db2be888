// scene_manager.h - the build list of scenes, and loading one scene in place of another.
//
//   auto* scenes = world.SetService(std::make_unique<engine::SceneManager>(world));
//   scenes->ReadBuildList(contentDir / "scenes" / "build.json");  // {"scenes": ["startup", ...]}
//   scenes->LoadScene("startup");                                 // now
//   auto op = scenes->LoadSceneAsync(2);                          // over the next frames
//   op->allowSceneActivation = false;   // hold at 0.9 (e.g. behind a loading screen)
//   ... op->Progress() ...              // 0 .. 0.9 while reading and parsing
//   op->allowSceneActivation = true;    // activates on the next frame; then IsDone()
//
// The scene files are <build list directory>/<name>.json; index i of the build list is scene
// index i. Loading needs the World's services ComponentRegistry and (for template copies)
// TemplateLibrary.
//
// Activation: the new scene is built in a scene id of its own (engine/scene/scene_loader.h);
// when that worked, the previous scene's objects are destroyed (OnDisable, OnDestroy; the
// persistent scene 0 stays), the scene generation is bumped, and then the new scene's
// components get OnCreate and OnEnable; OnStart follows before the next frame. New objects
// made in code from then on belong to the new scene. When the build fails, nothing of it is
// left, the previous scene stays as it was, and the error is reported (operation, LastError,
// log). Objects made in code before the first load belong to no loaded scene and stay.
//
// Asynchronous loads advance in the World's EarlyFrame stage, one step a frame: read the file
// (progress 0.3), parse it (0.6), read the templates it uses (0.9), then activate as soon as
// allowSceneActivation is true (progress 1, done). One load at a time: a load asked for while
// another is under way fails at once with a message.
//
// LoadScene activates at once, so it must not be called from a hook of an object of the scene
// it replaces (that object would be freed under its own feet): use LoadSceneAsync there.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/object/world.h"
#include "engine/scene/scene_file.h"

namespace engine {

class SceneManager;

// A scene load under way (shared between the manager and whoever asked for it).
class SceneLoadOperation {
 public:
  // While false the load waits at progress 0.9 after parsing; set it back to true to finish.
  bool allowSceneActivation = true;
  // Runs once at activation, after the previous scene is gone and before the new scene's
  // OnCreate: the one moment no scene object can write the store (a save replaced by import
  // lands here, so the old scene's goodbyes can't write over it).
  std::function<void()> beforeCreate;

  // 0 .. 0.9 while reading and parsing, 1 once activated. A failed load keeps its last value.
  float Progress() const { return progress_; }
  // True once the scene is active or the load has failed.
  bool IsDone() const { return done_; }
  bool Failed() const { return done_ && !error_.empty(); }
  // Empty unless the load failed: every message, one per line.
  const std::string& Error() const { return error_; }
  int SceneIndex() const { return index_; }  // -1 when the name wasn't in the build list
  const std::string& SceneName() const { return name_; }

  // Called once when the load is done (at once if it already is). With an owner token the
  // call is skipped when the owner is gone by then (the owner may belong to the old scene).
  void OnCompleted(std::function<void(const SceneLoadOperation&)> callback, LifetimeToken owner = {});

 private:
  friend class SceneManager;
  enum class Stage { Read, Parse, Prepare, Activate };
  void Finish(std::string error);

  Stage stage_ = Stage::Read;
  float progress_ = 0.0f;
  bool done_ = false;
  std::string error_;
  int index_ = -1;
  std::string name_;
  std::filesystem::path path_;
  std::string text_;           // the file, between the Read and Parse steps
  nlohmann::json document_;    // between Parse and Prepare
  SceneFile file_;             // from Prepare on
  std::vector<std::pair<std::function<void(const SceneLoadOperation&)>, LifetimeToken>> callbacks_;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);
  ~SceneManager();
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  // Reads {"scenes": ["startup", "location1", ...]}; the scene files sit next to it. On a
  // missing or bad file the build list is left as it was, the problem logged, false returned.
  bool ReadBuildList(const std::filesystem::path& buildFile);
  void SetBuildList(std::filesystem::path directory, std::vector<std::string> names);
  const std::vector<std::string>& BuildList() const { return names_; }
  const std::filesystem::path& SceneDirectory() const { return directory_; }
  // The build index of a scene name, or -1.
  int IndexOf(std::string_view name) const;

  // Loads and activates now. False when the scene isn't in the build list, a load is already
  // under way, or the file doesn't build; the old scene then stays and LastError() says why.
  bool LoadScene(int index);
  bool LoadScene(std::string_view name);
  // Starts a load that runs over the next frames. Never null; a load that can't start comes
  // back already done and failed.
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(int index);
  std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string_view name);
  bool IsLoading() const { return pending_ != nullptr; }

  // The loaded scene: its build index and name (-1 and "" before the first load), and its
  // World scene id (0 before the first load).
  int ActiveSceneIndex() const { return activeIndex_; }
  const std::string& ActiveSceneName() const { return activeName_; }
  int ActiveSceneId() const { return activeSceneId_; }
  // The message of the last failed load (empty after a success).
  const std::string& LastError() const { return lastError_; }

 private:
  // A new operation for a build index; already failed when it can't start.
  std::shared_ptr<SceneLoadOperation> Begin(int index, std::string_view requestedName);
  bool Run(const std::shared_ptr<SceneLoadOperation>& operation);
  std::shared_ptr<SceneLoadOperation> Queue(std::shared_ptr<SceneLoadOperation> operation);
  // Ends the operation with an error; `logged`: its lines are in the log already.
  void Fail(SceneLoadOperation& operation, std::string error, bool logged = false);
  // One step of the operation (read, parse, prepare, activate).
  void Advance(SceneLoadOperation& operation);
  void Activate(SceneLoadOperation& operation);
  void StepPending();  // the EarlyFrame hook

  World& world_;
  FrameHookId hook_ = 0;
  std::filesystem::path directory_;
  std::vector<std::string> names_;
  std::shared_ptr<SceneLoadOperation> pending_;
  int activeIndex_ = -1;
  std::string activeName_;
  int activeSceneId_ = 0;  // 0: no scene loaded by us yet (scene 0 itself is never replaced)
  std::string lastError_;
};

}  // namespace engine
