/*
 * Turns parsed object records into live scene objects in passes: objects first, then components,
 * then references. The object pass recurses through children and template copies and only queues
 * the components, as pointers into the parsed records, so those records must stay alive until the
 * component pass is over. RunBatch drives the passes inside one creation batch of the World.
 * Problems are collected in the load contexts while the build carries on, and a single one at the
 * end discards everything the build made.
 */
#include "engine/scene/scene_loader.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace engine {
namespace {

// Counts templates being expanded at the same time, not copies in total: with 16 names on the
// stack the next nested copy is refused, while siblings can be as many as the file lists.
constexpr size_t kMaxTemplateNesting = 16;

// One build: the objects made so far, the components still to make, one LoadContext per id
// space (the file itself, then one per template copy).
class Builder {
 public:
  Builder(World& world, const ComponentRegistry& registry, TemplateLibrary* templates)
      : world_(world), registry_(registry), templates_(templates) {}

  // ---- step 1: objects ----

  SceneObject* BuildObject(const ObjectRecord& record, SceneObject* parent, LoadContext& context) {
    // BuildCopy calls back into BuildObject with the template's root, so a template whose root is
    // itself a copy of another template also works.
    if (!record.templateName.empty()) return BuildCopy(record, parent, context);
    SceneObject* object = world_.CreateObject(record.name, parent);
    object->SetFileId(record.id);
    object->SetTag(record.tag);
    object->SetLayer(record.layer);
    object->SetLocalPosition(record.position);
    object->SetLocalEulerAngles(record.rotation);
    object->SetLocalScale(record.scale);
    if (!record.active) object->SetActive(false);
    if (!record.id.empty()) context.AddObject(record.id, object);
    // Only noted here; the move to the persistent scene waits until the whole build has succeeded.
    if (record.persistent) persistent_.push_back(object);
    // Queued before the children, so a parent's components are made and loaded before those of its
    // children.
    if (!record.components.empty()) work_.push_back({&record.components, object, &context, record.label});
    // A null result from a child is ignored on purpose: the failed copy has already recorded its
    // error, and going on lets later problems be reported too.
    for (const ObjectRecord& child : record.children) BuildObject(child, object, context);
    return object;
  }

  // A copy of `record.templateName`, with the values `record` gives laid over the template root.
  SceneObject* BuildCopy(const ObjectRecord& record, SceneObject* parent, LoadContext& outer) {
    if (!templates_) {
      outer.AddFieldError(record.label, "template", "templates can't be used here (no template library)");
      return nullptr;
    }
    // The stack holds just the chain of open expansions. If A places B and B places A, the stack
    // is [A, B] when A comes up again, and the copy is refused; two sibling copies of A pass,
    // because the first was popped.
    if (std::find(stack_.begin(), stack_.end(), record.templateName) != stack_.end()) {
      outer.AddFieldError(record.label, "template",
                          fmt::format("template \"{}\" contains a copy of itself", record.templateName));
      return nullptr;
    }
    if (stack_.size() >= kMaxTemplateNesting) {
      outer.AddFieldError(record.label, "template",
                          fmt::format("templates nest deeper than {} levels", kMaxTemplateNesting));
      return nullptr;
    }
    std::vector<std::string> reasons;
    const SceneFile* file = templates_->Find(record.templateName, reasons);
    if (!file) {
      outer.AddFieldError(record.label, "template",
                          fmt::format("cannot use template \"{}\"", record.templateName));
      for (std::string& reason : reasons) outer.AddError(std::move(reason));
      return nullptr;
    }

    // Each copy gets its own id space, so two copies of one template don't clash. The context is
    // held by pointer because nested copies grow the vector, and both `inner` and the queued work
    // keep its address.
    contexts_.push_back(std::make_unique<LoadContext>(file->fileName));
    LoadContext& inner = *contexts_.back();
    stack_.push_back(record.templateName);
    const ObjectRecord& root = file->objects.front();
    SceneObject* object = BuildObject(root, parent, inner);
    // Popped before the null check, so a failed expansion doesn't leave its name behind and make a
    // later sibling look recursive.
    stack_.pop_back();
    if (!object) return nullptr;

    // The has-flags matter because an omitted value still holds its default. If the template root
    // is at [0, 1, 0] and the record gives no position, applying record.position would move the
    // copy to [0, 0, 0].
    if (!record.id.empty()) object->SetFileId(record.id);
    if (record.hasName) object->SetName(record.name);
    if (record.hasPosition) object->SetLocalPosition(record.position);
    if (record.hasRotation) object->SetLocalEulerAngles(record.rotation);
    if (record.hasScale) object->SetLocalScale(record.scale);
    if (record.hasActive) object->SetActive(record.active);
    // When the root is itself a copy, the nested BuildCopy call has already handled its persistent
    // flag, so it isn't counted again here.
    const bool rootPersistent = root.persistent && root.templateName.empty();
    if (record.persistent && !rootPersistent) persistent_.push_back(object);
    if ((record.persistent || rootPersistent) && parent) {
      outer.AddFieldError(record.label, "template",
                          fmt::format("template \"{}\" is persistent, so its copy must be a root object",
                                      record.templateName));
    }
    // Queued after the template's own components, which keeps these behind them, and with the
    // outer context, so their references use the ids of the placing file.
    if (!record.components.empty()) work_.push_back({&record.components, object, &outer, record.label});

    // The file that places the copy sees it by its own id, and its insides as "copy/inner".
    if (!record.id.empty()) {
      outer.AddObject(record.id, object);
      // Nested copies chain through this: if the template holds a copy "fruit" with "seed" inside,
      // its context already has "fruit/seed", and a copy named "palm1" adds "palm1/fruit/seed". A
      // copy without an id exposes none of its insides.
      for (const auto& [id, target] : inner.Ids()) outer.AddObject(record.id + "/" + id, target);
    }
    return object;
  }

  // ---- step 2: components ----

  void MakeComponents() {
    for (const Work& work : work_) {
      for (const ComponentRecord& record : *work.components) MakeComponent(record, work);
    }
  }

  // ---- step 3: references ----

  void ResolveReferences() {
    for (const auto& context : contexts_) context->ResolveReferences();
  }

  // Called only for a build without errors. Entries with a parent are skipped, as only a root can
  // change scene.
  void MarkPersistent() {
    for (SceneObject* object : persistent_)
      if (!object->Parent()) world_.MarkPersistent(object);
  }

  LoadContext& AddContext(std::string fileName) {
    contexts_.push_back(std::make_unique<LoadContext>(std::move(fileName)));
    return *contexts_.back();
  }

  // Every message of every context, each once, in the order found.
  std::vector<std::string> Errors() const {
    // Compared by text, because two copies of a template with one bad field produce the same
    // message twice.
    std::vector<std::string> errors;
    for (const auto& context : contexts_)
      for (const std::string& error : context->Errors())
        if (std::find(errors.begin(), errors.end(), error) == errors.end()) errors.push_back(error);
    return errors;
  }

 private:
  // One object's pending component list. `components` isn't owned: it points into the scene file,
  // a template's file or the record made for a single copy.
  struct Work {
    const std::vector<ComponentRecord>* components;
    SceneObject* object;
    LoadContext* context;
    std::string label;
  };

  void MakeComponent(const ComponentRecord& record, const Work& work) {
    std::unique_ptr<Component> component = registry_.Create(record.type);
    if (!component) {
      work.context->AddFieldError(work.label, record.path + ".type",
                                  fmt::format("unknown component type \"{}\"", record.type));
      return;
    }
    component->SetEnabled(record.enabled);
    // The object takes ownership and the raw pointer is kept for Load, which therefore runs on a
    // component already attached to its object.
    Component* added = work.object->AddComponent(std::move(component));
    Fields fields(record.fields, *work.context, work.label);
    // Caught per component, so one that throws becomes an ordinary error and the remaining
    // components are still loaded and checked.
    try {
      added->Load(fields);
    } catch (const std::exception& e) {
      work.context->AddFieldError(work.label, record.path,
                                  fmt::format("{} failed to load: {}", record.type, e.what()));
    } catch (...) {
      work.context->AddFieldError(work.label, record.path, fmt::format("{} failed to load", record.type));
    }
  }

  World& world_;
  const ComponentRegistry& registry_;
  TemplateLibrary* templates_;
  std::vector<std::unique_ptr<LoadContext>> contexts_;
  std::vector<Work> work_;
  std::vector<SceneObject*> persistent_;
  std::vector<std::string> stack_;  // the templates being expanded, outermost first
};

// Runs `build` inside a creation batch and ends or abandons it. Inside a batch that was
// already open (a copy made while a scene is being built) only this build's objects go.
LoadResult RunBatch(World& world, Builder& builder,
                    const std::function<void(std::vector<SceneObject*>&)>& build) {
  LoadResult result;
  // Must be read before BeginCreationBatch, after which a batch is open in either case.
  const bool nested = world.InCreationBatch();
  const size_t firstObject = world.ObjectCount();  // objects are kept in creation order
  world.BeginCreationBatch();
  std::vector<SceneObject*> roots;
  try {
    build(roots);
    builder.MakeComponents();
    builder.ResolveReferences();
  } catch (const std::exception& e) {
    // Recorded as an error in a context of its own, so an exception takes the same discard path as
    // a bad file.
    builder.AddContext("scene loader").AddError(fmt::format("scene loader: {}", e.what()));
  }
  result.errors = builder.Errors();
  if (!result.errors.empty()) {
    if (nested) {
      // Everything made since the build began, by handle: a teardown frees children too.
      std::vector<Handle<SceneObject>> made;
      // If the count was 40 at the start and is 43 now, objects 40 to 42 are this build's.
      // Destroying 40 may free its child 41, whose handle then gives null and is skipped.
      for (size_t i = firstObject; i < world.ObjectCount(); ++i)
        made.push_back(world.Objects()[i]->GetHandle());
      for (const Handle<SceneObject>& object : made)
        if (SceneObject* alive = object.Get()) world.DestroyImmediate(alive);
      world.EndCreationBatch();
    } else {
      world.AbandonCreationBatch();
    }
    for (const std::string& error : result.errors) Log::Error(error);
    return result;
  }
  // Done while the batch is still open, so the objects have changed scene before it closes.
  builder.MarkPersistent();
  world.EndCreationBatch();
  result.ok = true;
  result.roots = std::move(roots);
  return result;
}

}  // namespace

SceneLoader::SceneLoader(World& world, const ComponentRegistry& registry, TemplateLibrary* templates)
    : world_(world), registry_(registry), templates_(templates) {}

LoadResult SceneLoader::Build(const SceneFile& file) {
  Builder builder(world_, registry_, templates_);
  LoadContext& context = builder.AddContext(file.fileName);
  return RunBatch(world_, builder, [&](std::vector<SceneObject*>& roots) {
    // A failed copy puts a null in the list, but its error fails the build and the list is then
    // dropped.
    for (const ObjectRecord& record : file.objects) roots.push_back(builder.BuildObject(record, nullptr, context));
  });
}

LoadResult SceneLoader::Load(const std::filesystem::path& path) {
  SceneFile file;
  LoadResult result;
  // A file that can't be read or parsed returns here, before the world is touched.
  if (!ReadSceneFile(path, ShortFileName(path), file, result.errors)) {
    for (const std::string& error : result.errors) Log::Error(error);
    return result;
  }
  return Build(file);
}

LoadResult SceneLoader::LoadText(std::string_view text, std::string fileName) {
  SceneFile file;
  LoadResult result;
  if (!ParseSceneText(text, std::move(fileName), file, result.errors)) {
    for (const std::string& error : result.errors) Log::Error(error);
    return result;
  }
  return Build(file);
}

LoadResult SceneLoader::BuildCopy(std::string_view templateName, SceneObject* parent,
                                  const glm::vec3* position, const glm::quat* rotation) {
  // The copy is described as a scene file would place it: an object saying "template".
  ObjectRecord record;
  record.templateName = std::string(templateName);
  record.label = record.templateName;
  Builder builder(world_, registry_, templates_);
  LoadContext& context = builder.AddContext(fmt::format("Instantiate(\"{}\")", templateName));
  return RunBatch(world_, builder, [&](std::vector<SceneObject*>& roots) {
    SceneObject* object = builder.BuildObject(record, parent, context);
    if (!object) return;
    roots.push_back(object);
    // Applied before RunBatch makes the components, so their Load already sees the object at its
    // final place.
    if (position) object->SetPosition(*position);
    if (rotation) object->SetRotation(*rotation);
  });
}

}  // namespace engine
