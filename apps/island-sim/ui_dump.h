// ui_dump.h - what a player could see and press, as JSON lines, for island-sim --ui-dump.
//
//   sim::WriteUiDump(world, "ui.jsonl");   // after the last frame, before quitting
//
// One line per control of every active canvas, in tree order (parents before children):
//   {"path":"Row2_3/_buyButton","kind":"button","text":"Buy","visible":true,"interactable":true}
// A control is an active interface object that carries one of:
//   button, toggle, slider, scroll, dropdown   the engine's controls
//   field                                      a text field (a "type" line of --script fills it)
//   touch                                      raw pointer events (a tap area, a linked text)
//   label                                      any text, even an empty one
//   image                                      a picture with a sprite (icons); "sprite" names it
// so every button and every text of the screen has its line. Plain quads without a sprite
// (backings, bars, shadows) are left out: they are neither read nor pressed.
//   path          the shortest tail of the object's path that UiSystem lookups (and --script)
//                 find this very object by and whose first name no other active object has:
//                 its own name when that is unique, else with as many parents in front as it
//                 takes ("Row2_3/_buyButton"); a number never stands alone: it keeps its list
//                 in front ("_upgradesNavigationButtons/0"). When no parent's name is unique either, the
//                 shortest tail that still finds it; the full path when none does (lookups
//                 then find the first of the namesakes)
//   text          a label's visible text (markup removed); a control's first label below it
//   visible       shown on screen now (laid out, not hidden, not faded out)
//   interactable  a control that would act on a press now; always false for labels and images
// An object with a control and a label lists as the control. Objects of scroll lists outside
// the viewport are listed too (visible tells whether they are in view).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace sim {

// The lines of the dump, one JSON object each.
std::vector<nlohmann::ordered_json> UiDumpLines(engine::World& world);
// False (logged) when the file can't be written.
bool WriteUiDump(engine::World& world, const std::string& file);

}  // namespace sim
