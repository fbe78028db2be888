// The desktop's rumble: the first SDL game controller that has it.
#include <SDL.h>

#include <algorithm>

#include <fmt/format.h>

#include "engine/log/log.h"
#include "engine/platform/haptics.h"
#include "engine/platform/platform.h"

namespace engine {
namespace {

// Maps 0 to 1 onto SDL's 16-bit motor range, dropping the fraction: 0.5 gives 32767. Clamping
// first keeps the cast in range.
Uint16 Motor(float strength) { return static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 65535.0f); }

// Owns the open controller it is given and closes it on destruction. The motors are stopped while
// the handle is still valid, and the subsystem is shut down last.
class SdlRumbleDevice final : public RumbleDevice {
 public:
  SdlRumbleDevice(SDL_GameController* controller, bool startedControllers)
      : controller_(controller), startedControllers_(startedControllers) {}
  ~SdlRumbleDevice() override {
    Stop();
    SDL_GameControllerClose(controller_);
    if (startedControllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }

  void Rumble(float low, float high, double seconds) override {
    // At least 1 ms, so a very short pulse isn't cut to zero: 0.0004 s becomes 1, and 0.25 s
    // becomes 250.
    const Uint32 milliseconds = static_cast<Uint32>(std::max(1.0, seconds * 1000.0));
    SDL_GameControllerRumble(controller_, Motor(low), Motor(high), milliseconds);
  }
  void Stop() override { SDL_GameControllerRumble(controller_, 0, 0, 0); }

 private:
  SDL_GameController* controller_;
  bool startedControllers_;  // we started SDL's controller subsystem, so we stop it
};

}  // namespace

std::unique_ptr<RumbleDevice> OpenPlatformRumbleDevice() {
  bool started = false;
  // A subsystem that was already running belongs to someone else, so it is neither started nor
  // stopped here.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Info(fmt::format("Haptics: no game controller support ({}); patterns are only recorded",
                            SDL_GetError()));
      return nullptr;
    }
    started = true;
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(i);
    if (!controller) continue;
    if (SDL_GameControllerHasRumble(controller)) {
      Log::Info(fmt::format("Haptics: rumble on \"{}\"", SDL_GameControllerName(controller)));
      // The device takes over both the handle and the duty to stop the subsystem.
      return std::make_unique<SdlRumbleDevice>(controller, started);
    }
    // A controller without rumble is released before the next one is tried.
    SDL_GameControllerClose(controller);
  }
  Log::Info("Haptics: no game controller with rumble; patterns are only recorded");
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  return nullptr;
}

}  // namespace engine
