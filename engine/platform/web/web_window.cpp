// web_window.cpp - the browser's window: the page's canvas with a WebGL 2 context.
//
// The canvas (id "canvas", laid out by the page to fill the viewport) is sized in device
// pixels: its CSS size times devicePixelRatio, so a phone's screen is drawn sharp. Pointer
// positions come in CSS pixels and are scaled the same way.
//
// The browser calls our event handlers between frames. Pointer events are queued and handed
// on in PollEvents, like SDL's queue on the desktop. Focus changes are not: a hidden tab gets
// no more animation frames, so waiting for the next frame would mean never saving. They
// reach the world's hooks at once (the world seen by the last PollEvents).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/input_translator.h"
#include "engine/platform/web/web_keyboard.h"
#include "engine/platform/window.h"

namespace engine {
namespace {

constexpr const char* kCanvas = "#canvas";

// One input event as the browser gave it, in CSS pixels.
struct QueuedEvent {
  enum Kind { MouseDown, MouseUp, MouseMove, Wheel, FingerDown, FingerMove, FingerUp };
  Kind kind = MouseMove;
  long finger = 0;
  glm::vec2 position{0.0f};
  float notches = 0.0f;
  bool ctrl = false;
};

class WebWindow final : public Window {
 public:
  ~WebWindow() override;
  static std::unique_ptr<Window> Open(const WindowOptions& options);

  void PollEvents(PointerInput& pointers, World* world) override;
  bool CloseRequested() const override { return closeRequested_; }
  void RequestClose() override { closeRequested_ = true; }
  glm::ivec2 DrawableSize() const override { return drawableSize_; }
  uint64_t SizeVersion() const override { return sizeVersion_; }
  bool Focused() const override { return focused_; }
  // The browser shows the frame when the animation frame returns.
  void SwapBuffers() override {}
  void MakeCurrent() override { emscripten_webgl_make_context_current(context_); }
  GlApi Api() const override { return GlApi::Es30; }

 private:
  void Listen();
  void RefreshSize();
  void SetFocused(bool focused);
  glm::vec2 ToPixels(long x, long y) const {
    return {static_cast<float>(x) * pixelRatio_, static_cast<float>(y) * pixelRatio_};
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* event, void* self);
  static EM_BOOL OnWheel(int type, const EmscriptenWheelEvent* event, void* self);
  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* event, void* self);
  static EM_BOOL OnFocus(int type, const EmscriptenFocusEvent* event, void* self);
  static EM_BOOL OnVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  static const char* OnBeforeUnload(int type, const void* reserved, void* self);

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  glm::ivec2 drawableSize_{0};
  float pixelRatio_ = 1.0f;      // device pixels per CSS pixel
  uint64_t sizeVersion_ = 0;
  bool focused_ = true;
  bool releasePending_ = false;  // focus went: end every press in the next PollEvents
  bool closeRequested_ = false;
  std::vector<QueuedEvent> queue_;
  World* world_ = nullptr;       // the last PollEvents' world, for focus changes between frames
  PointerTranslator translator_;
  WebKeyboard keyboard_;         // typing, while a text field wants it
};

WebWindow::~WebWindow() {
  emscripten_html5_remove_all_event_listeners();
  if (context_) emscripten_webgl_destroy_context(context_);
}

std::unique_ptr<Window> WebWindow::Open(const WindowOptions& options) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;  // as on the desktop; a phone's pixels are small anyway
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
  std::unique_ptr<WebWindow> window(new WebWindow());
  window->context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (window->context_ <= 0) {
    Log::Error(fmt::format("Window: the browser gives no WebGL 2 context (error {})",
                           static_cast<long>(window->context_)));
    return nullptr;
  }
  emscripten_webgl_make_context_current(window->context_);
  emscripten_set_window_title(options.title.c_str());
  window->RefreshSize();
  window->Listen();
  Log::Info(fmt::format("Window: {} x {} canvas at {} device pixels per point, WebGL 2",
                        window->drawableSize_.x, window->drawableSize_.y, window->pixelRatio_));
  return window;
}

void WebWindow::Listen() {
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &OnMouse);
  emscripten_set_mouseup_callback(kCanvas, this, EM_TRUE, &OnMouse);
  emscripten_set_mousemove_callback(kCanvas, this, EM_TRUE, &OnMouse);
  emscripten_set_mouseleave_callback(kCanvas, this, EM_TRUE, &OnMouse);
  emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, &OnWheel);
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &OnTouch);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnFocus);
  emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnFocus);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, &OnVisibility);
  emscripten_set_beforeunload_callback(this, &OnBeforeUnload);
}

void WebWindow::RefreshSize() {
  double cssWidth = 0.0, cssHeight = 0.0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = std::max(emscripten_get_device_pixel_ratio(), 0.25);
  const glm::ivec2 size{std::max(1L, std::lround(cssWidth * ratio)),
                        std::max(1L, std::lround(cssHeight * ratio))};
  pixelRatio_ = static_cast<float>(ratio);
  if (size == drawableSize_) return;
  emscripten_set_canvas_element_size(kCanvas, size.x, size.y);
  if (sizeVersion_ > 0)
    Log::Info(fmt::format("Window: the canvas is now {} x {} device pixels", size.x, size.y));
  drawableSize_ = size;
  ++sizeVersion_;
}

void WebWindow::SetFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  if (!focused) releasePending_ = true;
  if (world_) world_->NotifyFocus(focused);
  if (focused && world_) world_->NotifyResume();
}

void WebWindow::PollEvents(PointerInput& pointers, World* world) {
  world_ = world;
  // Measured every frame, not only on resize events: a page may be laid out again without
  // one (a screenshot tool setting the viewport, the address bar of a phone sliding away).
  // The layout is clean by then, so reading it costs next to nothing.
  RefreshSize();
  if (releasePending_) {
    releasePending_ = false;
    queue_.clear();  // presses from before the focus went belong to no one now
    translator_.ReleaseAll(pointers);
  }
  for (const QueuedEvent& event : queue_) {
    switch (event.kind) {
      case QueuedEvent::MouseDown: translator_.MouseButton(true, event.position, pointers); break;
      case QueuedEvent::MouseUp: translator_.MouseButton(false, event.position, pointers); break;
      case QueuedEvent::MouseMove: translator_.MouseMove(event.position, pointers); break;
      case QueuedEvent::Wheel:
        translator_.MouseWheel(event.position, event.notches, event.ctrl, pointers);
        break;
      case QueuedEvent::FingerDown: translator_.FingerDown(event.finger, event.position, pointers); break;
      case QueuedEvent::FingerMove: translator_.FingerMove(event.finger, event.position, pointers); break;
      case QueuedEvent::FingerUp: translator_.FingerUp(event.finger, event.position, pointers); break;
    }
  }
  queue_.clear();
  keyboard_.Poll(world);
}

EM_BOOL WebWindow::OnMouse(int type, const EmscriptenMouseEvent* event, void* self) {
  auto& window = *static_cast<WebWindow*>(self);
  QueuedEvent queued;
  queued.position = window.ToPixels(event->targetX, event->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (event->button != 0) return EM_FALSE;
      queued.kind = QueuedEvent::MouseDown;
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (event->button != 0) return EM_FALSE;
      queued.kind = QueuedEvent::MouseUp;
      break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
      // A button let go outside the canvas is never seen: leaving ends the press.
      queued.kind = QueuedEvent::MouseUp;
      break;
    default:
      queued.kind = QueuedEvent::MouseMove;
      break;
  }
  window.queue_.push_back(queued);
  return EM_TRUE;
}

EM_BOOL WebWindow::OnWheel(int, const EmscriptenWheelEvent* event, void* self) {
  auto& window = *static_cast<WebWindow*>(self);
  // DOM wheels count pixels (about 100 a notch), lines (3 a notch) or pages, and down is
  // positive; our notches are positive away from the user.
  double perNotch = 100.0;
  if (event->deltaMode == DOM_DELTA_LINE) perNotch = 3.0;
  if (event->deltaMode == DOM_DELTA_PAGE) perNotch = 1.0;
  QueuedEvent queued;
  queued.kind = QueuedEvent::Wheel;
  queued.position = window.ToPixels(event->mouse.targetX, event->mouse.targetY);
  queued.notches = static_cast<float>(-event->deltaY / perNotch);
  queued.ctrl = event->mouse.ctrlKey != 0;  // also how browsers report a touchpad pinch
  window.queue_.push_back(queued);
  return EM_TRUE;
}

EM_BOOL WebWindow::OnTouch(int type, const EmscriptenTouchEvent* event, void* self) {
  auto& window = *static_cast<WebWindow*>(self);
  QueuedEvent::Kind kind = QueuedEvent::FingerMove;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) kind = QueuedEvent::FingerDown;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) kind = QueuedEvent::FingerUp;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& touch = event->touches[i];
    if (!touch.isChanged) continue;
    QueuedEvent queued;
    queued.kind = kind;
    queued.finger = touch.identifier;
    queued.position = window.ToPixels(touch.targetX, touch.targetY);
    window.queue_.push_back(queued);
  }
  return EM_TRUE;  // no made-up mouse events, no scrolling or zooming of the page
}

EM_BOOL WebWindow::OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebWindow*>(self)->SetFocused(type == EMSCRIPTEN_EVENT_FOCUS);
  return EM_FALSE;
}

EM_BOOL WebWindow::OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  static_cast<WebWindow*>(self)->SetFocused(!event->hidden);
  return EM_FALSE;
}

const char* WebWindow::OnBeforeUnload(int, const void*, void* self) {
  // A closing tab: the same as losing focus, which saves; no "leave this page?" question.
  static_cast<WebWindow*>(self)->SetFocused(false);
  return nullptr;
}

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowOptions& options) { return WebWindow::Open(options); }

}  // namespace engine
