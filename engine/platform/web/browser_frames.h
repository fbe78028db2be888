// browser_frames.h - the frame loop of a page: the browser's animation frame.
//
//   engine::RunBrowserFrames([loop](double seconds) { return loop->Frame(seconds); });
//   return 0;   // main returns; the page keeps running the frames
//
// A page may not loop in main: the browser shows nothing until main gives control back. So
// main hands its per-frame function over and returns; the browser then calls it once per
// display refresh (requestAnimationFrame), with the real seconds since the last call (at
// most a quarter of a second, so a tab that slept makes no giant step), until it returns
// false. Whatever the function needs must outlive main: capture it by shared ownership.
#pragma once

#include <functional>

namespace engine {

void RunBrowserFrames(std::function<bool(double realSeconds)> frame);

}  // namespace engine
