#include "platform/audio/sound_synth.h"

#include <cmath>
#include <functional>

namespace {

constexpr float kTau = 6.2831853f;
constexpr float kPi = 3.14159265f;

struct Rng {
  uint32_t s;
  float Next() {  // -1 .. 1
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 23) - 1.0f;
  }
};

std::vector<int16_t> Render(float seconds, const std::function<float(float t, int i)>& sample) {
  int n = int(seconds * SoundSynth::kRate);
  std::vector<int16_t> out(std::size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    float v = std::fmax(-1.0f, std::fmin(1.0f, sample(float(i) / SoundSynth::kRate, i)));
    out[std::size_t(i) * 2] = out[std::size_t(i) * 2 + 1] = int16_t(v * 32000);
  }
  return out;
}

float Saw(float phase) { return 2 * (phase - std::floor(phase)) - 1; }

// A note's frequency, semitones from A4.
float Note(int semis) { return 440.0f * std::pow(2.0f, semis / 12.0f); }

// A short fanfare: notes (semitones from A4) one after another, each ringing on under the next,
// the last one held.
std::vector<int16_t> Jingle(const std::vector<int>& notes, float step, float brightness) {
  const float length = step * float(notes.size()) + 0.9f;
  return Render(length, [&](float t, int) {
    float v = 0;
    for (std::size_t k = 0; k < notes.size(); ++k) {
      float at = t - step * float(k);
      if (at < 0) break;
      bool last = k + 1 == notes.size();
      float f = Note(notes[k] + 12);
      float env = std::exp(-at * (last ? 2.2f : 5.0f)) * std::fmin(1.0f, at * 400);
      v += 0.22f * env * (std::sin(kTau * f * t) + brightness * 0.35f * Saw(f * t) + 0.3f * std::sin(kTau * 2 * f * t));
    }
    return v;
  });
}

// A short piece: a chord progression with a bass, a plucked arpeggio and a soft kick, looping.
std::vector<int16_t> Music(float bpm, const std::vector<std::vector<int>>& chords, float brightness) {
  const float beat = 60.0f / bpm;
  const float bar = beat * 4;
  const float length = bar * float(chords.size());
  return Render(length, [&](float t, int) {
    int b = int(t / bar) % int(chords.size());
    const auto& chord = chords[std::size_t(b)];
    float inBar = std::fmod(t, bar);
    float v = 0;
    // Pad: the chord held under everything.
    for (int semis : chord) v += 0.05f * std::sin(kTau * Note(semis) * t) * (0.7f + 0.3f * std::sin(kTau * 0.25f * t));
    // Bass on the root, two notes a beat apart.
    float bt = std::fmod(inBar, beat * 2);
    v += 0.16f * std::sin(kTau * Note(chord[0] - 24) * t) * std::exp(-bt * 2.5f);
    // Arpeggio in eighths.
    float eighth = beat * 0.5f;
    int step = int(inBar / eighth);
    float at = std::fmod(inBar, eighth);
    int semis = chord[std::size_t(step) % chord.size()] + (step % 4 == 3 ? 12 : 0);
    float f = Note(semis + 12);
    v += 0.09f * (std::sin(kTau * f * t) + brightness * 0.4f * Saw(f * t)) * std::exp(-at * 9);
    // A kick on every beat.
    float kt = std::fmod(inBar, beat);
    v += 0.25f * std::sin(kTau * (50 + 90 * std::exp(-kt * 30)) * kt) * std::exp(-kt * 12);
    return v;
  });
}

// A crowd cheering: a roar of many voices (noise through a band around the voice range) that
// swells and fades, voices whooping on sliding pitches, and hands clapping at random.
std::vector<int16_t> Crowd() {
  Rng rng{31};
  Rng claps{32};
  struct Whoop {
    float at, from, to;
  };
  std::vector<Whoop> whoops;
  Rng pick{33};
  for (int k = 0; k < 14; ++k) {
    float from = 300 + 250 * (pick.Next() + 1);
    whoops.push_back({0.1f + 1.4f * (pick.Next() + 1), from, from * (1.3f + 0.2f * pick.Next())});
  }
  float lo = 0, hi = 0, clap = 0;
  return Render(3.2f, [&](float t, int) {
    float n = rng.Next();
    lo += (n - lo) * 0.12f;   // under ~1 kHz
    hi += (lo - hi) * 0.03f;  // over ~200 Hz: the band is lo - hi
    float swell = std::fmin(1.0f, t * 3) * std::exp(-std::fmax(0.0f, t - 1.2f) * 1.1f);
    float v = 1.6f * (lo - hi) * swell;
    for (const Whoop& w : whoops) {
      float at = t - w.at;
      if (at < 0 || at > 0.6f) continue;
      float f = w.from + (w.to - w.from) * at / 0.6f;
      v += 0.05f * std::sin(kTau * f * at) * std::sin(kPi * at / 0.6f);
    }
    if (claps.Next() > 0.9985f) clap = 1;
    clap *= 0.996f;
    v += 0.35f * clap * rng.Next() * swell;
    return v;
  });
}

}  // namespace

std::vector<int16_t> SoundSynth::Make(const std::string& clip) {
  if (!IsSynth(clip)) return {};
  std::string name = clip.substr(6);
  if (name == "engine") {
    // 1 s of a 40 Hz firing beat with its harmonics: every partial is a whole number of cycles a
    // second, so the loop is seamless.
    return Render(1.0f, [](float t, int) {
      float v = 0.45f * Saw(40 * t) + 0.25f * std::sin(kTau * 80 * t) + 0.15f * std::sin(kTau * 120 * t + 1) +
                0.1f * std::sin(kTau * 20 * t);
      return v * (0.8f + 0.2f * std::sin(kTau * 4 * t));
    });
  }
  if (name == "engine_sport") {
    // A six at a higher idle: 60 Hz firing, bright and smooth.
    return Render(1.0f, [](float t, int) {
      float v = 0.3f * Saw(60 * t) + 0.3f * std::sin(kTau * 120 * t) + 0.2f * std::sin(kTau * 180 * t + 0.5f) +
                0.12f * Saw(240 * t);
      return v * (0.85f + 0.15f * std::sin(kTau * 6 * t));
    });
  }
  if (name == "engine_v8") {
    // A big V8's burble: 30 Hz firing with every other beat stronger (the uneven crank), deep.
    return Render(1.0f, [](float t, int) {
      float beat = std::fmod(t * 30, 1.0f);
      float pulse = std::exp(-beat * 6) * (int(t * 30) % 2 == 0 ? 1.0f : 0.6f);
      float v = 0.55f * pulse * Saw(30 * t) + 0.3f * std::sin(kTau * 30 * t) + 0.2f * std::sin(kTau * 60 * t + 1) +
                0.1f * std::sin(kTau * 15 * t);
      return 1.1f * v;
    });
  }
  if (name == "engine_diesel") {
    // A diesel's knock: 25 hard pulses a second over a low drone, each with the same rattle, so
    // the second repeats exactly.
    const int pulse = kRate / 25;
    std::vector<float> rattle(std::size_t(pulse), 0.0f);
    Rng rng{21};
    for (float& r : rattle) r = rng.Next();
    return Render(1.0f, [&, pulse](float t, int i) {
      int at = i % pulse;
      float k = float(at) / float(kRate);
      float knock = std::exp(-k * 120) * (0.7f * rattle[std::size_t(at)] + 0.5f * std::sin(kTau * 350 * k));
      return 0.5f * knock + 0.35f * std::sin(kTau * 25 * t) + 0.2f * Saw(50 * t) + 0.1f * std::sin(kTau * 75 * t);
    });
  }
  if (name == "engine_buggy") {
    // A small two-stroke's nasal buzz: a thin square-ish 70 Hz with a high rasp.
    return Render(1.0f, [](float t, int) {
      float square = std::sin(kTau * 70 * t) > 0 ? 1.0f : -1.0f;
      return 0.28f * square + 0.2f * Saw(140 * t) + 0.12f * std::sin(kTau * 420 * t);
    });
  }
  if (name == "crowd") return Crowd();
  if (name == "wind" || name == "squeal") {
    bool wind = name == "wind";
    Rng rng{wind ? 11u : 12u};
    float lp = 0, lp2 = 0;
    auto loop = Render(2.0f, [&](float t, int) {
      float n = rng.Next();
      lp += (n - lp) * (wind ? 0.04f : 0.5f);
      lp2 += (lp - lp2) * (wind ? 0.1f : 0.6f);
      if (wind) return lp2 * 2.5f * (0.7f + 0.3f * std::sin(kTau * 0.5f * t));
      // A tyre's squeal: a wavering high tone over hiss.
      return 0.35f * std::sin(kTau * (1150 + 60 * std::sin(kTau * 6 * t)) * t) + 0.25f * lp2;
    });
    // Fade the seam: the last 50 ms cross into the first.
    std::size_t fade = std::size_t(kRate * 0.05f) * 2, total = loop.size();
    for (std::size_t i = 0; i < fade; ++i) {
      float k = float(i) / float(fade);
      loop[total - fade + i] = int16_t(loop[total - fade + i] * (1 - k) + loop[i] * k);
    }
    return loop;
  }
  if (name == "thump") {
    Rng rng{13};
    return Render(0.45f, [&](float t, int) {
      return 0.9f * std::sin(kTau * (45 + 60 * std::exp(-t * 25)) * t) * std::exp(-t * 9) + 0.3f * rng.Next() * std::exp(-t * 40);
    });
  }
  if (name == "explosion") {
    Rng rng{14};
    float lp = 0;
    return Render(2.2f, [&](float t, int) {
      lp += (rng.Next() - lp) * (0.05f + 0.4f * std::exp(-t * 6));
      return 2.2f * lp * std::exp(-t * 1.6f) + 0.5f * std::sin(kTau * 38 * t) * std::exp(-t * 3);
    });
  }
  if (name == "click") {
    return Render(0.06f, [](float t, int) { return 0.6f * std::sin(kTau * 1800 * t) * std::exp(-t * 90); });
  }
  // Semitones from A4: C4 -9, D4 -7, E4 -5, F4 -4, G4 -2, A4 0, B4 2.
  if (name == "music_menu") return Music(96, {{-9, -5, -2}, {0, 3, 7}, {-4, 0, 3}, {-2, 2, 5}}, 0.3f);
  // The results pages: a fanfare for a cleared ramp, a falling phrase for a failed one, and a calm
  // loop under the page while the player reads it.
  if (name == "jingle_win") return Jingle({-9, -5, -2, 3, -2, 3}, 0.12f, 1.0f);
  if (name == "jingle_lose") return Jingle({-2, -4, -6, -9}, 0.22f, 0.2f);
  if (name == "music_results") return Music(84, {{-9, -5, -2}, {-4, 0, 3}, {-12, -9, -5}, {-2, 2, 5}}, 0.15f);
  if (name == "music_run") return Music(128, {{-3, 0, 4}, {-8, -5, -1}, {-1, 2, 6}, {-10, -7, -3}}, 1.0f);
  return {};
}
