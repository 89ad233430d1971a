#pragma once
// What the replay recorder keeps of a run: for every marked object, its look (the shapes of its
// renderers, placed relative to the object) and one sample of its world pose per recording
// interval. Poses between two samples are interpolated, so a replay drawn at any frame rate
// moves smoothly whatever the interval.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/run_inputs.h"

struct ReplayShape {
  MeshShape shape = MeshShape::Box;
  Vector3 position;                   // relative to the recorded object
  Quaternion rotation;
  Vector3 scale = Vector3::one();
  Vector3 size = Vector3::one();
  Vector3 offset;
  Color color = Color::white();
  // A built mesh (shape Mesh) while the recording is in memory; a saved file keeps the box that
  // bounds it instead.
  std::shared_ptr<const ShapeMesh> mesh;
};

struct ReplaySample {
  Vector3 position;
  Quaternion rotation;
  bool visible = true;
};

struct ReplayTrack {
  std::string name;
  bool follow = false;                // the replay camera chases this object
  int firstSample = 0;                // index of the recording's sample this track starts at
  std::vector<ReplayShape> look;
  std::vector<ReplaySample> samples;
  std::string model;                  // what the game rebuilds in place of `look` ("" none)
};

struct ReplayRecording {
  float interval = 0.02f;             // seconds between two samples
  int sampleCount = 0;                // samples taken over the whole recording
  std::vector<ReplayTrack> tracks;
  std::map<std::string, std::string> info;  // what the game wants to know about the run
  // What re-creates the run, when it was recorded with its inputs (older files have none).
  std::optional<RunInputs> run;
  // Physics steps a run's recorder had counted when the first sample was taken.
  uint32_t firstSampleStep = 0;

  bool empty() const { return sampleCount == 0; }
  // Seconds from the first sample to the last.
  double duration() const { return sampleCount > 1 ? (sampleCount - 1) * double(interval) : 0.0; }
  // The track's pose `seconds` after the first sample, interpolated between the samples on
  // either side; false when the track has no sample at that moment (not yet spawned, gone).
  bool PoseAt(const ReplayTrack& track, double seconds, ReplaySample& out) const;
};
