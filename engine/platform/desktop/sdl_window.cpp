// window_sdl.cpp - the desktop window: SDL2 with a GLES 3.0 (or GL 3.3 core) context.
#include <SDL2/SDL.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <dlfcn.h>
#include <link.h>
#endif

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/object/world.h"
#include "engine/platform/input_translator.h"
#include "engine/platform/text_input.h"
#include "engine/platform/window.h"

namespace engine {

namespace {

struct ContextKind {
  GlApi api;
  int profile;
  int major;
  int minor;
  const char* name;
};

constexpr ContextKind kEs30{GlApi::Es30, SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "GLES 3.0"};
constexpr ContextKind kCore33{GlApi::Core33, SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "GL 3.3 core"};

// SDL's video system starts with the first window and then stays up for the rest of the
// run: closing it would unload the GL driver, and a window opened later (tests open many)
// would pay for loading it again. It is restarted only to switch between the offscreen
// driver and a real display.
bool StartVideo(bool headless) {
  static bool started = false;
  static bool startedHeadless = false;
  if (started && startedHeadless == headless) return true;
  if (started) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    started = false;
  }
  if (headless)
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // back to SDL_VIDEODRIVER or SDL's own choice
  // Touches arrive as touches and the mouse as the mouse; no made-up copies of either.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error(fmt::format("Window: SDL video can't start: {}", SDL_GetError()));
    return false;
  }
  started = true;
  startedHeadless = headless;
  return true;
}

// Keeps the GL driver's libraries mapped until the process is gone. Mesa unloads its
// driver in an exit handler; whatever the driver still held then looks like a leak to the
// sanitizers' leak checker (which runs later), although it is only the driver's own
// bookkeeping. Unloading at exit buys nothing, so it is simply not done.
void PinGlDriver() {
#if defined(__linux__)
  std::vector<std::string> names;  // gathered first: no dlopen while the loader is iterated
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        const char* name = info->dlpi_name;
        if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libEGL_mesa") ||
                     std::strstr(name, "libGLX_mesa") || std::strstr(name, "libgallium")))
          static_cast<std::vector<std::string>*>(data)->push_back(name);
        return 0;
      },
      &names);
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

class SdlWindow final : public Window {
 public:
  ~SdlWindow() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
  }

  static std::unique_ptr<Window> Open(const WindowOptions& options);

  void PollEvents(PointerInput& pointers, World* world) override;
  bool CloseRequested() const override { return closeRequested_; }
  void RequestClose() override { closeRequested_ = true; }
  glm::ivec2 DrawableSize() const override { return drawableSize_; }
  uint64_t SizeVersion() const override { return sizeVersion_; }
  bool Focused() const override { return focused_; }
  bool Visible() const override { return visible_; }
  void SwapBuffers() override { SDL_GL_SwapWindow(window_); }
  void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  GlApi Api() const override { return api_; }

 private:
  bool TryContext(const WindowOptions& options, const ContextKind& kind);
  void RefreshSize();
  // Window points (SDL's mouse coordinates) to framebuffer pixels.
  glm::vec2 ToPixels(float x, float y) const { return {x * pointScale_.x, y * pointScale_.y}; }
  void HandleWindowEvent(const SDL_WindowEvent& event, PointerInput& pointers, World* world);
  void Close(World* world);
  // Starts or stops SDL's text input as a field takes or lets go of the keyboard.
  TextInput* SyncTextInput(World* world);

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GlApi api_ = GlApi::Es30;
  glm::ivec2 drawableSize_{0};
  glm::vec2 pointScale_{1.0f};   // framebuffer pixels per window point
  uint64_t sizeVersion_ = 0;
  bool focused_ = true;
  bool visible_ = true;          // no minimise or hide event since the last show or restore
  bool closeRequested_ = false;
  bool quitNotified_ = false;
  bool typing_ = false;          // SDL's text input is on (a field owns the keyboard)
  PointerTranslator translator_;
};

// The editing keys a text field takes; Text for every other key.
TextEvent::Key EditingKey(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  switch (key.sym) {
    case SDLK_BACKSPACE: return TextEvent::Backspace;
    case SDLK_DELETE: return TextEvent::Delete;
    case SDLK_LEFT: return TextEvent::Left;
    case SDLK_RIGHT: return TextEvent::Right;
    case SDLK_HOME: return TextEvent::Home;
    case SDLK_END: return TextEvent::End;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return TextEvent::Enter;
    case SDLK_TAB: return TextEvent::Tab;
    case SDLK_v: return ctrl ? TextEvent::Paste : TextEvent::Text;
    case SDLK_INSERT: return (key.mod & KMOD_SHIFT) ? TextEvent::Paste : TextEvent::Text;
    default: return TextEvent::Text;
  }
}

bool SdlWindow::TryContext(const WindowOptions& options, const ContextKind& kind) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options.headless) flags |= SDL_WINDOW_HIDDEN;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(options.size.x, 1), std::max(options.size.y, 1), flags);
  if (!window_) {
    Log::Info(fmt::format("Window: no {} window: {}", kind.name, SDL_GetError()));
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    Log::Info(fmt::format("Window: no {} context: {}", kind.name, SDL_GetError()));
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  api_ = kind.api;
  return true;
}

std::unique_ptr<Window> SdlWindow::Open(const WindowOptions& options) {
  if (!StartVideo(options.headless)) return nullptr;
  std::unique_ptr<SdlWindow> window(new SdlWindow());
  const bool ok = (!options.desktopGlOnly && window->TryContext(options, kEs30)) ||
                  window->TryContext(options, kCore33);
  if (!ok) {
    Log::Error(fmt::format("Window: no GLES 3.0 or GL 3.3 context on video driver \"{}\"",
                           SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "none"));
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->window_, window->context_);
  PinGlDriver();
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
    Log::Info("Window: vsync is not available; the frame cap paces frames");
  window->RefreshSize();
  // SDL starts with text input on; it stays off until a field asks (a phone would show its
  // keyboard otherwise).
  SDL_StopTextInput();
  Log::Info(fmt::format("Window: {} x {} on \"{}\", {} ({})", window->drawableSize_.x,
                        window->drawableSize_.y, SDL_GetCurrentVideoDriver(),
                        reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
  return window;
}

void SdlWindow::RefreshSize() {
  int pixelsX = 0, pixelsY = 0, pointsX = 0, pointsY = 0;
  SDL_GL_GetDrawableSize(window_, &pixelsX, &pixelsY);
  SDL_GetWindowSize(window_, &pointsX, &pointsY);
  const glm::ivec2 size{pixelsX, pixelsY};
  pointScale_ = {pointsX > 0 ? static_cast<float>(pixelsX) / static_cast<float>(pointsX) : 1.0f,
                 pointsY > 0 ? static_cast<float>(pixelsY) / static_cast<float>(pointsY) : 1.0f};
  if (size != drawableSize_) {
    drawableSize_ = size;
    ++sizeVersion_;
  }
}

void SdlWindow::Close(World* world) {
  closeRequested_ = true;
  if (world && !quitNotified_) {
    quitNotified_ = true;
    world->NotifyQuit();
  }
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event, PointerInput& pointers,
                                  World* world) {
  switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (focused_) break;
      focused_ = true;
      if (world) world->NotifyFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!focused_) break;
      focused_ = false;
      translator_.ReleaseAll(pointers);
      if (world) world->NotifyFocus(false);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
      RefreshSize();
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      visible_ = false;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
      visible_ = true;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      Close(world);
      break;
    default:
      break;
  }
}

TextInput* SdlWindow::SyncTextInput(World* world) {
  TextInput* text = world ? world->FindService<TextInput>() : nullptr;
  const bool wanted = text && text->Active();
  if (wanted != typing_) {
    typing_ = wanted;
    if (wanted)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }
  return wanted ? text : nullptr;
}

void SdlWindow::PollEvents(PointerInput& pointers, World* world) {
  SDL_Event event;
  const glm::vec2 pixels(drawableSize_);
  TextInput* text = SyncTextInput(world);
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        Close(world);
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        if (world) world->NotifyResume();
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window, pointers, world);
        break;
      case SDL_TEXTINPUT:
        if (text) text->Type(event.text.text);
        break;
      case SDL_KEYDOWN: {
        const SDL_Keycode key = event.key.keysym.sym;
        if (text) {
          // Held keys repeat here as they do in any text box; the chords stay out of typing.
          const TextEvent::Key editing = EditingKey(event.key.keysym);
          if (editing != TextEvent::Text) {
            text->Press(editing);
            break;
          }
        }
        const bool chord = (event.key.keysym.mod & KMOD_CTRL) && (event.key.keysym.mod & KMOD_SHIFT);
        if (chord && !event.key.repeat && key >= SDLK_a && key <= SDLK_z && world)
          if (auto* chords = world->FindService<KeyChordInput>()) chords->Press(static_cast<char>('A' + (key - SDLK_a)));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
          break;
        translator_.MouseButton(event.type == SDL_MOUSEBUTTONDOWN,
                                ToPixels(static_cast<float>(event.button.x),
                                         static_cast<float>(event.button.y)),
                                pointers);
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        translator_.MouseMove(
            ToPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)),
            pointers);
        break;
      case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const bool ctrl = (SDL_GetModState() & KMOD_CTRL) != 0;
        translator_.MouseWheel(ToPixels(static_cast<float>(x), static_cast<float>(y)), notches,
                               ctrl, pointers);
        break;
      }
      case SDL_FINGERDOWN:
        translator_.FingerDown(event.tfinger.fingerId,
                               {event.tfinger.x * pixels.x, event.tfinger.y * pixels.y}, pointers);
        break;
      case SDL_FINGERMOTION:
        translator_.FingerMove(event.tfinger.fingerId,
                               {event.tfinger.x * pixels.x, event.tfinger.y * pixels.y}, pointers);
        break;
      case SDL_FINGERUP:
        translator_.FingerUp(event.tfinger.fingerId,
                             {event.tfinger.x * pixels.x, event.tfinger.y * pixels.y}, pointers);
        break;
      default:
        break;
    }
  }
}

}  // namespace

std::unique_ptr<Window> OpenWindow(const WindowOptions& options) {
  return SdlWindow::Open(options);
}

// ---- the frame cap ----

void FrameLimiter::SetFramesPerSecond(int framesPerSecond) {
  framesPerSecond_ = std::max(framesPerSecond, 0);
  period_ = framesPerSecond_ > 0
                ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                      1.0 / static_cast<double>(framesPerSecond_)))
                : Clock::duration::zero();
  nextFrame_ = {};
}

FrameLimiter::Clock::duration FrameLimiter::Schedule(Clock::time_point now) {
  if (period_ == Clock::duration::zero()) return Clock::duration::zero();
  if (nextFrame_ == Clock::time_point{} || now >= nextFrame_ + period_) {
    // The first frame, or more than a frame behind: start the rhythm again from now.
    nextFrame_ = now + period_;
    return Clock::duration::zero();
  }
  const Clock::duration wait = now < nextFrame_ ? nextFrame_ - now : Clock::duration::zero();
  nextFrame_ += period_;
  return wait;
}

void FrameLimiter::Wait() {
  const Clock::duration wait = Schedule(Clock::now());
  if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
  const Clock::time_point wake = Clock::now();
  if (lastWake_ != Clock::time_point{}) {
    const double seconds = std::chrono::duration<double>(wake - lastWake_).count();
    lastFrameSeconds_ = std::clamp(seconds, 0.0, 0.25);
  }
  lastWake_ = wake;
}

}  // namespace engine
