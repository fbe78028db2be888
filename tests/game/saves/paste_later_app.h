// paste_later_app.h - the options of a game whose device answers a paste on a later frame, as
// a browser does (so a refused paste can be shown), offline, saving in `saveDir`.
//
//   engine::ScriptedDevice* device = nullptr;
//   game::GameApp app(test::PasteLaterOptions(folder.Path(), device));
//   ASSERT_TRUE(app.Start());  // device is set from here on
#pragma once

#include <memory>
#include <filesystem>

#include "engine/platform/scripted_device.h"
#include "game/app/game_app.h"

namespace test {

// `device` must outlive the app: it is set when the app makes its device.
inline game::GameAppOptions PasteLaterOptions(const std::filesystem::path& saveDir, engine::ScriptedDevice*& device) {
  game::GameAppOptions options;
  options.saveDir = saveDir;
  options.makeDevice = [&device] {
    auto made = std::make_unique<engine::ScriptedDevice>();
    made->pasteAnswersLater = true;
    device = made.get();
    return made;
  };
  options.offline = true;
  return options;
}

}  // namespace test
