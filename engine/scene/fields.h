// fields.h - the authored fields of one component, as read from a scene or template file.
//
//   void Spinner::Load(engine::Fields& f) {
//     speed = f.Float("speed", 30.0f);
//     f.Ref("target", target);          // Handle<SceneObject> or Handle<SomeComponent>
//     for (engine::Fields& step : f.Records("steps")) steps.push_back({step.Int("cost")});
//   }
//
// An absent field gives the default and is not an error; a field authored as null counts as
// absent. A field of the wrong kind (text where a number belongs), a reference to an id that
// the file doesn't have, or a referenced object without the wanted component fails the load;
// the message names the file, the object and the field:
//   `scenes/demo.json: object "cube": field "speed": expected a number`
// Inside nested records the field reads as a path: `field "steps[2].cost"`.
//
// References are filled in after every object of the file exists; until then they read
// empty. A reference is the referenced object's "id" as a string; null means none. An object
// inside a template copy is reached as "<copy id>/<id inside the template>". The handle (or
// list) handed to Ref/RefList is written later, so it must be a member of the component, not
// a local of Load.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/handle.h"
#include "engine/object/scene_object.h"

namespace engine {

// Shared by every Fields of one file while it loads: collects errors and pending references.
// One context is one id space: a scene file, or one copy of a template.
class LoadContext {
 public:
  explicit LoadContext(std::string fileName) : fileName_(std::move(fileName)) {}

  const std::string& FileName() const { return fileName_; }
  void AddError(std::string message) { errors_.push_back(std::move(message)); }
  // Adds `<file>: object "<label>": field "<field>": <problem>`.
  void AddFieldError(std::string_view objectLabel, std::string_view field, std::string_view problem);
  const std::vector<std::string>& Errors() const { return errors_; }
  bool Failed() const { return !errors_.empty(); }

  // Objects of the file by id (filled by the loader while it builds them). An id that is
  // already taken keeps its first object.
  void AddObject(const std::string& id, SceneObject* object) { ids_.emplace(id, object); }
  SceneObject* FindId(std::string_view id) const;
  const std::unordered_map<std::string, SceneObject*>& Ids() const { return ids_; }

  // A reference to resolve once every object exists. The resolver gets the object for the id
  // and returns an error text, or empty when it succeeded.
  struct PendingRef {
    std::string objectLabel;
    std::string field;
    std::string id;
    std::function<std::string(SceneObject*)> resolve;
  };
  void AddPendingRef(PendingRef ref) { refs_.push_back(std::move(ref)); }
  size_t PendingRefCount() const { return refs_.size(); }
  // Resolves every pending reference; dangling ones become errors. True when all resolved.
  // The pending list is emptied either way.
  bool ResolveReferences();

 private:
  std::string fileName_;
  std::vector<std::string> errors_;
  std::unordered_map<std::string, SceneObject*> ids_;
  std::vector<PendingRef> refs_;
};

class Fields {
 public:
  // `objectLabel` names the object in messages (its id, or its name when it has no id).
  Fields(const nlohmann::json& data, LoadContext& context, std::string objectLabel);

  bool Has(std::string_view name) const;
  const nlohmann::json* Raw(std::string_view name) const;  // null when absent
  const nlohmann::json& Data() const { return data_; }

  bool Bool(std::string_view name, bool defaultValue = false);
  int Int(std::string_view name, int defaultValue = 0);
  float Float(std::string_view name, float defaultValue = 0.0f);
  double Double(std::string_view name, double defaultValue = 0.0);
  std::string String(std::string_view name, std::string_view defaultValue = {});
  glm::vec2 Vec2(std::string_view name, glm::vec2 defaultValue = glm::vec2(0.0f));
  glm::vec3 Vec3(std::string_view name, glm::vec3 defaultValue = glm::vec3(0.0f));
  // A colour: "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with channels in 0..1.
  glm::vec4 Color(std::string_view name, glm::vec4 defaultValue = glm::vec4(1.0f));
  std::vector<int> Ints(std::string_view name);
  std::vector<float> Floats(std::string_view name);
  std::vector<double> Doubles(std::string_view name);
  std::vector<std::string> Strings(std::string_view name);
  template <class E>
  E Enum(std::string_view name, E defaultValue) {
    return static_cast<E>(Int(name, static_cast<int>(defaultValue)));
  }

  // Nested records: an object field, or each element of an array of objects.
  Fields Record(std::string_view name);
  std::vector<Fields> Records(std::string_view name);
  // Each element of the array `name` read by T::Load(Fields&) into a default T. The list is
  // sized before any record loads, so the references they ask for land in place.
  template <class T>
  void LoadRecords(std::string_view name, std::vector<T>& out) {
    std::vector<Fields> records = Records(name);
    out.assign(records.size(), T{});
    for (size_t i = 0; i < records.size(); ++i) out[i].Load(records[i]);
  }

  void Ref(std::string_view name, Handle<SceneObject>& out);
  template <class T>
  void Ref(std::string_view name, Handle<T>& out) {
    RefWith(name, [&out](SceneObject* object) -> std::string {
      T* component = object->GetComponent<T>();
      if (!component) return "the referenced object has no such component";
      out = component->template HandleAs<T>();
      return {};
    });
  }
  void RefList(std::string_view name, std::vector<Handle<SceneObject>>& out);
  template <class T>
  void RefList(std::string_view name, std::vector<Handle<T>>& out) {
    RefListWith(
        name, [&out](size_t count) { out.assign(count, Handle<T>()); },
        [&out](size_t index, SceneObject* object) -> std::string {
          T* component = object->GetComponent<T>();
          if (!component) return "the referenced object has no such component";
          out[index] = component->template HandleAs<T>();
          return {};
        });
  }

  // Records an error about a field; the load fails with it.
  void Fail(std::string_view field, std::string_view message);
  LoadContext& Context() { return context_; }
  const std::string& ObjectLabel() const { return objectLabel_; }

 private:
  void RefWith(std::string_view name, std::function<std::string(SceneObject*)> resolve);
  // `resize` sets the list to the authored length (null entries stay empty); `resolve` fills
  // one entry once its object exists.
  void RefListWith(std::string_view name, std::function<void(size_t)> resize,
                   std::function<std::string(size_t, SceneObject*)> resolve);
  Fields(const nlohmann::json& data, LoadContext& context, std::string objectLabel,
         std::string fieldPrefix);
  // The value of a field, or null when it is absent or authored as null.
  const nlohmann::json* Value(std::string_view name) const;
  std::string FieldName(std::string_view name) const;
  // Reads a list of numbers (any kind); false after reporting an error.
  bool NumberList(std::string_view name, std::vector<double>& out, bool wholeNumbers);
  bool Vector(std::string_view name, int size, float* out);

  const nlohmann::json& data_;
  LoadContext& context_;
  std::string objectLabel_;
  std::string fieldPrefix_;  // "settings." or "items[2]." inside nested records
};

}  // namespace engine
