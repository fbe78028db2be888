// audio_manager.h - a one-shot sound player with four authored sounds.
//
//   { "type": "AudioManager", "_puckCollision": "click", "_goal": "reward",
//     "_lostGame": "click", "_wonGame": "levelup" }
//   audioManager->PlayGoal();
//
// Sounds are effect names of the audio system (engine/audio); an empty name plays nothing.
// Without an audio system (tests, a run without sound) nothing plays and nothing fails.
#pragma once

#include <string>

#include "engine/object/component.h"

namespace game {

class AudioManager : public engine::Component {
 public:
  std::string _puckCollision = "click";
  std::string _goal = "reward";
  std::string _lostGame = "click";
  std::string _wonGame = "levelup";

  // Each plays its sound once; false when nothing could play.
  bool PlayPuckCollision() { return Play(_puckCollision); }
  bool PlayGoal() { return Play(_goal); }
  bool PlayLostGame() { return Play(_lostGame); }
  bool PlayWonGame() { return Play(_wonGame); }

  void Load(engine::Fields& fields) override;

 private:
  bool Play(const std::string& sound);
};

}  // namespace game
