// audio_manager.cpp - one-shot sounds.
#include "game/world/audio_manager.h"

#include "engine/audio/audio_system.h"
#include "engine/object/world.h"
#include "engine/scene/fields.h"

namespace game {

void AudioManager::Load(engine::Fields& f) {
  _puckCollision = f.String("_puckCollision", _puckCollision);
  _goal = f.String("_goal", _goal);
  _lostGame = f.String("_lostGame", _lostGame);
  _wonGame = f.String("_wonGame", _wonGame);
}

// An empty name returns before the service lookup. A missing audio system and an effect that
// PlayEffect turns down give the same false, so callers cannot tell them apart.
bool AudioManager::Play(const std::string& sound) {
  if (sound.empty()) return false;
  engine::AudioSystem* audio = GetWorld().FindService<engine::AudioSystem>();
  return audio && audio->PlayEffect(sound);
}

}  // namespace game
