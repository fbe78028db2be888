// scene_test_support.h - test-only component types and a world set up for loading fixtures.
// Shared by the scene and pool tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/world.h"
#include "engine/scene/component_registry.h"
#include "engine/scene/fields.h"
#include "engine/scene/template_library.h"

namespace engine::testing {

inline std::filesystem::path FixturesDir() { return ISLAND_FIXTURES_DIR; }
inline std::filesystem::path ScenesDir() { return FixturesDir() / "scenes"; }
inline std::filesystem::path TemplatesDir() { return FixturesDir() / "templates"; }

// Every hook of every Recorder, as "<hook>:<object name>", in call order.
inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

inline size_t CountOf(const std::vector<std::string>& log, const std::string& line) {
  return static_cast<size_t>(std::count(log.begin(), log.end(), line));
}

// Index of the first line starting with `prefix`, or the log's size.
inline size_t FirstIndex(const std::vector<std::string>& log, const std::string& prefix) {
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].rfind(prefix, 0) == 0) return i;
  return log.size();
}
inline size_t LastIndex(const std::vector<std::string>& log, const std::string& prefix) {
  for (size_t i = log.size(); i-- > 0;)
    if (log[i].rfind(prefix, 0) == 0) return i;
  return log.size();
}

class Recorder : public Component {
 protected:
  void Note(const char* hook) { HookLog().push_back(std::string(hook) + ":" + Object().Name()); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnFrame() override {
    if (!framed_) Note("frame");
    framed_ = true;
  }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  bool framed_ = false;
};

struct Step {
  int cost = 0;
  std::string name;
};

// Reads one field of every kind the scene files use.
class Spinner : public Component {
 public:
  float speed = 30.0f;
  std::string label = "none";
  int count = -1;
  bool flag = false;
  glm::vec3 offset{9.0f};
  glm::vec4 tint{1.0f};
  std::vector<Step> steps;
  Handle<SceneObject> target;
  Handle<Spinner> partner;
  std::vector<Handle<SceneObject>> others;
  std::vector<Handle<Recorder>> mates;
  // What the references read inside Load (they must still be empty then).
  bool targetSetDuringLoad = false;

  void Load(Fields& f) override {
    speed = f.Float("speed", speed);
    label = f.String("label", label);
    count = f.Int("count", count);
    flag = f.Bool("flag", flag);
    offset = f.Vec3("offset", offset);
    tint = f.Color("tint", tint);
    for (Fields& step : f.Records("steps")) steps.push_back({step.Int("cost"), step.String("name", "?")});
    f.Ref("target", target);
    f.Ref("partner", partner);
    f.RefList("others", others);
    f.RefList("mates", mates);
    targetSetDuringLoad = bool(target);
  }
};

// A component whose Load throws: the loader must turn that into a failed load.
class Thrower : public Component {
 public:
  void Load(Fields&) override { throw std::runtime_error("boom"); }
};

inline void RegisterTestComponents(ComponentRegistry& registry) {
  registry.Register<Recorder>("Recorder");
  registry.Register<Spinner>("Spinner");
  registry.Register<Thrower>("Thrower");
}

// A world with the registry and template library services, and a clean hook log.
class SceneTest : public ::testing::Test {
 protected:
  SceneTest() {
    HookLog().clear();
    registry_ = world_.SetService(std::make_unique<ComponentRegistry>());
    RegisterEngineComponents(*registry_);
    RegisterTestComponents(*registry_);
    templates_ = world_.SetService(std::make_unique<TemplateLibrary>(TemplatesDir()));
  }

  // The first object of that name, active or not.
  SceneObject* Named(std::string_view name) const { return world_.FindObject(name, true); }

  World world_;
  ComponentRegistry* registry_ = nullptr;
  TemplateLibrary* templates_ = nullptr;
};

}  // namespace engine::testing
