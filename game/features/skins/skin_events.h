// skin_events.h - the season's announcements of a look or a tune, per world.
//
//   SkinEvents::Of(world).OnSkinChange.Subscribe(Lifetime(), [this](const std::string& name, int32_t id, bool save) {...});
//   SkinEvents::Of(world).OnSkinChange.Raise("season", 1, true);   // every holder named "season" shows variant 1
//
// The battle pass raises them (a claimed skin, a preview, the settings' choice); the skin
// holders listen to OnSkinChange. save false is a preview: the look changes for the run but
// nothing is stored. OnMusicChange tells of a music theme unlocked (id = the theme).
#pragma once

#include <cstdint>
#include <string>

#include "engine/signal/signal.h"

namespace engine {
class World;
}

namespace game {

struct SkinEvents {
  static SkinEvents& Of(engine::World& world);

  engine::Signal<const std::string&, int32_t, bool> OnSkinChange;
  engine::Signal<const std::string&, int32_t, bool> OnMusicChange;
};

}  // namespace game
