#pragma once
// The game's sounds, made by the game: clips named "synth/<name>" are synthesised on first use
// as 16-bit stereo at 44.1 kHz. Loops (engine, wind, squeal, the two music pieces) end where
// they begin so they repeat without a click. Deterministic: the same name gives the same clip.
//   engine     a four-cylinder hum at its idle pitch (the vehicle raises the pitch with the revs)
//   engine_sport a smooth six   engine_v8 a big V8's burble   engine_diesel a knocking diesel
//   engine_buggy a two-stroke's buzz                           crowd  a stand cheering
//   wind       rushing air        squeal   tyres sliding        thump   a landing
//   explosion  a blast and rumble click    a button             music_menu, music_run
#include <cstdint>
#include <string>
#include <vector>

class SoundSynth {
 public:
  static constexpr int kRate = 44100;
  static bool IsSynth(const std::string& clip) { return clip.rfind("synth/", 0) == 0; }
  // Interleaved stereo samples; empty for a name it doesn't make.
  static std::vector<int16_t> Make(const std::string& clip);
};
