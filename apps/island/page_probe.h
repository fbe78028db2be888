// page_probe.h - what a test driving the browser page can read off the running game.
//
// Registers two page probes (engine/platform/web/page_probe.h) in the browser build:
//   "control" with a control's path, e.g. "Row0_3/_buyButton":
//     {"found":true,"visible":true,"interactable":true,"x":..,"y":..,"width":..,"height":..,
//      "text":".."}   (the box on the drawing buffer in pixels from the top left; the text of
//                      the first label at or below the control)
//   "state":
//     {"scene":"location1","coins":..,"diamonds":..,"levels":{"<prefs key>":level,..},"frames":..,
//      "logicMs":..,"drawMs":..}   (the game's own frame, split: the world's step, then the
//                                   draw calls; running averages in milliseconds)
// A test presses where a control is drawn (the box scaled from the drawing buffer to the
// page), the way a finger would, and reads the wallet to see what it did. Nothing in the game
// asks these; on the desktop the calls do nothing.
#pragma once

namespace game {
class GameApp;
}

namespace island {

// Points the probes at `app` (null: they answer as if nothing were loaded).
void InstallPageProbes(game::GameApp* app);
// One frame's split, for "state" (the loop calls it each frame).
void NotePageFrame(double logicMilliseconds, double drawMilliseconds);

}  // namespace island
