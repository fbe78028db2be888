/*
 * Plays named sound effects and one looping piece of music through OpenAL, from samples
 * synthesized in code. Effects are all built when the device opens, while music is built on first
 * use and kept. Calls that touch OpenAL after setup first go through Use, which reports whether
 * there is a device and makes this object's context current. Without a device the volumes, the
 * music name and the paused flag are still tracked and known names still succeed, so callers need
 * no special case for silence.
 */
#include "engine/audio/audio_system.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/synth.h"
#include "engine/log/log.h"
#include "engine/object/world.h"

namespace engine {
namespace {

constexpr const char* kNoDeviceLine = "Audio: no sound device, the game plays silently";

int IndexOf(std::span<const std::string_view> names, std::string_view name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  return -1;
}

ALuint MakeBuffer(const std::vector<int16_t>& pcm, int sampleRate) {
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
               sampleRate);
  return buffer;
}

}  // namespace

AudioSystem::AudioSystem() : AudioSystem(Options{}) {}

AudioSystem::AudioSystem(Options options) : options_(std::move(options)) {
  // Must come before Open, which synthesizes the effects at this rate and gives OpenAL the same
  // number.
  options_.sampleRate = std::clamp(options_.sampleRate, 8000, 96000);
  Open();
}

AudioSystem::~AudioSystem() { Close(); }

// Makes the world's audio system on first request, with default options; later calls find that
// same one.
AudioSystem& AudioSystem::Of(World& world) {
  if (AudioSystem* audio = world.FindService<AudioSystem>()) return *audio;
  return *world.SetService(std::make_unique<AudioSystem>());
}

// ---- device --------------------------------------------------------------------------------

void AudioSystem::Open() {
  if (!options_.openDevice) {
    Log::Info(kNoDeviceLine);
    return;
  }
  // A null name asks OpenAL for the system's default device.
  ALCdevice* device = alcOpenDevice(options_.deviceName.empty() ? nullptr : options_.deviceName.c_str());
  ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
  // Undoes whatever part succeeded and leaves device_ unset, which is what Use and Close test. A
  // missing device is logged as information because the game goes on without sound.
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
    Log::Info(kNoDeviceLine);
    return;
  }
  device_ = device;
  context_ = context;

  // Buffers are stored in the order of EffectNames, so the index PlayEffect finds for a name also
  // picks its buffer. Keep the two in step.
  for (std::string_view name : EffectNames())
    effectBuffers_.push_back(MakeBuffer(SynthesizeEffect(name, options_.sampleRate), options_.sampleRate));
  alGenSources(kEffectVoices, voices_.data());
  alGenSources(1, &musicSource_);
  alSourcei(musicSource_, AL_LOOPING, AL_TRUE);
  // Sounds are not placed in space: every voice plays at the listener.
  for (ALuint source : voices_) alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(musicSource_, AL_SOURCE_RELATIVE, AL_TRUE);
  ApplyGains();
  if (const ALenum error = alGetError(); error != AL_NO_ERROR)
    Log::Error(fmt::format("Audio: setting up the sound device failed (OpenAL error {:#x})", error));
  Log::Info(fmt::format("Audio: playing on \"{}\"", alcGetString(device, ALC_DEVICE_SPECIFIER)));
}

// The context is made current first because another system's may be. Sources go before buffers,
// since OpenAL refuses to delete a buffer that a source still uses, and the context goes before
// its device.
void AudioSystem::Close() {
  if (!device_) return;
  alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  alSourceStopv(kEffectVoices, voices_.data());
  alSourceStop(musicSource_);
  alDeleteSources(kEffectVoices, voices_.data());
  alDeleteSources(1, &musicSource_);
  if (!effectBuffers_.empty())
    alDeleteBuffers(static_cast<ALsizei>(effectBuffers_.size()), effectBuffers_.data());
  for (const Loop& loop : loops_) alDeleteBuffers(1, &loop.buffer);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  device_ = nullptr;
  context_ = nullptr;
}

// ---- volumes -------------------------------------------------------------------------------

float AudioSystem::DecibelsToGain(float decibels) {
  // Written as a negated comparison so that NaN also gives silence. The floor itself gives exactly
  // 0, not a very small gain.
  if (!(decibels > kSilentDecibels)) return 0.0f;
  // Decibels are on the amplitude scale, where 0 dB is a gain of 1 and -6 dB is about 0.5.
  return std::pow(10.0f, std::min(decibels, kFullDecibels) / 20.0f);
}

void AudioSystem::SetVolume(MixerGroup group, float decibels) {
  // NaN has to be replaced here because std::clamp would let it through into the stored volume.
  if (std::isnan(decibels)) decibels = kSilentDecibels;
  decibels_[static_cast<size_t>(group)] = std::clamp(decibels, kSilentDecibels, kFullDecibels);
  ApplyGains();
}

float AudioSystem::Volume(MixerGroup group) const { return decibels_[static_cast<size_t>(group)]; }

bool AudioSystem::SetVolume(std::string_view group, float decibels) {
  if (group == "master") SetVolume(MixerGroup::Master, decibels);
  else if (group == "music") SetVolume(MixerGroup::Music, decibels);
  else if (group == "effects") SetVolume(MixerGroup::Effects, decibels);
  else {
    Log::Error(fmt::format("Audio: no mixer group \"{}\" (master, music, effects)", group));
    return false;
  }
  return true;
}

// False means there is no device and the caller must skip its OpenAL calls.
bool AudioSystem::Use() const {
  if (!device_) return false;
  // Several systems may share the process (tests); OpenAL calls go to the current context.
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(static_cast<ALCcontext*>(context_));
  return true;
}

void AudioSystem::ApplyGains() {
  if (!Use()) return;
  alListenerf(AL_GAIN, DecibelsToGain(Volume(MixerGroup::Master)));
  const float effects = DecibelsToGain(Volume(MixerGroup::Effects));
  for (ALuint source : voices_) alSourcef(source, AL_GAIN, effects);
  alSourcef(musicSource_, AL_GAIN, DecibelsToGain(Volume(MixerGroup::Music)));
}

// ---- sounds --------------------------------------------------------------------------------

bool AudioSystem::KnownMusic(std::string_view name) { return IndexOf(MusicNames(), name) >= 0; }

bool AudioSystem::PlayEffect(std::string_view name) {
  const int index = IndexOf(EffectNames(), name);
  if (index < 0) {
    Log::Error(fmt::format("Audio: no sound effect \"{}\"", name));
    return false;
  }
  // An effect asked for during a pause is dropped, not queued. The result is still true, as it
  // only tells whether the name is known.
  if (paused_ || !Use()) return true;
  // A free voice, else the one that started longest ago.
  size_t chosen = 0;
  // The first voice that isn't playing wins at once. If all play, with start numbers 5, 3 and 4,
  // the choice moves from the first voice to the second and stays there, cutting off the oldest
  // sound.
  for (size_t v = 0; v < voices_.size(); ++v) {
    ALint state = AL_STOPPED;
    alGetSourcei(voices_[v], AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      chosen = v;
      break;
    }
    if (voiceStarted_[v] < voiceStarted_[chosen]) chosen = v;
  }
  const ALuint voice = voices_[chosen];
  // OpenAL doesn't allow a new buffer on a source that is playing, so the voice is stopped first.
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, static_cast<ALint>(effectBuffers_[index]));
  alSourcePlay(voice);
  voiceStarted_[chosen] = ++plays_;
  return true;
}

// Synthesizes a piece once per name and keeps the buffer until Close, so returning to earlier
// music costs only a search. PlayMusic checks the name beforehand.
uint32_t AudioSystem::MusicBuffer(std::string_view name) {
  for (const Loop& loop : loops_)
    if (loop.name == name) return loop.buffer;
  loops_.push_back({std::string(name), MakeBuffer(SynthesizeMusic(name, options_.sampleRate), options_.sampleRate)});
  return loops_.back().buffer;
}

bool AudioSystem::PlayMusic(std::string_view name) {
  if (name.empty()) {
    StopMusic();
    return true;
  }
  if (!KnownMusic(name)) {
    Log::Error(fmt::format("Audio: no music \"{}\"", name));
    return false;
  }
  // Asking again for the current music leaves it running instead of starting it over.
  if (music_ == name) return true;
  music_ = std::string(name);
  if (!Use()) return true;
  alSourceStop(musicSource_);
  alSourcei(musicSource_, AL_BUFFER, static_cast<ALint>(MusicBuffer(name)));
  // While paused, the new piece is only attached; SetPaused(false) starts it.
  if (!paused_) alSourcePlay(musicSource_);
  return true;
}

void AudioSystem::StopMusic() {
  // Forgetting the name lets a later PlayMusic of the same piece start it again, and keeps the end
  // of a pause from playing it.
  music_.clear();
  if (!Use()) return;
  alSourceStop(musicSource_);
  alSourcei(musicSource_, AL_BUFFER, 0);
}

void AudioSystem::SetPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  if (!Use()) return;
  if (paused) {
    alSourcePausev(kEffectVoices, voices_.data());
    alSourcePause(musicSource_);
    return;
  }
  // Only paused voices are resumed, because playing a stopped one would repeat an effect that had
  // already ended.
  for (ALuint voice : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED) alSourcePlay(voice);
  }
  // Continues music that was paused midway, or starts from the beginning a piece chosen during the
  // pause.
  if (!music_.empty()) alSourcePlay(musicSource_);
}

int AudioSystem::PlayingEffects() const {
  if (!Use()) return 0;
  int playing = 0;
  for (ALuint voice : voices_) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++playing;
  }
  return playing;
}

}  // namespace engine
