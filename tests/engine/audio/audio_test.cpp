// Sound without a device, sound on a file-backed device, and the synthesised sounds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <AL/al.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/audio/synth.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// OpenAL reads its configuration once, on its first call. Before any test runs, point it at
// a configuration whose only backend writes a wave file: a real device on any machine, heard
// by no one. A device name that backend doesn't know still fails to open.
// The files are named by process (CTest runs each test of this program in its own process,
// side by side) and removed when the process ends.
struct WaveDeviceFiles {
  std::filesystem::path config, wave;
  WaveDeviceFiles() {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string stem = "island-audio-test-" + std::to_string(::getpid());
    config = folder / (stem + ".conf");
    wave = folder / (stem + ".wav");
    std::ofstream out(config);
    out << "[general]\ndrivers=wave\n[wave]\nfile=" << wave.string() << "\n";
    out.close();
    setenv("ALSOFT_CONF", config.c_str(), 1);
  }
  ~WaveDeviceFiles() {
    std::error_code ignored;
    std::filesystem::remove(config, ignored);
    std::filesystem::remove(wave, ignored);
  }
};
const WaveDeviceFiles kWaveDevice;
const bool kDeviceConfigured = true;

TEST(AudioWithoutDevice, IsSilentSaysSoOnceAndEveryCallStillWorks) {
  ASSERT_TRUE(kDeviceConfigured);
  LogCapture log;
  AudioSystem audio(AudioSystem::Options{"island-no-such-device", true, 22050});
  EXPECT_FALSE(audio.HasDevice());
  EXPECT_TRUE(audio.PlayEffect("coin"));
  EXPECT_TRUE(audio.PlayEffect("click"));
  EXPECT_TRUE(audio.PlayMusic("calm"));
  EXPECT_EQ(audio.CurrentMusic(), "calm");
  EXPECT_TRUE(audio.SetVolume("master", -80.0f));
  audio.SetVolume(MixerGroup::Effects, -6.0f);
  audio.SetPaused(true);
  audio.SetPaused(false);
  EXPECT_EQ(audio.PlayingEffects(), 0);
  audio.StopMusic();
  EXPECT_EQ(audio.CurrentMusic(), "");
  EXPECT_EQ(log.Lines().size(), 1u) << "one line for the missing device, nothing for the calls";
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Info);
  EXPECT_TRUE(log.Contains("no sound device"));

  // Wrong names are errors whether or not there is a device.
  EXPECT_FALSE(audio.PlayEffect("trumpet"));
  EXPECT_FALSE(audio.PlayMusic("polka"));
  EXPECT_FALSE(audio.SetVolume("voices", 0.0f));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no sound effect \"trumpet\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no music \"polka\""));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "no mixer group \"voices\""));
}

TEST(AudioVolumes, DecibelsClampAndMinusEightyIsSilence) {
  AudioSystem audio(AudioSystem::Options{"", false, 22050});
  const struct {
    float set, kept, gain;
  } cases[] = {
      {0.0f, 0.0f, 1.0f},  {-6.0206f, -6.0206f, 0.5f}, {-20.0f, -20.0f, 0.1f},
      {-80.0f, -80.0f, 0.0f}, {-200.0f, -80.0f, 0.0f},  {12.0f, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    audio.SetVolume(MixerGroup::Music, c.set);
    EXPECT_FLOAT_EQ(audio.Volume(MixerGroup::Music), c.kept) << c.set;
    EXPECT_NEAR(AudioSystem::DecibelsToGain(audio.Volume(MixerGroup::Music)), c.gain, 1e-4f) << c.set;
  }
  EXPECT_FLOAT_EQ(audio.Volume(MixerGroup::Master), 0.0f) << "groups are separate";
}

TEST(AudioWithDevice, PlaysEffectsAndMusicAndAppliesTheGroupGains) {
  AudioSystem audio(AudioSystem::Options{"", true, 22050});
  if (!audio.HasDevice()) GTEST_SKIP() << "this OpenAL has no wave-file backend";
  EXPECT_TRUE(audio.PlayEffect("levelup"));
  EXPECT_TRUE(audio.PlayEffect("reward"));
  EXPECT_EQ(audio.PlayingEffects(), 2);
  // More at once than there are voices: the oldest gives way, nothing fails.
  for (int i = 0; i < AudioSystem::kEffectVoices + 3; ++i) EXPECT_TRUE(audio.PlayEffect("coin"));
  EXPECT_EQ(audio.PlayingEffects(), AudioSystem::kEffectVoices);

  audio.SetVolume("master", -80.0f);
  ALfloat listener = -1.0f;
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_FLOAT_EQ(listener, 0.0f);
  audio.SetVolume("master", 0.0f);
  alGetListenerf(AL_GAIN, &listener);
  EXPECT_FLOAT_EQ(listener, 1.0f);

  EXPECT_TRUE(audio.PlayMusic("bright"));
  audio.SetPaused(true);
  EXPECT_EQ(audio.PlayingEffects(), 0);
  audio.SetPaused(false);
  EXPECT_EQ(audio.PlayingEffects(), AudioSystem::kEffectVoices);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST(Synthesis, EverySoundIsAudibleShortAndStartsAndEndsQuietly) {
  constexpr int kRate = 22050;
  struct Sound {
    std::string name;
    std::vector<int16_t> pcm;
    double maxSeconds;
  };
  std::vector<Sound> sounds;
  for (std::string_view name : EffectNames()) sounds.push_back({std::string(name), SynthesizeEffect(name, kRate), 1.5});
  for (std::string_view name : MusicNames()) sounds.push_back({std::string(name), SynthesizeMusic(name, kRate), 12.0});
  ASSERT_EQ(sounds.size(), 8u);
  for (const Sound& sound : sounds) {
    SCOPED_TRACE(sound.name);
    ASSERT_FALSE(sound.pcm.empty());
    EXPECT_LE(sound.pcm.size(), static_cast<size_t>(sound.maxSeconds * kRate));
    int peak = 0;
    for (int16_t s : sound.pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 10000) << "clearly audible";
    EXPECT_LT(peak, 32767) << "never clipped";
    // The last samples fade to (almost) nothing, so a sound stops - and a loop wraps - without a click.
    EXPECT_LT(std::abs(static_cast<int>(sound.pcm.back())), 400);
    EXPECT_LT(std::abs(static_cast<int>(sound.pcm.front())), 400);
  }
  EXPECT_NE(SynthesizeEffect("coin", kRate), SynthesizeEffect("click", kRate));
  EXPECT_TRUE(SynthesizeEffect("trumpet", kRate).empty());
  EXPECT_TRUE(SynthesizeEffect("coin", 100).empty());
}

}  // namespace
}  // namespace engine
