/*
 * Holds a list of strings with one chosen index and builds a temporary tree of objects to pick
 * from. Open() creates a blocker and a list under the root canvas, and each row's button calls
 * Apply() and then Close(). Apply() is the shared path for a changed value: it clamps, updates the
 * caption and raises the event if asked. The list is a snapshot of the options, the value and the
 * position at opening, so nothing updates it while it is open.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>
#include <string>

#include "engine/object/scene_object.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_transform.h"

namespace engine {

// ---- value -------------------------------------------------------------------------------

int Dropdown::ClampIndex(int index) const {
  if (options_.empty()) return -1;
  return std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::SetOptions(std::vector<std::string> options) {
  // The open rows carry indices into the old options, so they must go before the options change.
  Close();
  options_ = std::move(options);
  const int before = value_;
  // A value of -1 becomes 0, so the first options given select the first entry. With value 4 and
  // three new options the value becomes 2 and the event is raised.
  value_ = ClampIndex(value_ < 0 ? 0 : value_);
  ShowCaption();
  if (value_ != before) onValueChanged.Raise(value_);
}

void Dropdown::SetValue(int index) { Apply(index, true); }

void Dropdown::SetValueWithoutNotify(int index) { Apply(index, false); }

void Dropdown::Apply(int index, bool notify) {
  index = ClampIndex(index);
  // Compared after clamping, so an index past the end raises nothing when the last option is
  // already chosen.
  if (index == value_) return;
  value_ = index;
  ShowCaption();
  if (notify) onValueChanged.Raise(value_);
}

Label* Dropdown::Caption() const { return caption_.Get(); }

void Dropdown::SetCaption(Label* caption) {
  caption_ = caption ? caption->HandleAs<Label>() : Handle<Label>();
  ShowCaption();
}

void Dropdown::ShowCaption() {
  if (Label* caption = caption_.Get())
    caption->SetText(value_ >= 0 && value_ < static_cast<int>(options_.size()) ? std::string_view(options_[value_])
                                                                              : std::string_view());
}

// ---- the list ----------------------------------------------------------------------------

bool Dropdown::IsOpen() const { return list_ && !list_->IsDestroyed(); }

void Dropdown::Open() {
  if (IsOpen() || options_.empty() || !IsInteractable()) return;
  UiTransform& self = Transform();
  Canvas* canvas = self.RootCanvas();
  if (!canvas) return;
  SceneObject& root = canvas->Object();
  World& world = GetWorld();

  // Where the dropdown is now, in canvas units (it may sit in a scrolled list).
  const UiRect screen = self.ScreenRect();
  const float scale = canvas->Scale();
  // ScreenRect() is in pixels, while the list is placed in canvas units: at scale 0.5, a pixel x
  // of 200 becomes 400.
  const UiRect at{screen.x / scale, screen.y / scale, screen.width / scale, screen.height / scale};
  const float rowHeight = itemHeight > 0.0f ? itemHeight : at.height;
  const float height = rowHeight * static_cast<float>(options_.size());
  float top = at.y + at.height;
  // On a canvas 1920 high, a dropdown at y 1700 with height 80 and five rows of 80 would end at
  // 2180, so the list moves up to 1300. If it fits neither way it stays below.
  if (top + height > canvas->Size().y && at.y - height >= 0.0f) top = at.y - height;

  // Created before the list under the same parent, so the list lies above it and gets the presses
  // on its rows.
  SceneObject* blocker = world.CreateObject("Dropdown Blocker", &root);
  UiTransform::Of(*blocker).Stretch();
  blocker->AddComponent<Image>()->SetColor(glm::vec4(0.0f));
  blocker->AddComponent<PointerEvents>()->onClick.Subscribe(Lifetime(), [this](const PointerInfo&) { Close(); });

  SceneObject* list = world.CreateObject("Dropdown List", &root);
  UiTransform& listRect = UiTransform::Of(*list);
  listRect.SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
  listRect.SetPivot({0.0f, 0.0f});
  listRect.SetAnchoredPosition({at.x, top});
  listRect.SetSizeDelta({at.width, height});
  list->AddComponent<Image>()->SetColor(listColor);

  for (size_t i = 0; i < options_.size(); ++i) {
    SceneObject* item = world.CreateObject("Item " + std::to_string(i), list);
    UiTransform& itemRect = UiTransform::Of(*item);
    // Anchored to both sides of the list with a width delta of 0, each row is as wide as the list.
    itemRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    itemRect.SetPivot({0.0f, 0.0f});
    itemRect.SetAnchoredPosition({0.0f, rowHeight * static_cast<float>(i)});
    itemRect.SetSizeDelta({0.0f, rowHeight});
    item->AddComponent<Image>()->SetColor(static_cast<int>(i) == value_ ? selectedItemColor : itemColor);
    // The handler keeps its own copy of the index, because it runs long after the loop has ended.
    const int index = static_cast<int>(i);
    item->AddComponent<Button>()->onClick.Subscribe(Lifetime(), [this, index] {
      Apply(index, true);
      Close();
    });
    SceneObject* text = world.CreateObject("Label", item);
    UiTransform::Of(*text).Stretch({24.0f, 0.0f}, {-24.0f, 0.0f});
    Label* label = text->AddComponent<Label>();
    label->SetText(options_[i]);
    label->SetFontSize(fontSize);
    label->SetColor(textColor);
    label->SetWordWrap(false);
    label->SetAlignment(UiAlignment::Left);
  }
  blocker_ = blocker->GetHandle();
  list_ = list->GetHandle();
}

void Dropdown::Close() {
  // The handles are reset right after Destroy(), so IsOpen() is false at once, whenever the
  // objects really go. With no list open this does nothing.
  if (SceneObject* list = list_.Get()) GetWorld().Destroy(list);
  if (SceneObject* blocker = blocker_.Get()) GetWorld().Destroy(blocker);
  list_.Reset();
  blocker_.Reset();
}

// ---- pointer and hooks -------------------------------------------------------------------

void Dropdown::OnPointerClick(const PointerInfo&) {
  if (IsOpen())
    Close();
  else
    Open();
}

void Dropdown::OnControlEnabled() {
  RefreshTint();
  ShowCaption();
}

void Dropdown::OnControlDisabled() {
  UiSelectable::OnControlDisabled();
  Close();
}

void Dropdown::Load(Fields& fields) {
  LoadSelectable(fields);
  if (fields.Has("options")) options_ = fields.Strings("options");
  // Must follow the options, since it is clamped to them. The value is set directly, so loading
  // raises no event; OnControlEnabled() shows the caption later.
  value_ = ClampIndex(fields.Int("value", 0));
  fields.Ref("caption", caption_);
  itemHeight = fields.Float("itemHeight", itemHeight);
  fontSize = fields.Float("fontSize", fontSize);
  listColor = fields.Color("listColor", listColor);
  itemColor = fields.Color("itemColor", itemColor);
  selectedItemColor = fields.Color("selectedItemColor", selectedItemColor);
  textColor = fields.Color("textColor", textColor);
}

}  // namespace engine
