#include "apps/island-sim/ui_dump.h"

#include <algorithm>
#include <fstream>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/slider.h"
#include "engine/ui/input_field.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_interactive.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_transform.h"

namespace sim {
namespace {

// The kind of control on the object itself, or null when it is none of ours to list.
const char* ControlKind(const engine::SceneObject& object) {
  if (object.GetComponent<engine::Button>()) return "button";
  if (object.GetComponent<engine::Toggle>()) return "toggle";
  if (object.GetComponent<engine::Slider>()) return "slider";
  if (object.GetComponent<engine::ScrollView>()) return "scroll";
  if (object.GetComponent<engine::Dropdown>()) return "dropdown";
  if (object.GetComponent<engine::InputField>()) return "field";  // --script types into it
  if (object.GetComponent<engine::PointerEvents>()) return "touch";
  if (object.GetComponent<engine::Label>()) return "label";
  const engine::Image* image = object.GetComponent<engine::Image>();
  if (image && !image->SpriteName().empty()) return "image";
  return nullptr;
}

std::string VisibleText(engine::Label* label) {
  return label ? label->Parsed().PlainText() : std::string();
}

// Active objects by name: a path may only start with a name that no other object shares,
// so it keeps finding the same object when namesakes come and go.
using NameCounts = std::unordered_map<std::string_view, int>;

NameCounts CountActiveNames(const engine::World& world) {
  NameCounts counts;
  for (const auto& object : world.Objects())
    if (object->ActiveInHierarchy() && !object->IsDestroyed()) ++counts[object->Name()];
  return counts;
}

// Numbered objects ("_upgradesNavigationButtons/0", "stateButtons/1") read as their list's.
bool IsNumber(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The shortest tail of the object's path that starts at a name of its own and that the
// lookups resolve to the object; else the shortest that resolves at all; else the full path.
std::string LookupPath(const engine::UiSystem& ui, const NameCounts& names, engine::SceneObject& object) {
  std::string tail = object.Name();
  std::string resolving;  // the shortest tail that finds the object, head shared or not
  for (engine::SceneObject* head = &object;; head = head->Parent()) {
    if (ui.FindUiObject(tail) == &object) {
      const auto found = names.find(head->Name());
      if (found != names.end() && found->second == 1 && !IsNumber(head->Name())) return tail;
      if (resolving.empty()) resolving = tail;
    }
    if (!head->Parent()) return resolving.empty() ? tail : resolving;
    tail = head->Parent()->Name() + "/" + tail;
  }
}

void Visit(engine::UiSystem& ui, const NameCounts& names, engine::SceneObject& object,
           std::vector<nlohmann::ordered_json>& lines) {
  if (!object.ActiveInHierarchy() || object.IsDestroyed()) return;
  if (const char* kind = ControlKind(object)) {
    const std::string_view kindName = kind;
    const bool isText = kindName == "label";
    const bool isPicture = kindName == "image";
    const engine::UiInteractive* control = object.GetComponent<engine::UiInteractive>();
    const engine::UiTransform* transform = engine::UiTransform::Find(object);
    nlohmann::ordered_json line;
    line["path"] = LookupPath(ui, names, object);
    line["kind"] = kind;
    line["text"] = isPicture ? std::string() : VisibleText(object.GetComponentInChildren<engine::Label>());
    line["visible"] = transform && transform->IsVisible();
    line["interactable"] = !isText && !isPicture && control && control->IsInteractable();
    if (isPicture) line["sprite"] = object.GetComponent<engine::Image>()->SpriteName();
    lines.push_back(std::move(line));
  }
  for (engine::SceneObject* child : object.Children()) Visit(ui, names, *child, lines);
}

}  // namespace

std::vector<nlohmann::ordered_json> UiDumpLines(engine::World& world) {
  engine::UiSystem& ui = engine::UiSystem::Get(world);
  ui.UpdateLayout();  // visible and the rectangles as of now
  std::vector<engine::Canvas*> canvases;
  world.FindAll(canvases);
  const NameCounts names = CountActiveNames(world);
  std::vector<nlohmann::ordered_json> lines;
  for (engine::Canvas* canvas : canvases) {
    engine::SceneObject& object = canvas->Object();
    // A canvas inside another canvas is reached from the outer one.
    const engine::SceneObject* parent = object.Parent();
    if (parent && parent->GetComponentInParent<engine::Canvas>()) continue;
    Visit(ui, names, object, lines);
  }
  return lines;
}

bool WriteUiDump(engine::World& world, const std::string& file) {
  std::ofstream out(file);
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the interface dump to {}", file));
    return false;
  }
  for (const nlohmann::ordered_json& line : UiDumpLines(world))
    out << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  out.flush();
  if (!out) {
    engine::Log::Error(fmt::format("Can't write the interface dump to {}", file));
    return false;
  }
  return true;
}

}  // namespace sim
