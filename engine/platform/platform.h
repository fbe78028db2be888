// platform.h - what the platform backend linked into a program provides.
//
//   std::unique_ptr<engine::Device> device = engine::MakePlatformDevice(engine::PlatformSaveFolder());
//
// The engine core and the game call only these and the interfaces they return; exactly one
// backend defines them: engine/platform/desktop/ (the engine-desktop target) for the window,
// the headless runner and the tests, engine/platform/web/ later for the browser. A program
// that links no backend fails to link, never to run.
#pragma once

#include <filesystem>
#include <memory>

namespace engine {

class Device;
class HttpClient;
class PreferenceStore;
class RumbleDevice;

// Where this user's save store and device id are kept. Desktop: $XDG_DATA_HOME/island, else
// $HOME/.local/share/island, else ./island-save.
std::filesystem::path PlatformSaveFolder();

// The device's facts. `saveFolder` keeps what must stay the same between runs (the device id);
// empty means keep nothing.
std::unique_ptr<Device> MakePlatformDevice(const std::filesystem::path& saveFolder);

std::unique_ptr<HttpClient> MakePlatformHttpClient();

// The save store kept in `saveFolder`. Never null: when the folder can't hold a store, one
// that lives in memory (the reason is logged).
std::unique_ptr<PreferenceStore> OpenPlatformPreferenceStore(const std::filesystem::path& saveFolder);

// A rumble device to play haptic patterns on; null when there is none (logged as information).
std::unique_ptr<RumbleDevice> OpenPlatformRumbleDevice();

}  // namespace engine
