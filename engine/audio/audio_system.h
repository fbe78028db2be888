// audio_system.h - sound effects and music through OpenAL, with mixer groups.
//
//   engine::AudioSystem& audio = engine::AudioSystem::Of(world);   // opens the device once
//   audio.PlayEffect("coin");
//   audio.SetVolume("master", soundOn ? 0.0f : -80.0f);
//   audio.PlayMusic("calm");
//
// Groups: Master scales everything, Music the music loop, Effects the short sounds; a sound's
// loudness is master gain x group gain. Volumes are decibels in [-80, 0]: 0 plays a sound as it
// was made, -80 (or anything lower) is silence; values outside are clamped.
//
// The effects ("click", "coin", "levelup", "reward") are synthesised when the device opens;
// a music loop ("calm", "bright") the first time it is asked for. Up to kEffectVoices effects
// sound at once; a further one takes over the voice that started longest ago.
//
// No device: when OpenAL can't open one (no sound card, a CI machine, a device name that does
// not exist) or Options::openDevice is false, one information line is logged and every call
// still works (and keeps the volumes and the current music), it just makes no sound. Unknown
// effect, music or group names log an error and do nothing. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

enum class MixerGroup { Master, Music, Effects };

class AudioSystem {
 public:
  static constexpr float kSilentDecibels = -80.0f;
  static constexpr float kFullDecibels = 0.0f;
  static constexpr int kEffectVoices = 8;

  struct Options {
    std::string deviceName;   // empty: the system's default device
    bool openDevice = true;   // false: silent on purpose
    int sampleRate = 44100;   // of the synthesised sounds
  };

  AudioSystem();
  explicit AudioSystem(Options options);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // The world's audio service; made with the default device when the world has none.
  static AudioSystem& Of(World& world);

  bool HasDevice() const { return device_ != nullptr; }

  // ---- volumes ----
  void SetVolume(MixerGroup group, float decibels);
  float Volume(MixerGroup group) const;
  // By name: "master", "music" or "effects". False (and an error) for another name.
  bool SetVolume(std::string_view group, float decibels);
  // 10^(dB / 20), and exactly 0 at -80 dB and below.
  static float DecibelsToGain(float decibels);

  // ---- sounds ----
  // False (and an error) for an unknown name; true otherwise, with or without a device.
  bool PlayEffect(std::string_view name);
  // Starts the loop (from its start; the same loop again keeps playing). An empty name stops the
  // music. False (and an error) for an unknown name.
  bool PlayMusic(std::string_view name);
  void StopMusic();
  const std::string& CurrentMusic() const { return music_; }
  // Pauses every sound (focus lost) and resumes them.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // Effects sounding right now (0 without a device).
  int PlayingEffects() const;

 private:
  struct Loop {
    std::string name;
    uint32_t buffer = 0;
  };

  void Open();
  void Close();
  void ApplyGains();
  uint32_t MusicBuffer(std::string_view name);
  bool Use() const;  // makes our context current; false without a device
  static bool KnownMusic(std::string_view name);

  Options options_;
  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  std::array<float, 3> decibels_{0.0f, 0.0f, 0.0f};  // by MixerGroup
  std::vector<uint32_t> effectBuffers_;  // by EffectNames() order
  std::array<uint32_t, kEffectVoices> voices_{};
  std::array<uint64_t, kEffectVoices> voiceStarted_{};  // play order of each voice, for stealing
  uint64_t plays_ = 0;
  uint32_t musicSource_ = 0;
  std::vector<Loop> loops_;
  std::string music_;
  bool paused_ = false;
};

}  // namespace engine
