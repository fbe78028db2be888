/*
 * Lays out every root canvas, draws it, and routes pointer events to its controls. A layout pass
 * works out rectangles from the top down; a visit pass then stores each node's screen map, alpha,
 * clip and pass number, and fills the draw list when asked. Hit tests read only those stored
 * values, so a layout must come before events are routed. Each pointer has a record that
 * remembers, from down to up, which control took the press and which the drag. Handlers may change
 * anything, so controls are held through handles and tested again after calls.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/object/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/landscape_layout.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/opacity_group.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_transform.h"
#include "engine/ui/world_anchor.h"

namespace engine {

// ---- the service -------------------------------------------------------------------------

UiSystem::UiSystem(World& world) : world_(world) {
  pointers_.reserve(32);  // event handlers may start nested events; keep references stable
  earlyHook_ = world.AddFrameHook(FrameStage::EarlyFrame, [this] {
    PointerInput* input = world_.FindService<PointerInput>();
    if (!input || input->Events().empty()) return;
    UpdateLayout();
    // Index loop: a handler may push more events.
    for (size_t i = 0; i < input->Events().size(); ++i) {
      // Copied rather than referenced, since a handler that pushes events could move the storage.
      const PointerEvent event = input->Events()[i];
      switch (event.kind) {
        case PointerEvent::Down: Down(event); break;
        case PointerEvent::Move: Move(event); break;
        case PointerEvent::Up: Up(event); break;
        case PointerEvent::Wheel: WheelEvent(event); break;
      }
    }
  });
  endHook_ = world.AddFrameHook(FrameStage::EndOfFrame, [this] {
    // Non-zero only inside this hook. Layouts run for events or scripts pass zero to the scroll
    // views, so extra layouts in a frame don't advance their motion.
    deltaTime_ = world_.GetClock().RealDeltaTime();
    if (buildsDrawList_)
      Update();
    else
      UpdateLayout();
    deltaTime_ = 0.0f;
  });
}

UiSystem::~UiSystem() {
  world_.RemoveFrameHook(earlyHook_);
  world_.RemoveFrameHook(endHook_);
}

// Creates the service on first use; Find() never creates it and may return null.
UiSystem& UiSystem::Get(World& world) {
  if (UiSystem* existing = world.FindService<UiSystem>()) return *existing;
  return *world.SetService(std::make_unique<UiSystem>(world));
}

UiSystem* UiSystem::Find(const World& world) { return world.FindService<UiSystem>(); }

// At least one pixel each way, so the canvases and the screen clip always have an area.
void UiSystem::SetScreenSize(glm::vec2 pixels) { screenSize_ = glm::max(pixels, glm::vec2(1.0f)); }

// Adding a canvas twice changes nothing. The rising order_ settles ties between equal sort orders:
// the later canvas is drawn on top.
void UiSystem::AddCanvas(Canvas* canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end()) return;
  canvas->order_ = ++canvasOrder_;
  canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) { std::erase(canvases_, canvas); }

void UiSystem::SortCanvases() {
  // Insertion sort: stable, in place, and the list is nearly always sorted already.
  for (size_t i = 1; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i];
    size_t j = i;
    // With sort orders 0, 5, 0 added in that order, the third canvas shifts the 5 up and stops at
    // the first, whose order_ is smaller: the result is first, third, second.
    while (j > 0 && (canvases_[j - 1]->sortOrder_ > c->sortOrder_ ||
                     (canvases_[j - 1]->sortOrder_ == c->sortOrder_ && canvases_[j - 1]->order_ > c->order_))) {
      canvases_[j] = canvases_[j - 1];
      --j;
    }
    canvases_[j] = c;
  }
}

namespace {

// A canvas is a root when its object's parent is not part of an interface.
UiTransform* RootOf(const Canvas* canvas) {
  const SceneObject& object = canvas->Object();
  if (!object.ActiveInHierarchy()) return nullptr;
  // A nested canvas gives null, so it is not laid out a second time as a root.
  if (object.Parent() && UiTransform::Find(*object.Parent())) return nullptr;
  return UiTransform::Find(object);
}

// Which children are active, in which order (a layout group redoes its work when it changes).
uint64_t ChildSignature(const SceneObject& object) {
  uint64_t hash = 1469598103934665603ull;
  for (const SceneObject* child : object.Children()) {
    // Doubling the address frees the lowest bit for the active flag: a child at 0x1000 counts as
    // 0x2000 when inactive and 0x2001 when active.
    const uint64_t value = reinterpret_cast<uintptr_t>(child) * 2 + (child->ActiveSelf() ? 1 : 0);
    // Multiplying after each child makes the order count, so swapping two siblings changes the
    // result.
    hash = (hash ^ value) * 1099511628211ull;
  }
  return hash;
}

}  // namespace

// ---- frame passes ------------------------------------------------------------------------

void UiSystem::Update() {
  LayoutPass();
  VisitPass(true);
}

// Visits without drawing, because hit tests and visibility need the maps, clips and pass numbers
// that the visit stores.
void UiSystem::UpdateLayout() {
  LayoutPass();
  VisitPass(false);
}

void UiSystem::LayoutPass() {
  // Done before any graphic prepares itself; a reset halfway through would pull the glyphs from
  // under text already laid out in this pass.
  if (atlas_.Full()) {
    // The largest atlas is full: start it again; text lays itself out anew.
    atlas_.Reset();
    fonts_.ForgetBaked();
  }
  SortCanvases();
  stats_.rectsComputed = 0;
  stats_.textLayouts = 0;
  stats_.canvases = 0;
  UiPassContext context{fonts_, atlas_, sprites_};
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* canvas = canvases_[i];
    UiTransform* root = RootOf(canvas);
    if (!root) continue;
    ++stats_.canvases;
    canvas->scale_ = canvas->ScaleOn(screenSize_);
    if (const bool landscape = canvas->LandscapeFor(screenSize_); landscape != canvas->landscape_) {
      canvas->landscape_ = landscape;
      LandscapeLayout::ApplyUnder(*canvas);
    }
    // Canvas units: a 1080 by 1920 screen at scale 0.5 gives a canvas of 2160 by 3840, which
    // VisitPass scales back to pixels.
    canvas->size_ = screenSize_ / canvas->scale_;
    context.canvasScale = canvas->scale_;
    const UiRect full{0.0f, 0.0f, canvas->size_.x, canvas->size_.y};
    // The root fills the canvas whatever its own settings say.
    const bool changed = !(root->rect_ == full) || root->dirty_;
    root->rect_ = full;
    root->parentRect_ = full;
    // Cleared only after the flag went into changed, which makes the children follow.
    root->dirty_ = false;
    LayoutNode(*root, full, changed, context, true);
  }
}

// Settles the node's own rectangle, lets a layout group arrange the children, prepares the
// graphics, then descends. parentChanged makes clean nodes recompute too, since their rectangles
// derive from the parent's.
void UiSystem::LayoutNode(UiTransform& node, const UiRect& parentRect, bool parentChanged, UiPassContext& context,
                          bool root) {
  SceneObject& object = node.Object();
  if (!object.ActiveInHierarchy() || node.IsDestroyed()) return;
  node.laidOut_ = true;
  // A node moved to another parent may be clean yet hold a rectangle worked out from the old one.
  if (node.lastParent_ != object.Parent()) {
    node.lastParent_ = object.Parent();
    node.dirty_ = true;
  }
  // Applied before the dirty test, so that what the anchor changes can be picked up in this same
  // pass.
  if (node.anchor_) {
    node.parentRect_ = parentRect;
    node.anchor_->Apply(node, screenSize_);
  }
  const UiRect before = node.rect_;
  if (!root && (node.dirty_ || parentChanged)) {
    node.ComputeRect(parentRect);
    node.dirty_ = false;
    ++stats_.rectsComputed;
  }
  // Children are worked out again only when this rectangle really moved or resized (the
  // root's was set by the caller, who says whether it changed).
  bool changed = root ? parentChanged : !(before == node.rect_);
  if (LayoutGroup* layout = node.layout_) {
    const uint64_t signature = ChildSignature(object);
    // The signature catches what the rectangle can't: a child added, removed, reordered or
    // switched off while the group keeps its size.
    if (changed || layout->dirty_ || signature != layout->childSignature_) {
      layout->childSignature_ = signature;
      layout->dirty_ = false;
      layout->arranging_ = true;
      layout->Arrange(node);
      layout->arranging_ = false;
      if (node.dirty_ && !root) {  // the group changed its own size (fitHeight)
        node.ComputeRect(node.parentRect_);
        node.dirty_ = false;
        changed = changed || !(before == node.rect_);
      }
    }
  }
  // Only now is the rectangle final, including a height the group has fitted, so text is laid out
  // in the right width.
  for (size_t i = 0; i < node.graphics_.size(); ++i) node.graphics_[i]->Prepare(context, node);

  const auto& children = object.Children();
  // The descent ends at a child without a UiTransform; interface objects below such a child are
  // not reached from here.
  for (size_t i = 0; i < children.size(); ++i)
    if (UiTransform* child = UiTransform::Find(*children[i])) LayoutNode(*child, node.rect_, changed, context, false);

  // Comes last, when the content below has its rectangles for this pass.
  if (node.scroll_) node.scroll_->Apply(node, deltaTime_);
}

void UiSystem::VisitPass(bool emit) {
  // Nodes not reached in this visit keep an older number, by which HitNode knows that their stored
  // values are stale.
  ++pass_;
  stats_.nodes = 0;
  UiPassContext context{fonts_, atlas_, sprites_, &batcher_};
  if (emit) batcher_.Begin(drawList_, screenSize_);
  const UiRect screen{0.0f, 0.0f, screenSize_.x, screenSize_.y};
  for (size_t i = 0; i < canvases_.size(); ++i) {
    UiTransform* root = RootOf(canvases_[i]);
    if (!root) continue;
    context.canvasScale = canvases_[i]->scale_;
    const Affine2 canvasMap = Affine2::Scale(glm::vec2(canvases_[i]->scale_));
    // A null context means visit only: values are stored and nothing is emitted.
    VisitNode(*root, canvasMap, 1.0f, true, screen, emit ? &context : nullptr, true);
  }
  if (emit) batcher_.End();
}

// Passes map, alpha, interactability and clip down the tree and stores them on each node. Parents
// emit before their children and siblings in list order, so later ones are painted on top.
void UiSystem::VisitNode(UiTransform& node, const Affine2& parentMap, float parentAlpha, bool parentInteractable,
                         const UiRect& clip, UiPassContext* context, bool root) {
  SceneObject& object = node.Object();
  if (!object.ActiveInHierarchy() || node.IsDestroyed()) return;
  // A root canvas ignores its own pose: the canvas is the screen.
  node.toScreen_ = root ? parentMap : parentMap * node.LocalMap();
  const OpacityGroup* group = node.group_;
  // Nested groups multiply: 0.5 inside 0.5 draws at 0.25.
  const float alpha = group ? parentAlpha * group->Alpha() : parentAlpha;
  const bool interactable = parentInteractable && (!group || group->Interactable());
  node.alpha_ = alpha;
  node.groupsInteractable_ = interactable;
  node.clip_ = clip;
  node.visitedPass_ = pass_;
  ++stats_.nodes;
  // Runs even for a hidden node and without a draw context, so controls hear of a group's change
  // in any visit.
  for (size_t i = 0; i < node.interactives_.size(); ++i) node.interactives_[i]->SetGroupsAllow(interactable);
  // The children are skipped and keep an old pass number, so nothing under a hidden node can be
  // hit.
  if (node.hidden_) return;

  // A node too faint to see emits nothing, but its children are still visited so that their stored
  // values stay current.
  if (context && alpha > 0.0005f && !node.graphics_.empty()) {
    batcher_.SetClip(clip);
    for (size_t i = 0; i < node.graphics_.size(); ++i) {
      batcher_.NextElement();
      node.graphics_[i]->Emit(*context, node);
    }
  }
  // A scroll view clips its children, not its own graphics. The clips intersect, so a nested view
  // can only narrow the area.
  const UiRect childClip = node.scroll_ ? Intersect(clip, node.ScreenRect()) : clip;
  const auto& children = object.Children();
  for (size_t i = 0; i < children.size(); ++i)
    if (UiTransform* child = UiTransform::Find(*children[i]))
      VisitNode(*child, node.toScreen_, alpha, interactable, childClip, context, false);
}

// ---- hit testing -------------------------------------------------------------------------

SceneObject* UiSystem::HitTest(glm::vec2 point) {
  for (size_t i = canvases_.size(); i-- > 0;) {
    UiTransform* root = RootOf(canvases_[i]);
    if (!root) continue;
    if (SceneObject* hit = HitNode(*root, point)) return hit;
  }
  return nullptr;
}

// Tries children before the node's own graphics, and each list backwards, because what is drawn
// later lies on top. Alpha is not tested, so a fully faded raycast target still catches the
// pointer.
SceneObject* UiSystem::HitNode(UiTransform& node, glm::vec2 point) {
  SceneObject& object = node.Object();
  if (!object.ActiveInHierarchy() || node.IsDestroyed() || node.hidden_ || node.visitedPass_ != pass_) return nullptr;
  // A group that doesn't block input lets the pointer through its whole subtree, whatever the
  // graphics in it say.
  if (node.group_ && !node.group_->BlocksInput()) return nullptr;
  // Can reject the children as well, since their clips lie within this one.
  if (!node.clip_.Contains(point)) return nullptr;
  const auto& children = object.Children();
  for (size_t i = children.size(); i-- > 0;)
    if (UiTransform* child = UiTransform::Find(*children[i]))
      if (SceneObject* hit = HitNode(*child, point)) return hit;
  bool local = false;
  glm::vec2 localPoint{0.0f};
  for (size_t i = node.graphics_.size(); i-- > 0;) {
    const UiGraphic* graphic = node.graphics_[i];
    if (!graphic->RaycastTarget()) continue;
    if (!local) {
      // The inverse is worked out at most once per node, and only if a graphic there is a raycast
      // target.
      localPoint = node.toScreen_.Inverse().Apply(point);
      local = true;
    }
    if (graphic->Hit(localPoint, node)) return &object;
  }
  return nullptr;
}

// ---- routing -----------------------------------------------------------------------------

UiSystem::Pointer& UiSystem::PointerFor(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

bool UiSystem::IsPointerCaptured(int pointerId) const {
  for (const Pointer& p : pointers_)
    if (p.id == pointerId) return p.down && p.onUi;
  return false;
}

// Climbs from the hit object and returns the first control that wants this kind of event,
// interactable or not; the callers test that, so a disabled control blocks those above it. Press
// and drag are asked for separately, so a press may go to a button and the drag to the list around
// it.
UiInteractive* UiSystem::HandlerFor(SceneObject* hit, bool (UiInteractive::*wants)() const) const {
  for (SceneObject* o = hit; o; o = o->Parent()) {
    UiTransform* t = UiTransform::Find(*o);
    if (!t) break;
    for (UiInteractive* candidate : t->interactives_)
      if ((candidate->*wants)()) return candidate;
  }
  return nullptr;
}

// Must be called before lastPosition is updated: from (100, 50) to (103, 50) the delta is (3, 0),
// and afterwards it would be zero.
PointerInfo UiSystem::InfoFor(const Pointer& pointer, glm::vec2 position) const {
  PointerInfo info;
  info.id = pointer.id;
  info.position = position;
  info.pressPosition = pointer.pressPosition;
  info.delta = position - pointer.lastPosition;
  return info;
}

// The layout is refreshed for each event sent this way, since the previous one's handlers may have
// moved things.
void UiSystem::HandleEvent(const PointerEvent& event) {
  UpdateLayout();
  switch (event.kind) {
    case PointerEvent::Down: Down(event); break;
    case PointerEvent::Move: Move(event); break;
    case PointerEvent::Up: Up(event); break;
    case PointerEvent::Wheel: WheelEvent(event); break;
  }
}

void UiSystem::Down(const PointerEvent& event) {
  if (PointerFor(event.id).down) {  // the Up went missing: end the old press first
    Pointer& old = PointerFor(event.id);
    // Cancelled, so the old control is told to let go but gets no click.
    EndPress(old, InfoFor(old, old.lastPosition), true);
  }
  Pointer& p = PointerFor(event.id);
  SceneObject* hit = HitTest(event.position);
  ++pressCount_;
  lastPressHit_ = hit ? hit->GetHandle() : Handle<SceneObject>();
  p.down = true;
  // True over any raycast target, even one without a control, so a plain panel also captures the
  // pointer.
  p.onUi = hit != nullptr;
  p.dragging = false;
  p.eligibleForClick = true;
  p.pressPosition = event.position;
  const PointerInfo info = InfoFor(p, event.position);
  p.lastPosition = event.position;
  p.press.Reset();
  p.drag.Reset();
  p.pressedObject.Reset();
  UiInteractive* press = HandlerFor(hit, &UiInteractive::WantsPress);
  UiInteractive* drag = HandlerFor(hit, &UiInteractive::WantsDrag);
  // A control that is not interactable swallows the press and does nothing.
  if (press && press->IsInteractable()) {
    p.press = press->HandleAs<UiInteractive>();
    p.pressedObject = press->Object().GetHandle();
  }
  if (drag && drag->IsInteractable()) {
    p.drag = drag->HandleAs<UiInteractive>();
    // The drag control counts as the pressed object only when no control took the press; Press()
    // compares against this.
    if (!p.pressedObject) p.pressedObject = drag->Object().GetHandle();
  }
  UpdateHover(p, hit, info);
  // The hover handlers have just run and may have cancelled this press or destroyed its control,
  // so the handle is read again from the record.
  const int id = p.id;
  if (UiInteractive* target = PointerFor(id).press.Get()) target->OnPointerDown(info);
}

void UiSystem::Move(const PointerEvent& event) {
  const int id = event.id;
  Pointer& p = PointerFor(id);
  const PointerInfo info = InfoFor(p, event.position);
  p.lastPosition = event.position;
  if (p.down) {
    const Handle<UiInteractive> drag = p.drag;
    // Measured from the press point, not per event: with a threshold of 10, three moves of 4
    // pixels the same way start the drag on the third, at 12.
    if (drag && !p.dragging && glm::length(event.position - p.pressPosition) >= dragThreshold_) {
      p.dragging = true;
      const Handle<UiInteractive> press = p.press;
      // If one control takes both press and drag, it keeps its press and gets its up at the
      // release.
      if (press && press.Get() != drag.Get()) {
        // A parent takes the gesture over (a list scrolled from a row's button).
        p.press.Reset();
        p.eligibleForClick = false;
        press->OnPointerUp(info, true);
      }
      // Tested again, because the cancelled press's handler may have destroyed the drag's control.
      if (drag) drag->OnBeginDrag(info);
    }
    // Looked up anew: a handler that cancelled the pointers has cleared dragging, and then no
    // OnDrag may follow.
    if (PointerFor(id).dragging && drag) drag->OnDrag(info);
  }
  UpdateHover(PointerFor(id), HitTest(event.position), info);
}

void UiSystem::Up(const PointerEvent& event) {
  const int id = event.id;
  Pointer& p = PointerFor(id);
  const PointerInfo info = InfoFor(p, event.position);
  p.lastPosition = event.position;
  // An up without a known down sends no press events.
  if (p.down) EndPress(p, info, false);
  if (id != kMousePointerId) UpdateHover(PointerFor(id), nullptr, info);  // a lifted finger hovers nothing
}

void UiSystem::EndPress(Pointer& pointer, const PointerInfo& info, bool cancelled) {
  // Everything needed is copied and the record cleared before any handler runs, so a handler that
  // cancels or sends events finds the press already over and can't end it twice.
  const Handle<UiInteractive> press = pointer.press;
  const Handle<UiInteractive> drag = pointer.drag;
  const bool dragging = pointer.dragging;
  const bool eligible = pointer.eligibleForClick && !cancelled;
  pointer.down = false;
  pointer.onUi = false;
  pointer.dragging = false;
  pointer.eligibleForClick = false;
  pointer.press.Reset();
  pointer.drag.Reset();
  // A control disabled since the down gets neither up nor click. The click comes after the up and
  // needs a fresh hit test at the release point, so sliding off a button before lifting gives no
  // click.
  if (press && press->IsActiveAndEnabled()) {
    press->OnPointerUp(info, cancelled);
    // A click: released over the same control, which can still act.
    if (eligible && press && HandlerFor(HitTest(info.position), &UiInteractive::WantsPress) == press.Get() &&
        press->IsInteractable())
      press->OnPointerClick(info);
  }
  // Sent for cancelled presses too, so a drag that began gets its end as long as the control is
  // still active.
  if (dragging && drag && drag->IsActiveAndEnabled()) drag->OnEndDrag(info);
}

void UiSystem::WheelEvent(const PointerEvent& event) {
  if (event.pinch) return;  // pinches zoom the camera
  UiInteractive* target = HandlerFor(HitTest(event.position), &UiInteractive::WantsWheel);
  // A control that is not interactable swallows the wheel; it is not passed on to one further up.
  if (!target || !target->IsInteractable()) return;
  Pointer& p = PointerFor(event.id);
  PointerInfo info = InfoFor(p, event.position);
  info.wheelDelta = event.wheelDelta;
  target->OnWheel(info);
}

void UiSystem::UpdateHover(Pointer& pointer, SceneObject* hit, const PointerInfo& info) {
  UiInteractive* now = HandlerFor(hit, &UiInteractive::WantsHover);
  const Handle<UiInteractive> before = pointer.hover;
  if (before.Get() == now) return;
  // Stored before the calls, so a nested update from a handler compares against the new control
  // and doesn't repeat the exit.
  pointer.hover = now ? now->HandleAs<UiInteractive>() : Handle<UiInteractive>();
  if (before && before->IsActiveAndEnabled()) before->OnPointerExit(info);
  if (now) now->OnPointerEnter(info);
}

void UiSystem::CancelPointers() {
  for (size_t i = 0; i < pointers_.size(); ++i) {
    // With no event to go by, the last known position is used and the delta is zero.
    const PointerInfo info = InfoFor(pointers_[i], pointers_[i].lastPosition);
    if (pointers_[i].down) EndPress(pointers_[i], info, true);
    UpdateHover(pointers_[i], nullptr, info);
  }
}

// ---- text --------------------------------------------------------------------------------

glm::vec2 UiSystem::MeasureText(std::string_view text, float fontSize, float maxWidth, bool richText) {
  ParseRichText(text, measureText_, richText);
  TextLayoutSettings settings;
  settings.fontSize = fontSize;
  // A maximum width of 1e29 or more means unlimited, so the text stays unwrapped; 300 wraps at
  // 300.
  settings.wrap = maxWidth < 1e29f;
  settings.maxWidth = maxWidth;
  LayoutText(measureText_, settings, fonts_, measureLayout_);
  return {measureLayout_.width, measureLayout_.height};
}

// ---- scripts and tests -------------------------------------------------------------------

SceneObject* UiSystem::FindUiObject(std::string_view path) const {
  // "Menu/Panel/Ok" looks up "Menu" in the world, then "Panel/Ok" below it. Without a slash the
  // whole path is one name.
  const size_t slash = path.find('/');
  SceneObject* head = world_.FindObject(path.substr(0, slash));
  if (!head || slash == std::string_view::npos) return head;
  return head->Find(path.substr(slash + 1));
}

std::optional<glm::vec2> UiSystem::ScreenCenter(std::string_view path) {
  UpdateLayout();
  SceneObject* object = FindUiObject(path);
  UiTransform* t = object ? UiTransform::Find(*object) : nullptr;
  if (!t || !t->IsVisible()) return std::nullopt;
  return t->ToScreen().Apply(t->Rect().Center());
}

bool UiSystem::IsVisible(std::string_view path) {
  UpdateLayout();
  SceneObject* object = FindUiObject(path);
  UiTransform* t = object ? UiTransform::Find(*object) : nullptr;
  return t && t->IsVisible();
}

std::string UiSystem::TextOf(std::string_view path) const {
  SceneObject* object = FindUiObject(path);
  if (!object) return {};
  const Label* label = object->GetComponentInChildren<Label>();
  return label ? label->Text() : std::string();
}

bool UiSystem::Press(std::string_view path, int pointerId) {
  const std::optional<glm::vec2> center = ScreenCenter(path);
  if (!center) return false;
  PressAt(*center, pointerId);
  const SceneObject* object = FindUiObject(path);
  const Pointer& p = PointerFor(pointerId);
  // True only if this very object took the press. It is false when something covers it, when it is
  // not interactable, or when the control sits on a parent.
  return object && p.pressedObject.Get() == object;
}

bool UiSystem::Release(std::string_view path, int pointerId) {
  const std::optional<glm::vec2> center = ScreenCenter(path);
  const Pointer& p = PointerFor(pointerId);
  if (!p.down) return false;
  // If the object has vanished since the press, the pointer is lifted where it last was, so it
  // doesn't stay down.
  ReleaseAt(center ? *center : p.lastPosition, pointerId);
  return true;
}

bool UiSystem::Click(std::string_view path, int pointerId) {
  const std::optional<glm::vec2> center = ScreenCenter(path);
  if (!center) return false;
  const bool landed = Press(path, pointerId);
  // Released at the point found before the press, even if a handler moved the object, and also
  // when the press landed elsewhere.
  ReleaseAt(*center, pointerId);
  return landed;
}

bool UiSystem::Drag(std::string_view path, glm::vec2 offset, int steps, int pointerId) {
  const std::optional<glm::vec2> center = ScreenCenter(path);
  if (!center) return false;
  PressAt(*center, pointerId);
  // Read before the release, which clears it. It tells only that the press hit the interface, not
  // that this object took it.
  const bool onUi = PointerFor(pointerId).onUi;
  steps = std::max(1, steps);
  // Offset (100, 0) in 4 steps moves to 25, 50, 75 and 100 pixels from the centre; a step count
  // below 1 becomes 1.
  for (int i = 1; i <= steps; ++i) MoveTo(*center + offset * (static_cast<float>(i) / steps), pointerId);
  ReleaseAt(*center + offset, pointerId);
  return onUi;
}

// Goes through HandleEvent at once, without the input queue, so the handlers have run when this
// returns.
void UiSystem::SendPointer(PointerEvent::Kind kind, glm::vec2 point, int pointerId) {
  PointerEvent e;
  e.id = pointerId;
  e.kind = kind;
  e.position = point;
  HandleEvent(e);
}

void UiSystem::PressAt(glm::vec2 point, int pointerId) { SendPointer(PointerEvent::Down, point, pointerId); }
void UiSystem::MoveTo(glm::vec2 point, int pointerId) { SendPointer(PointerEvent::Move, point, pointerId); }
void UiSystem::ReleaseAt(glm::vec2 point, int pointerId) { SendPointer(PointerEvent::Up, point, pointerId); }

void UiSystem::ClickAt(glm::vec2 point, int pointerId) {
  PressAt(point, pointerId);
  ReleaseAt(point, pointerId);
}

void UiSystem::Wheel(glm::vec2 point, float notches) {
  PointerEvent e;
  e.id = kMousePointerId;
  e.kind = PointerEvent::Wheel;
  e.position = point;
  e.wheelDelta = notches;
  HandleEvent(e);
}

}  // namespace engine
