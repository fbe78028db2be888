// synth.h - the game's sounds, made from a few oscillators at start instead of sample files.
//
//   std::vector<int16_t> pcm = engine::SynthesizeEffect("coin", 44100);   // mono, 16-bit
//
// Effects: "click" (a short tick), "coin" (two bright notes), "levelup" (a rising major
// arpeggio), "reward" (a sparkling arpeggio over a chord). Music loops: "calm" and "bright",
// each a few bars of soft chords and plucked notes, and the season's "winter" (a minor pad, a
// music box, bells) and "festive" (a bouncing bass under chord stabs); each loops without a
// seam (both ends are silent). Every sound fades in and out within its length, so nothing clicks.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// The names SynthesizeEffect and SynthesizeMusic know, in a stable order.
std::span<const std::string_view> EffectNames();
std::span<const std::string_view> MusicNames();

// Mono 16-bit samples at `sampleRate`; empty for an unknown name or a rate below 8000.
std::vector<int16_t> SynthesizeEffect(std::string_view name, int sampleRate);
std::vector<int16_t> SynthesizeMusic(std::string_view name, int sampleRate);

}  // namespace engine
