// browser_frames.h - the frame loop of a page: the browser's animation frame.
//
//   engine::RunBrowserFrames([loop](double seconds) {
//     const bool more = loop->Frame(seconds);
//     engine::SetBrowserFrameRate(loop->FramesPerSecond());   // the idle rate, or the full one
//     return more;
//   });
//   return 0;   // main returns; the page keeps running the frames
//
// A page may not loop in main: the browser shows nothing until main gives control back. So
// main hands its per-frame function over and returns; the browser then calls it once per
// display refresh (requestAnimationFrame), with the real seconds since the last call (at
// most a quarter of a second, so a tab that slept makes no giant step), until it returns
// false. Whatever the function needs must outlive main: capture it by shared ownership.
//
// Battery: with a rate set, refreshes in between are skipped (engine/platform/refresh_pacer.h)
// and the frame steps the whole time since the last one. Any input the page sees (pointer,
// touch, wheel, keys; listened for on the window, before the canvas) runs the next refresh's
// frame at once, so the frame that reads the input also brings the full rate back.
#pragma once

#include <functional>

namespace engine {

void RunBrowserFrames(std::function<bool(double realSeconds)> frame);
// The frames a second wanted from now on; 0 or less: one every display refresh.
void SetBrowserFrameRate(int framesPerSecond);

}  // namespace engine
