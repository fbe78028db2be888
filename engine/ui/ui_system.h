// ui_system.h - the interface's world service: layout, drawing and pointer routing.
//
//   UiSystem& ui = UiSystem::Get(world);   // made on first use
//   ui.SetScreenSize({720, 1280});         // the window (or the headless runner) says so
//   ...world.Step(dt)...                   // the EndOfFrame hook builds ui.DrawList()
//   renderer.DrawUi(ui.DrawList());
//
// Each frame:
//   EarlyFrame   the events of the PointerInput service (if there is one) are routed
//   EndOfFrame   the layout is brought up to date and the draw list is built
// Layout walks every canvas top-down, working out only the rectangles that changed (and
// text that changed), then one pass takes the screen maps, alphas and clips and batches the
// graphics in draw order. A frame in which no text changed allocates nothing.
//
// Pointer routing: an event is hit-tested top-down - the last canvas and the last sibling
// first, children before their parent - against the raycast-target graphics of active,
// shown objects, skipping subtrees whose opacity group doesn't block input and whatever lies
// outside a scroll view's viewport. The nearest control at or above the hit object that
// wants the event gets it (see ui_interactive.h). A Down that hits the interface captures
// its pointer: IsPointerCaptured(id) stays true until the Up, so the camera can leave that
// touch alone; IsPointerOverUi(point) answers the same for any point (wheel zoom).
//
// Scripts and tests reach controls by path: the first path element is found among the
// world's active objects by name, the rest below it ("Panel/Buy/Label"). Click() presses and
// releases at the centre of the named object, through the normal routing, and answers
// whether the press landed on that object's control - a panel on top makes it false.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/object/world.h"
#include "engine/platform/input.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/font_library.h"
#include "engine/ui/glyph_atlas.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/ui_batch.h"
#include "engine/ui/ui_geometry.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_interactive.h"

namespace engine {

class Canvas;
class Label;
class UiTransform;

class UiSystem {
 public:
  static constexpr float kDefaultDragThreshold = 10.0f;  // pixels

  explicit UiSystem(World& world);
  ~UiSystem();
  UiSystem(const UiSystem&) = delete;
  UiSystem& operator=(const UiSystem&) = delete;

  // The world's UiSystem, made and installed as a service when there is none yet.
  static UiSystem& Get(World& world);
  static UiSystem* Find(const World& world);

  World& GetWorld() const { return world_; }

  // ---- screen ----
  void SetScreenSize(glm::vec2 pixels);  // sizes below 1 pixel are raised to 1
  glm::vec2 ScreenSize() const { return screenSize_; }

  // ---- frame ----
  // Layout and the draw list (the EndOfFrame hook runs it).
  void Update();
  // Layout and screen positions only (pointer routing and the test helpers run it first).
  void UpdateLayout();
  const UiDrawList& DrawList() const { return drawList_; }
  // Whether the EndOfFrame hook builds the draw list (on by default; a headless run with no
  // renderer may turn it off and still get layout and input).
  void SetBuildsDrawList(bool builds) { buildsDrawList_ = builds; }

  // ---- input ----
  void HandleEvent(const PointerEvent& event);
  // Ends every press and drag as if cancelled (focus lost).
  void CancelPointers();
  // The top-most hit object under a screen point, or null.
  SceneObject* HitTest(glm::vec2 screenPoint);
  bool IsPointerOverUi(glm::vec2 screenPoint) { return HitTest(screenPoint) != nullptr; }
  bool IsPointerCaptured(int pointerId) const;
  // Downs routed so far, and the object the last one hit (null: off the interface). A text
  // field lets go of the keyboard when a press lands outside it.
  uint64_t PressCount() const { return pressCount_; }
  SceneObject* LastPressHit() const { return lastPressHit_.Get(); }
  // Every label's text size is multiplied by this (the player's larger text: 1.25); labels
  // that fit their text to a box still shrink to fit. Values of 0 or less count as 1.
  void SetTextScale(float scale) { textScale_ = scale > 0.0f ? scale : 1.0f; }
  float TextScale() const { return textScale_; }
  float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // ---- text and pictures ----
  FontLibrary& Fonts() { return fonts_; }
  GlyphAtlas& Atlas() { return atlas_; }
  SpriteAtlas& Sprites() { return sprites_; }
  // The size of a text (rich text unless told otherwise) at a font size, wrapped at maxWidth.
  glm::vec2 MeasureText(std::string_view text, float fontSize, float maxWidth = 1e30f, bool richText = true);

  // ---- scripts and tests ----
  SceneObject* FindUiObject(std::string_view path) const;
  template <class T>
  T* FindControl(std::string_view path) const {
    SceneObject* object = FindUiObject(path);
    return object ? object->GetComponent<T>() : nullptr;
  }
  // The centre of the object's rectangle on screen, if it is shown.
  std::optional<glm::vec2> ScreenCenter(std::string_view path);
  bool IsVisible(std::string_view path);
  // The label text of the object (or of its first label below it), empty when none.
  std::string TextOf(std::string_view path) const;

  // Down and Up at the centre; true when the press landed on the object's own control.
  bool Click(std::string_view path, int pointerId = kMousePointerId);
  // Down at the centre (true as for Click); Release sends the Up at the same place.
  bool Press(std::string_view path, int pointerId = kMousePointerId);
  bool Release(std::string_view path, int pointerId = kMousePointerId);
  // Presses at the centre, moves by `offset` pixels in `steps` moves, and releases.
  bool Drag(std::string_view path, glm::vec2 offset, int steps = 5, int pointerId = kMousePointerId);
  void PressAt(glm::vec2 point, int pointerId = kMousePointerId);
  void MoveTo(glm::vec2 point, int pointerId = kMousePointerId);
  void ReleaseAt(glm::vec2 point, int pointerId = kMousePointerId);
  void ClickAt(glm::vec2 point, int pointerId = kMousePointerId);
  void Wheel(glm::vec2 point, float notches);

  // ---- numbers for tests and benchmarks ----
  struct Stats {
    int canvases = 0;
    int nodes = 0;            // UI objects reached by the last drawing pass
    int rectsComputed = 0;    // rectangles worked out in the last layout
    int textLayouts = 0;      // labels laid out again in the last layout
  };
  const Stats& LastStats() const { return stats_; }

 private:
  void SendPointer(PointerEvent::Kind kind, glm::vec2 point, int pointerId);
  friend class Canvas;
  friend class Label;
  friend class UiTransform;

  struct Pointer {
    int id = 0;
    bool down = false;
    bool onUi = false;          // the press began over the interface
    bool dragging = false;
    bool eligibleForClick = false;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    Handle<UiInteractive> press;
    Handle<UiInteractive> drag;
    Handle<UiInteractive> hover;
    Handle<SceneObject> pressedObject;  // the object whose control took the press
  };

  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  void SortCanvases();

  // Passes.
  void LayoutPass();
  void LayoutNode(UiTransform& node, const UiRect& parentRect, bool parentChanged, UiPassContext& context, bool root);
  void VisitPass(bool emit);
  void VisitNode(UiTransform& node, const Affine2& parentMap, float parentAlpha, bool parentInteractable,
                 const UiRect& clip, UiPassContext* context, bool root);
  SceneObject* HitNode(UiTransform& node, glm::vec2 point);

  // Routing.
  Pointer& PointerFor(int id);
  UiInteractive* HandlerFor(SceneObject* hit, bool (UiInteractive::*wants)() const) const;
  void Down(const PointerEvent& event);
  void Move(const PointerEvent& event);
  void Up(const PointerEvent& event);
  void WheelEvent(const PointerEvent& event);
  void UpdateHover(Pointer& pointer, SceneObject* hit, const PointerInfo& info);
  PointerInfo InfoFor(const Pointer& pointer, glm::vec2 position) const;
  void EndPress(Pointer& pointer, const PointerInfo& info, bool cancelled);

  World& world_;
  FrameHookId earlyHook_ = 0;
  FrameHookId endHook_ = 0;
  glm::vec2 screenSize_{1080.0f, 1920.0f};
  GlyphAtlas atlas_;
  FontLibrary fonts_{atlas_};
  SpriteAtlas sprites_;
  UiBatcher batcher_;
  UiDrawList drawList_;
  std::vector<Canvas*> canvases_;
  uint64_t canvasOrder_ = 0;
  bool buildsDrawList_ = true;
  uint64_t pass_ = 0;
  std::vector<Pointer> pointers_;
  float dragThreshold_ = kDefaultDragThreshold;
  float textScale_ = 1.0f;
  uint64_t pressCount_ = 0;
  Handle<SceneObject> lastPressHit_;
  float deltaTime_ = 0.0f;
  Stats stats_;
  RichText measureText_;
  TextLayout measureLayout_;
};

}  // namespace engine
