// refresh_pacer.h - which of the display's refreshes run a frame, where the display sets the
// rhythm (a browser's animation frame) and the game wants fewer frames than it gives.
//
//   engine::RefreshPacer pacer;
//   pacer.SetFramesPerSecond(20);                        // the idle rate
//   if (pacer.Due(secondsSinceLastRefresh, inputSeen)) Frame(pacer.Elapsed());
//
// A refresh runs a frame once the wanted period has nearly passed (within half a refresh, so
// 20 a second on a 60 Hz display is every third refresh, not every fourth), keeping the rate
// on average where the display's refresh doesn't divide it; the frame then steps all the
// time since the last one. Input seen since the
// last refresh runs the frame at once: a tap is never held back by the low rate. A rate of 0
// or less runs every refresh.
#pragma once

namespace engine {

class RefreshPacer {
 public:
  void SetFramesPerSecond(int framesPerSecond) { framesPerSecond_ = framesPerSecond; }
  int FramesPerSecond() const { return framesPerSecond_; }

  // One display refresh, `seconds` after the previous one. True: run a frame now.
  bool Due(double seconds, bool input);
  // Real seconds since the last frame run (valid after Due returned true).
  double Elapsed() const { return elapsed_; }

 private:
  int framesPerSecond_ = 0;
  double sinceFrame_ = 0.0;  // refresh time gathered since the last frame run
  double schedule_ = 0.0;    // the same, less the periods already run (the rhythm's phase)
  double elapsed_ = 0.0;
};

}  // namespace engine
