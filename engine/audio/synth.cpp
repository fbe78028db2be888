/*
 * Builds short effects and looping tunes as mono 16-bit samples computed from oscillators. A name
 * and a sample rate come in through SynthesizeEffect or SynthesizeMusic, which pick a function for
 * that sound; it makes a Mix of fixed length, adds overlapping notes into the float buffer with
 * Note, and calls Finish last to scale and convert the sum. Nothing is shared between calls and
 * the noise is seeded from its arguments, so the same name and rate give the same samples.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

constexpr double kTau = 6.283185307179586;
// Adding a name takes two steps, here as in kMusic: an entry in the list and a branch in the
// matching Synthesize function. A name listed without its branch would come back as an empty
// vector.
constexpr std::string_view kEffects[] = {"click", "coin", "levelup", "reward"};
constexpr std::string_view kMusic[] = {"calm", "bright", "winter", "festive"};

enum class Wave { Sine, Triangle, Soft, Noise };

// Note frequencies (equal temperament, A4 = 440 Hz) by name, for readable tunes below.
double Hz(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }
// Semitone offsets to pass to Hz, so transposing is plain addition: C5 is 3, about 523 Hz, and C5
// + 12 doubles that to C6.
constexpr int A3 = -12, B3 = -10, C4 = -9, D4 = -7, E4 = -5, F3 = -16, G3 = -14, G4 = -2, A4 = 0,
              B4 = 2, C5 = 3, D5 = 5, E5 = 7, F4 = -4, G5 = 10, B5 = 14, C6 = 15, D6 = 17, E6 = 19,
              G6 = 22, B6 = 26;

struct Mix {
  int rate;
  std::vector<float> samples;

  Mix(int sampleRate, double seconds)
      : rate(sampleRate), samples(static_cast<size_t>(seconds * sampleRate), 0.0f) {}

  // One note: a linear attack, an exponential decay (none when decay <= 0) and a 10 ms fade
  // at its end, so it stops without a click.
  void Note(double start, double length, double frequency, float amplitude, Wave wave, double attack,
            double decay) {
    const size_t first = static_cast<size_t>(start * rate);
    const size_t count = static_cast<size_t>(length * rate);
    // For noise the frequency is no pitch: it only picks the starting state here, so two noise
    // notes of equal frequency run through the same random sequence.
    uint32_t noise = 0x9E3779B9u ^ static_cast<uint32_t>(frequency * 1000.0);
    // A note running past the end of the buffer is cut there without its fade, so start plus
    // length has to stay within the length of the Mix.
    for (size_t i = 0; i < count && first + i < samples.size(); ++i) {
      const double t = static_cast<double>(i) / rate;
      double envelope = attack > 0.0 ? std::min(1.0, t / attack) : 1.0;
      if (decay > 0.0) envelope *= std::exp(-t / decay);
      // Stays 1 until 10 ms before the end, then falls in a straight line: with 5 ms left it is
      // 0.5. Without it a note with no decay would stop at full level.
      envelope *= std::clamp((length - t) / 0.01, 0.0, 1.0);
      const double phase = std::fmod(t * frequency, 1.0);
      double value = 0.0;
      switch (wave) {
        case Wave::Sine: value = std::sin(kTau * phase); break;
        case Wave::Triangle: value = 1.0 - 4.0 * std::abs(phase - 0.5); break;
        case Wave::Soft:  // a rounded square: the first odd harmonics only
          value = std::sin(kTau * phase) + std::sin(3.0 * kTau * phase) / 3.0 + std::sin(5.0 * kTau * phase) / 5.0;
          value *= 0.8;
          break;
        case Wave::Noise:
          noise = noise * 1664525u + 1013904223u;
          // The shift leaves 24 bits, 0 to 16777215; dividing by 2^23 and subtracting 1 maps them
          // to -1 up to just below 1.
          value = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
          break;
      }
      samples[first + i] += static_cast<float>(value * envelope * amplitude);
    }
  }

  // Scales the whole mix so its loudest sample lands on peak, which makes the amplitudes given to
  // Note relative weights, not final levels. With a loudest sum of 1.4 and a peak of 0.7 every
  // sample is halved. A silent or empty mix gets gain 0, avoiding a division by zero.
  std::vector<int16_t> Finish(float peak) const {
    float loudest = 0.0f;
    for (float s : samples) loudest = std::max(loudest, std::abs(s));
    const float gain = loudest > 0.0f ? peak / loudest : 0.0f;
    std::vector<int16_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      out[i] = static_cast<int16_t>(std::clamp(samples[i] * gain, -1.0f, 1.0f) * 32767.0f);
    return out;
  }
};

// ---- effects -------------------------------------------------------------------------------

std::vector<int16_t> Click(int rate) {
  Mix mix(rate, 0.035);
  mix.Note(0.0, 0.035, 1800.0, 0.7f, Wave::Sine, 0.001, 0.006);
  mix.Note(0.0, 0.02, 1.0, 0.25f, Wave::Noise, 0.0005, 0.004);
  return mix.Finish(0.6f);
}

std::vector<int16_t> Coin(int rate) {
  Mix mix(rate, 0.34);
  mix.Note(0.0, 0.08, Hz(B5), 0.5f, Wave::Soft, 0.002, 0.0);
  mix.Note(0.075, 0.26, Hz(E6), 0.5f, Wave::Soft, 0.002, 0.09);
  return mix.Finish(0.7f);
}

std::vector<int16_t> LevelUp(int rate) {
  Mix mix(rate, 0.85);
  const int notes[] = {C5, E5, G5, C6};
  for (int i = 0; i < 4; ++i) {
    const double start = i * 0.09;
    // The last note starts at 0.27 s and gets the remaining 0.58 s, so it rings out to the end of
    // the buffer.
    const double length = i == 3 ? 0.85 - start : 0.3;
    mix.Note(start, length, Hz(notes[i]), 0.5f, Wave::Triangle, 0.005, i == 3 ? 0.25 : 0.12);
  }
  return mix.Finish(0.7f);
}

std::vector<int16_t> Reward(int rate) {
  Mix mix(rate, 1.1);
  for (int note : {G4, B4, D5}) mix.Note(0.0, 1.1, Hz(note), 0.22f, Wave::Sine, 0.05, 0.45);
  const int sparkle[] = {G5, B5, D6, G6, B6};
  for (int i = 0; i < 5; ++i) mix.Note(0.05 + i * 0.065, 0.4, Hz(sparkle[i]), 0.3f, Wave::Triangle, 0.003, 0.1);
  return mix.Finish(0.7f);
}

// ---- music ---------------------------------------------------------------------------------

// Four bars of `barSeconds`: a soft pad of each chord and plucked chord notes an octave up.
std::vector<int16_t> Loop(int rate, const std::array<std::array<int, 3>, 4>& chords, double barSeconds,
                          int plucksPerBar) {
  Mix mix(rate, barSeconds * 4.0);
  const double pluck = barSeconds / plucksPerBar;
  for (int bar = 0; bar < 4; ++bar) {
    const double start = bar * barSeconds;
    for (int note : chords[bar]) mix.Note(start, barSeconds, Hz(note), 0.16f, Wave::Sine, 0.3, barSeconds * 0.6);
    for (int p = 0; p < plucksPerBar; ++p) {
      // With 8 plucks the chord indices run 0 1 2 1 1 2 0 1: each fourth pluck takes the middle
      // note, the others follow p % 3.
      const int note = chords[bar][(p % 4 == 3) ? 1 : p % 3] + 12;
      mix.Note(start + p * pluck, pluck, Hz(note), 0.12f, Wave::Triangle, 0.004, pluck * 0.45);
    }
  }
  return mix.Finish(0.5f);
}

// Winter: a slow minor pad with a music-box melody and a soft sleigh-bell shimmer on the beats.
std::vector<int16_t> Winter(int rate) {
  constexpr double bar = 2.4;
  Mix mix(rate, bar * 4.0);
  const std::array<std::array<int, 3>, 4> chords{{{A3, C4, E4}, {F3, A3, C4}, {C4, E4, G4}, {G3, B3, D4}}};
  const int melody[16] = {E5, D5, C5, B4, C5, A4, C5, E5, G5, E5, D5, C5, D5, B4, G4, B4};
  for (int b = 0; b < 4; ++b) {
    const double start = b * bar;
    for (int note : chords[b]) mix.Note(start, bar, Hz(note), 0.14f, Wave::Sine, 0.6, bar * 0.8);
    for (int n = 0; n < 4; ++n) {
      const double at = start + n * bar / 4.0;
      mix.Note(at, bar / 4.0, Hz(melody[b * 4 + n] + 12), 0.11f, Wave::Sine, 0.002, 0.25);
      mix.Note(at, 0.12, 1.0, 0.03f, Wave::Noise, 0.001, 0.03);
    }
  }
  return mix.Finish(0.5f);
}

// Festive: a brisk major bounce, bass on the beat and a bright chord stab between.
std::vector<int16_t> Festive(int rate) {
  constexpr double bar = 1.6;
  Mix mix(rate, bar * 4.0);
  const std::array<std::array<int, 3>, 4> chords{{{C4, E4, G4}, {F3, A3, C4}, {G3, B3, D4}, {C4, E4, G4}}};
  for (int b = 0; b < 4; ++b) {
    const double start = b * bar;
    for (int beat = 0; beat < 4; ++beat) {
      const double at = start + beat * bar / 4.0;
      // Even beats take the chord's first note and odd beats its third, an octave down; the stabs
      // follow half a beat, 0.2 s, later.
      mix.Note(at, bar / 4.0, Hz(chords[b][beat % 2 == 0 ? 0 : 2] - 12), 0.2f, Wave::Triangle, 0.003, 0.12);
      for (int note : chords[b]) mix.Note(at + bar / 8.0, bar / 8.0, Hz(note + 12), 0.07f, Wave::Soft, 0.002, 0.05);
    }
    mix.Note(start, bar, Hz(chords[b][1] + 24), 0.06f, Wave::Sine, 0.01, 0.4);
  }
  return mix.Finish(0.5f);
}

}  // namespace

std::span<const std::string_view> EffectNames() { return kEffects; }
std::span<const std::string_view> MusicNames() { return kMusic; }

std::vector<int16_t> SynthesizeEffect(std::string_view name, int sampleRate) {
  // Also keeps a zero or negative rate away from Mix, where it would go into the buffer size.
  if (sampleRate < 8000) return {};
  if (name == "click") return Click(sampleRate);
  if (name == "coin") return Coin(sampleRate);
  if (name == "levelup") return LevelUp(sampleRate);
  if (name == "reward") return Reward(sampleRate);
  return {};
}

std::vector<int16_t> SynthesizeMusic(std::string_view name, int sampleRate) {
  if (sampleRate < 8000) return {};
  if (name == "calm") return Loop(sampleRate, {{{C4, E4, G4}, {A3, C4, E4}, {F3, A3, C4}, {G3, B3, D4}}}, 2.0, 8);
  if (name == "bright") return Loop(sampleRate, {{{F3, A3, C4}, {C4, E4, G4}, {G3, B3, D4}, {A3, C4, E4}}}, 1.5, 12);
  if (name == "winter") return Winter(sampleRate);
  if (name == "festive") return Festive(sampleRate);
  return {};
}

}  // namespace engine
