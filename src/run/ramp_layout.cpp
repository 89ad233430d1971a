#include "run/ramp_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/json/data_file.h"
#include "platform/mesh/world_props.h"
#include "platform/mesh/world_theme.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/prefs.h"
#include "run/ramp_curve.h"
#include "run/ramp_path.h"
#include "run/scenery/scenery_layout.h"
#include "run/vehicle_templates.h"
#include "run/zone_kinds.h"

namespace {

// Boxes of a chain reach this far past their joints so no crack opens where the pitch changes.
constexpr float kOverlap = 0.3f;
// A curved segment is laid as straight pieces no longer than this.
constexpr float kCurvePiece = 4.0f;

std::string playFile;  // a ramp file played in place of the selected ramp

// What a ramp file may hold, far above any packaged ramp (the largest is 11 KB with 5 tracks, 94
// pieces, 250 m segments and 49 scenery objects): past a bound a file is refused, not built for
// minutes.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
constexpr std::size_t kMaxTracks = 100;
constexpr std::size_t kMaxSegments = 2000;      // of all tracks together
constexpr double kMaxSegmentLength = 2000;      // metres
constexpr std::size_t kMaxPieces = 10000;       // boxes the tracks are laid as
constexpr double kMaxPitch = 90, kMaxTurn = 360, kMaxBank = 90;  // degrees
constexpr double kMaxWidth = 200;               // road width and thickness, metres
constexpr double kMaxGap = 2000;                // metres
constexpr double kMaxCoordinate = 100000;       // metres from the world's origin
constexpr double kMaxBoxSize = 10000;           // blocks, zones and scenery, metres
constexpr std::size_t kMaxBlocks = 2000;
constexpr std::size_t kMaxZones = 1000;
constexpr std::size_t kMaxParked = 100;
constexpr std::size_t kMaxScenery = 2000;       // with their children
constexpr std::size_t kMaxKeyframes = 1000;     // of one scenery object
constexpr std::size_t kMaxPathPoints = 10000;
constexpr std::size_t kMaxStagePaths = 100;

// A missing key and a value of the wrong type both give the fallback, so optional settings the
// checker doesn't test, such as "pace" or "yaw", fall back to their defaults instead of failing
// the ramp.
float Num(const Value& v, const char* key, float fallback) {
  return v[key].IsNumber() ? float(v[key].AsDouble()) : fallback;
}

// A point on a track's top surface and the heading there, `along` metres from its start.
struct Sample {
  Vector3 point;
  float heading;
  float along;
};

// Samples run in ascending order of distance, starting at 0, with one more at the end of each laid
// piece. Both lookups read the last sample, so the list must not be empty; Build pushes the start
// point before any segment.
struct BuiltTrack {
  std::vector<Sample> samples;
  float pace = 0;
  bool onPath = true;

  Sample At(float along) const {
    // A negative distance counts back from the end: on a 100 m track, -10 becomes 90. Whatever is
    // still out of range is clamped, so -120 becomes -20 and then 0.
    if (along < 0) along += samples.back().along;
    along = Mathf::Clamp(along, 0.0f, samples.back().along);
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
      const Sample &a = samples[i], &b = samples[i + 1];
      // Picks the first piece whose end is not before the distance. With samples at 0, 4 and 8, a
      // distance of 5 lies a quarter of the way from 4 to 8; the point is interpolated, while the
      // heading is taken from the piece's end.
      if (along > b.along) continue;
      float t = b.along > a.along ? (along - a.along) / (b.along - a.along) : 0;
      return {Vector3::Lerp(a.point, b.point, t), b.heading, along};
    }
    return samples.back();
  }
  // The slope there in degrees, positive downhill.
  float PitchAt(float along) const {
    // Negative distances are resolved here, before half a metre is taken off. At 0.2 the near
    // probe would be -0.3, which At would read as just short of the track's end, hence the floor
    // at 0.
    if (along < 0) along += samples.back().along;
    Sample a = At(std::max(0.0f, along - 0.5f)), b = At(along + 0.5f);
    Vector3 d = b.point - a.point;
    // Compares the drop with the horizontal distance between the two probes: 1 m down over 1 m
    // flat is 45 degrees. Without any horizontal distance the slope is reported as 0.
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    return flat > 0 ? std::atan2(-d.y, flat) * Mathf::Rad2Deg : 0.0f;
  }
};

// Horizontal unit vectors of a heading: forward and to the right.
Vector3 Forward(float heading) {
  float h = heading * Mathf::Deg2Rad;
  return {std::sin(h), 0, std::cos(h)};
}
Vector3 Right(float heading) {
  float h = heading * Mathf::Deg2Rad;
  return {std::cos(h), 0, -std::sin(h)};
}

// The collider and the drawn box get the same size, so what a car hits matches what is seen.
// Tracks and loose blocks both come through here and so share the "Ramp" tag.
GameObject* SolidBox(const std::string& name, GameObject* parent, const Vector3& pos, const Vector3& size,
                     const Vector3& euler, const Material& material) {
  GameObject* g = GameObject::Create(name, parent);
  g->tag = "Ramp";
  g->transform.SetPosition(pos);
  g->transform.SetEulerAngles(euler);
  g->AddComponent<BoxCollider>()->size = size;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Box;
  r->size = size;
  r->material = material;
  return g;
}

Color ReadColor(const Value& v, Color fallback) {
  Vector3 c;
  return RampLayout::ReadVector(v, c) ? Color(c.x, c.y, c.z, 1) : fallback;
}

// The checks of one layout: each failure names the field, like "tracks[1].segments[3]".
class Checker {
 public:
  // Keeps a reference to the layout, which must therefore outlive the checker.
  explicit Checker(const Value& layout) : layout_(layout) {}

  std::string Run() {
    if (std::string e = Layout(); !e.empty()) return e;
    // The challenge parts are layouts of their own, built with the ramp.
    for (auto [part, key] : {std::pair{"challengeRamp", "ramp"}, std::pair{"timedChallenge", "area"}}) {
      if (!layout_[part].IsRecord()) continue;
      std::string at = std::string(part) + "." + key;
      if (!layout_[part][key].IsRecord()) return at + ": an object is expected";
      if (std::string e = Checker(layout_[part][key]).Layout(); !e.empty()) return at + "." + e;
    }
    return "";
  }

 private:
  std::string Layout() {
    if (!layout_.IsRecord()) return "the file is not a JSON object";
    for (const char* key : {"width", "thickness"})
      if (!layout_[key].IsNull() && !Size(layout_[key], kMaxWidth)) return std::string(key) + ": " + SizeExpected(kMaxWidth);
    if (!layout_["color"].IsNull() && !Vec(layout_["color"])) return "color: three numbers are expected";
    if (std::string e = Theme(); !e.empty()) return e;
    // A part built from blocks alone (a challenge's arena) has no tracks; a whole ramp file must
    // have some, which LoadFile asks.
    if (!layout_["tracks"].IsNull() && (!layout_["tracks"].IsList() || layout_["tracks"].AsList().empty()))
      return "tracks: a list of tracks is expected";
    std::vector<std::string> names;
    const auto& tracks = layout_["tracks"].AsList();
    if (tracks.size() > kMaxTracks) return "tracks: at most " + std::to_string(kMaxTracks) + " tracks are expected";
    std::size_t segments = 0, pieces = 0;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      std::string at = "tracks[" + std::to_string(i) + "]";
      const Value& t = tracks[i];
      if (!t.IsRecord()) return at + ": an object is expected";
      std::string name = t["name"].IsString() ? t["name"].AsString() : "Track";
      if (t["after"].IsString()) {
        if (std::find(names.begin(), names.end(), t["after"].AsString()) == names.end())
          return at + ".after: no earlier track is named '" + t["after"].AsString() + "'";
        if (!t["gap"].IsNull() && !Numbers(t["gap"], 2, 3)) return at + ".gap: [forward, drop] or [forward, drop, side] is expected";
        if (!t["gap"].IsNull() && !Within(t["gap"], kMaxGap)) return at + ".gap: " + WithinExpected(kMaxGap);
      } else if (!Vec(t["start"])) {
        return at + ".start: three numbers are expected";
      } else if (!Within(t["start"], kMaxCoordinate)) {
        return at + ".start: " + WithinExpected(kMaxCoordinate);
      }
      if (!t["width"].IsNull() && !Size(t["width"], kMaxWidth)) return at + ".width: " + SizeExpected(kMaxWidth);
      if (!t["color"].IsNull() && !Vec(t["color"])) return at + ".color: three numbers are expected";
      if (!t["curve"].IsNull()) {
        if (std::string e = RampCurve::Check(t, at, pieces, kMaxPieces); !e.empty()) return e;
        names.push_back(name);
        continue;
      }
      if (!t["segments"].IsList() || t["segments"].AsList().empty()) return at + ".segments: a list of segments is expected";
      const auto& segs = t["segments"].AsList();
      segments += segs.size();
      if (segments > kMaxSegments) return at + ".segments: at most " + std::to_string(kMaxSegments) + " segments in all are expected";
      for (std::size_t k = 0; k < segs.size(); ++k) {
        std::string seg = at + ".segments[" + std::to_string(k) + "]";
        if (!Numbers(segs[k], 2, 4) || !(segs[k].AsList()[0].AsDouble() > 0))
          return seg + ": [length, pitch, turn, bank] with a positive length is expected";
        const auto& v = segs[k].AsList();
        double length = v[0].AsDouble(), turn = v.size() > 2 ? v[2].AsDouble() : 0.0;
        if (length > kMaxSegmentLength) return seg + ": a length of at most " + Metres(kMaxSegmentLength) + " is expected";
        if (std::fabs(v[1].AsDouble()) > kMaxPitch || std::fabs(turn) > kMaxTurn || (v.size() > 3 && std::fabs(v[3].AsDouble()) > kMaxBank))
          return seg + ": a pitch and a bank of at most " + Degrees(kMaxPitch) + " and a turn of at most " + Degrees(kMaxTurn) + " are expected";
        // A curve is laid as short straight pieces, each a box of its own.
        pieces += turn != 0 ? std::size_t(std::ceil(length / kCurvePiece)) : 1;
        if (pieces > kMaxPieces)
          return seg + ": the tracks are laid as more than " + std::to_string(kMaxPieces) + " pieces (a curve takes one each " +
                 Metres(kCurvePiece) + ")";
      }
      names.push_back(name);
    }
    if (!layout_["blocks"].IsNull()) {
      if (!layout_["blocks"].IsList()) return "blocks: a list is expected";
      const auto& blocks = layout_["blocks"].AsList();
      if (blocks.size() > kMaxBlocks) return "blocks: at most " + std::to_string(kMaxBlocks) + " blocks are expected";
      for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::string at = "blocks[" + std::to_string(i) + "]";
        if (!Vec(blocks[i]["position"]) || !Vec(blocks[i]["size"])) return at + ": a position and a size are expected";
        if (!Within(blocks[i]["position"], kMaxCoordinate)) return at + ".position: " + WithinExpected(kMaxCoordinate);
        if (!Within(blocks[i]["size"], kMaxBoxSize)) return at + ".size: " + WithinExpected(kMaxBoxSize);
      }
    }
    if (!layout_["zones"].IsNull() && !layout_["zones"].IsList()) return "zones: a list of zones is expected";
    const auto& zones = layout_["zones"].AsList();
    if (zones.size() > kMaxZones) return "zones: at most " + std::to_string(kMaxZones) + " zones are expected";
    for (std::size_t i = 0; i < zones.size(); ++i) {
      std::string at = "zones[" + std::to_string(i) + "]";
      const Value& z = zones[i];
      if (!z["name"].IsString()) return at + ".name: a name is expected";
      if (!z["kind"].IsNull() && (!z["kind"].IsString() || !ZoneKinds::Known(z["kind"].AsString())))
        return at + ".kind: there is no zone kind '" + (z["kind"].IsString() ? z["kind"].AsString() : "?") + "'";
      bool catchAll = z["kind"].IsString() && z["kind"].AsString() == "CatchVolume" && z["position"].IsNull() && z["at"].IsNull();
      if (catchAll) continue;
      if (!Vec(z["size"])) return at + ".size: three numbers are expected";
      for (const char* key : {"at", "savepoint"}) {
        if (!z[key].IsRecord()) continue;
        const Value& track = z[key]["track"];
        if (!track.IsString() || std::find(names.begin(), names.end(), track.AsString()) == names.end())
          return at + "." + key + ".track: no track is named '" + (track.IsString() ? track.AsString() : "?") + "'";
      }
      if (!z["at"].IsRecord() && !Vec(z["position"])) return at + ".position: three numbers (or \"at\" a track) are expected";
      if (!Within(z["size"], kMaxBoxSize)) return at + ".size: " + WithinExpected(kMaxBoxSize);
      if (!z["at"].IsRecord() && !Within(z["position"], kMaxCoordinate)) return at + ".position: " + WithinExpected(kMaxCoordinate);
      // A carried section's zone names its carrier among the ramp's scenery.
      if (z["kind"].IsString() && z["kind"].AsString() == "MakeAnimtrue") {
        const Value& carrier = z["carrier"];
        if (!carrier.IsString() || !SceneryNamed(layout_["scenery"], carrier.AsString()))
          return at + ".carrier: no scenery object is named '" + (carrier.IsString() ? carrier.AsString() : "?") + "'";
      }
    }
    const auto& scenery = layout_["scenery"].AsList();
    std::size_t sceneryCount = 0;
    if (std::string e = SceneryBounds(layout_["scenery"], "scenery", sceneryCount); !e.empty()) return e;
    for (std::size_t i = 0; i < scenery.size(); ++i) {
      const Value& track = scenery[i]["at"]["track"];
      if (scenery[i]["at"].IsRecord() && (!track.IsString() || std::find(names.begin(), names.end(), track.AsString()) == names.end()))
        return "scenery[" + std::to_string(i) + "].at.track: no track is named '" + (track.IsString() ? track.AsString() : "?") + "'";
    }
    if (!layout_["parked"].IsNull()) {
      const auto& parked = layout_["parked"].AsList();
      if (parked.size() > kMaxParked) return "parked: at most " + std::to_string(kMaxParked) + " parked vehicles are expected";
      for (std::size_t i = 0; i < parked.size(); ++i) {
        const Value& name = parked[i]["name"];
        if (!name.IsString() || !KnownVehicle(name.AsString()))
          return "parked[" + std::to_string(i) + "].name: there is no vehicle '" + (name.IsString() ? name.AsString() : "?") + "'";
        if (!Vec(parked[i]["position"])) return "parked[" + std::to_string(i) + "].position: three numbers are expected";
        if (!Within(parked[i]["position"], kMaxCoordinate))
          return "parked[" + std::to_string(i) + "].position: " + WithinExpected(kMaxCoordinate);
      }
    }
    if (!layout_["path"].IsNull()) {
      if (!layout_["path"].IsList() || layout_["path"].AsList().size() < 2) return "path: two points or more are expected";
      if (layout_["path"].AsList().size() > kMaxPathPoints)
        return "path: at most " + std::to_string(kMaxPathPoints) + " points are expected";
      for (std::size_t i = 0; i < layout_["path"].AsList().size(); ++i)
        if (!Vec(layout_["path"].AsList()[i])) return "path[" + std::to_string(i) + "]: three numbers are expected";
    }
    const auto& stages = layout_["stagePaths"].AsList();
    if (stages.size() > kMaxStagePaths) return "stagePaths: at most " + std::to_string(kMaxStagePaths) + " paths are expected";
    for (std::size_t i = 0; i < stages.size(); ++i)
      if (stages[i].AsList().size() > kMaxPathPoints)
        return "stagePaths[" + std::to_string(i) + "]: at most " + std::to_string(kMaxPathPoints) + " points are expected";
    return "";
  }

  // Scenery objects and their children, counted together; each one's keyframes and size.
  static std::string SceneryBounds(const Value& entries, const std::string& at, std::size_t& count) {
    const auto& list = entries.AsList();
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string here = at + "[" + std::to_string(i) + "]";
      if (++count > kMaxScenery) return here + ": at most " + std::to_string(kMaxScenery) + " scenery objects in all are expected";
      if (list[i]["keyframes"].AsList().size() > kMaxKeyframes)
        return here + ".keyframes: at most " + std::to_string(kMaxKeyframes) + " keyframes are expected";
      if (Vec(list[i]["size"]) && !Within(list[i]["size"], kMaxBoxSize)) return here + ".size: " + WithinExpected(kMaxBoxSize);
      if (std::string e = SceneryBounds(list[i]["children"], here + ".children", count); !e.empty()) return e;
    }
    return "";
  }
  std::string Theme() {
    const Value& theme = layout_["theme"];
    if (theme.IsNull()) return "";
    if (!theme.IsRecord()) return "theme: an object is expected";
    for (const char* key : {"color", "sky", "ground", "zenith", "sun", "mountains"})
      if (!theme[key].IsNull() && !Vec(theme[key])) return std::string("theme.") + key + ": three numbers are expected";
    const Value& snow = theme["snow"];
    if (!snow.IsNull() && !(snow.IsNumber() && snow.AsDouble() >= 0 && snow.AsDouble() <= 1))
      return "theme.snow: a number from 0 to 1 is expected";
    const Value& props = theme["props"];
    if (!props.IsNull() && (!props.IsString() || !WorldProps::IsKnown(props.AsString())))
      return "theme.props: there is no prop kind '" + (props.IsString() ? props.AsString() : "?") + "'";
    const Value& texture = theme["texture"];
    if (!texture.IsNull() &&
        (!texture.IsString() || !DataFile::Exists(DataFile::AssetPath("textures/" + texture.AsString()))))
      return "theme.texture: there is no texture '" + (texture.IsString() ? texture.AsString() : "?") + "'";
    return "";
  }
  static bool SceneryNamed(const Value& entries, const std::string& name) {
    for (const Value& e : entries.AsList())
      if ((e["name"].IsString() && e["name"].AsString() == name) || SceneryNamed(e["children"], name)) return true;
    return false;
  }
  static bool KnownVehicle(const std::string& name) {
    for (int i = 1; i <= VehicleTemplates::Count; ++i)
      if (name == "C" + std::to_string(i)) return true;
    return false;
  }
  static bool Size(const Value& v, double most) { return v.IsNumber() && v.AsDouble() > 0 && v.AsDouble() <= most; }
  // Every number of the list no further than `most` from zero.
  static bool Within(const Value& v, double most) {
    for (auto& e : v.AsList())
      if (e.IsNumber() && !(std::fabs(e.AsDouble()) <= most)) return false;
    return true;
  }
  static std::string Metres(double m) { return Whole(m) + " m"; }
  static std::string Degrees(double d) { return Whole(d) + " degrees"; }
  static std::string Whole(double v) { return std::to_string(static_cast<long long>(v)); }
  static std::string SizeExpected(double most) { return "a positive number of at most " + Metres(most) + " is expected"; }
  static std::string WithinExpected(double most) { return "numbers of at most " + Metres(most) + " either way are expected"; }
  static bool Numbers(const Value& v, std::size_t least, std::size_t most) {
    if (!v.IsList() || v.AsList().size() < least || v.AsList().size() > most) return false;
    for (auto& e : v.AsList())
      if (!e.IsNumber() || !std::isfinite(e.AsDouble())) return false;
    return true;
  }
  static bool Vec(const Value& v) { return Numbers(v, 3, 3); }

  const Value& layout_;
};

// The ramp's world as its theme paints it: the sky and the ground, and what the theme sets
// beyond what follows from those two.
void Dress(GameObject& ramp, const Value& theme) {
  if (!theme.IsRecord()) return;
  auto* look = ramp.AddComponent<WorldTheme>();
  // Derive comes first because the fallbacks below read the colours it leaves behind. Run later,
  // it could overwrite what the theme sets explicitly.
  look->Derive(ReadColor(theme["sky"], look->sky), ReadColor(theme["ground"], look->ground));
  look->zenith = ReadColor(theme["zenith"], look->zenith);
  look->sun = ReadColor(theme["sun"], look->sun);
  look->SetMountains(ReadColor(theme["mountains"], look->mountainsNear));
  look->snowLine = Num(theme, "snow", 0);
  if (theme["props"].IsString()) look->props = theme["props"].AsString();
}

// The centre line stops in the goal: past its end the autopilot brakes, so it stops there.
void EndAt(RampPath& path, const Vector3& goal) {
  // Finds the point of the line nearest the goal and cuts there. With points at z = 0, 10 and 20
  // and the goal at z = 14, best is 1, so 0 and 10 are kept and 14 becomes the new end.
  std::size_t best = 0;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 cut;
  for (std::size_t i = 0; i + 1 < path.points.size(); ++i) {
    Vector3 a = path.points[i], ab = path.points[i + 1] - a;
    float len2 = ab.sqrMagnitude();
    // The projection is clamped to the segment. Two equal points, as where a track starts exactly
    // at the previous one's end, would divide by zero, so t is 0 for them.
    float t = len2 > 0 ? Mathf::Clamp01(Vector3::Dot(goal - a, ab) / len2) : 0;
    Vector3 p = a + ab * t;
    float d = Vector3::Distance(goal, p);
    // The strict comparison keeps the earliest segment when several are equally near.
    if (d < bestDistance) bestDistance = d, best = i, cut = p;
  }
  // With fewer than two points no segment was measured and cut was never assigned, so the path is
  // left as it is.
  if (path.points.size() < 2) return;
  path.points.resize(best + 1);
  path.paces.resize(best + 1);
  path.points.push_back(cut);
  // The added end point repeats the pace of the last kept point, so points and paces stay the same
  // length.
  path.paces.push_back(path.paces.back());
}

}  // namespace

// On failure `out` is left untouched, which lets callers preset a default and ignore the result
// for optional vectors such as a block's rotation.
bool RampLayout::ReadVector(const Value& v, Vector3& out) {
  if (!v.IsList() || v.AsList().size() != 3) return false;
  for (auto& e : v.AsList())
    if (!e.IsNumber()) return false;
  out = {float(v.AsList()[0].AsDouble()), float(v.AsList()[1].AsDouble()), float(v.AsList()[2].AsDouble())};
  return true;
}

std::string RampLayout::FileFor(int number) {
  // The replacement file applies to the selected ramp alone; a stored selection below 1 counts as
  // ramp 1.
  if (!playFile.empty() && number == std::max(1, Prefs::GetInt("SelectedRamp"))) return playFile;
  std::string own = DataFile::AssetPath("ramps/ramp_" + std::to_string(number) + ".json");
  return DataFile::Exists(own) ? own : DataFile::AssetPath("ramps/ramp_1.json");
}

void RampLayout::PlayFile(const std::string& file) { playFile = file; }
const std::string& RampLayout::PlayedFile() { return playFile; }

bool RampLayout::Check(const Value& layout, const std::string& file, std::string& error) {
  std::string fault = Checker(layout).Run();
  if (fault.empty()) return true;
  error = "Ramp file " + file + ": " + fault;
  return false;
}

Value RampLayout::LoadFile(const std::string& file, std::string& error) {
  // Only a regular file of a bounded size is read: not a folder, nor a device that never ends.
  std::string why;
  Value layout = DataFile::LoadBounded(file, kMaxFileBytes, why);
  if (layout.IsNull() && why.rfind(DataFile::NotJson, 0) == 0) {
    error = "Ramp file " + file + ": the file is not a JSON object (" + why + ")";
    return {};
  }
  if (layout.IsNull() && !why.empty()) {
    error = "Ramp file " + file + ": " + why;
    return {};
  }
  // A ramp may be another ramp plus its own additions: "base" names the ramp it builds on, its
  // lists of pieces are added to the base's and its other settings replace the base's.
  if (layout.IsRecord() && !layout["base"].IsNull()) {
    static int depth = 0;  // a base that builds on itself again, directly or not
    int64_t base = layout["base"].IsNumber() ? layout["base"].AsInt() : 0;
    std::string baseFile = DataFile::AssetPath("ramps/ramp_" + std::to_string(base) + ".json");
    if (base < 1 || base > 18 || depth > 3 || !DataFile::Exists(baseFile)) {
      error = "Ramp file " + file + ": base: there is no ramp to build on";
      return {};
    }
    ++depth;
    Value merged = LoadFile(baseFile, error);
    --depth;
    if (merged.IsNull()) return {};
    for (const auto& [key, value] : layout.AsRecord()) {
      bool piece = key == "tracks" || key == "blocks" || key == "zones" || key == "parked" || key == "scenery";
      if (key == "base") continue;
      if (piece && merged[key].IsList() && value.IsList()) {
        for (const Value& v : value.AsList()) merged[key].MutableList().push_back(v);
      } else {
        merged[key] = value;
      }
    }
    layout = std::move(merged);
  }
  if (layout.IsRecord() && layout["tracks"].IsNull()) {
    error = "Ramp file " + file + ": tracks: a list of tracks is expected";
    return {};
  }
  if (!Check(layout, file, error)) return {};
  return layout;
}

Value RampLayout::Load(int number) {
  std::string error;
  Value layout = LoadFile(FileFor(number), error);
  if (!layout.IsNull()) return layout;
  Log::Error(error);
  // If ramp 1's packaged file was the one that failed, there is nothing else to try. With a
  // replacement file set, ramp 1 still gets a second attempt; the result can be null if that fails
  // as well.
  if (number == 1 && playFile.empty()) return {};
  return LoadFile(DataFile::AssetPath("ramps/ramp_1.json"), error);
}

GameObject* RampLayout::Build(int number, const Value& layout, GameObject* parent, const ParkFn& park) {
  GameObject* ramp = GameObject::Create("Ramp" + std::to_string(number), parent);
  std::string error;
  if (!Check(layout, "of ramp " + std::to_string(number), error)) {
    Log::Error(error);
    return ramp;
  }
  const Value& theme = layout["theme"];
  float width = Num(layout, "width", 16.0f);
  float thickness = Num(layout, "thickness", 4.0f);
  Material road;
  road.color = ReadColor(theme["color"], ReadColor(layout["color"], {0.8f, 0.6f, 0.3f, 1}));
  if (theme["texture"].IsString()) road.texture = theme["texture"].AsString();
  Material ground;
  ground.color = ReadColor(theme["ground"], {0.35f, 0.4f, 0.35f, 1});

  std::map<std::string, BuiltTrack> built;
  std::optional<Vector3> goal;
  std::vector<const BuiltTrack*> order;
  Vector3 low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  Vector3 high = low * -1.0f;
  auto grow = [&](const Vector3& p) {
    low = Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  };

  for (const Value& track : layout["tracks"].AsList()) {
    std::string name = track["name"].IsString() ? track["name"].AsString() : "Track";
    Vector3 p;
    float heading = Num(track, "heading", 0);
    if (track["after"].IsString()) {
      const Sample& end = built[track["after"].AsString()].samples.back();
      const Value& gap = track["gap"];
      float forward = 0, drop = 0, side = 0;
      if (gap.IsList()) {
        forward = float(gap.AsList()[0].AsDouble());
        drop = float(gap.AsList()[1].AsDouble());
        side = gap.AsList().size() > 2 ? float(gap.AsList()[2].AsDouble()) : 0.0f;
      }
      heading = track["heading"].IsNumber() ? heading : end.heading;
      p = end.point + Forward(end.heading) * forward + Right(end.heading) * side - Vector3(0, drop, 0);
    } else {
      ReadVector(track["start"], p);
    }
    float w = Num(track, "width", width);
    Material material = road;
    material.color = ReadColor(track["color"], road.color);
    BuiltTrack& out = built[name];
    out = {};
    out.pace = Num(track, "pace", 0);
    out.onPath = track["onPath"].IsNull() || track["onPath"].AsBool();
    if (track["curve"].IsList()) {
      RampCurve curve(track, p, heading, w);
      curve.Build(*ramp, name, thickness, material);
      for (const RampCurve::Frame& f : curve.frames()) {
        out.samples.push_back({f.point, f.heading, f.along});
        for (const Vector2& edge : {curve.profile().front(), curve.profile().back()})
          grow(f.point + f.rotation * Vector3::right() * edge.x + f.rotation * Vector3::up() * edge.y);
      }
      order.push_back(&out);
      continue;
    }
    out.samples.push_back({p, heading, 0});
    float along = 0;
    int i = 0;
    for (const Value& seg : track["segments"].AsList()) {
      const auto& s = seg.AsList();
      float length = float(s[0].AsDouble()), pitch = float(s[1].AsDouble());
      float turn = s.size() > 2 ? float(s[2].AsDouble()) : 0.0f;
      float bank = s.size() > 3 ? float(s[3].AsDouble()) : 0.0f;
      int pieces = turn != 0 ? std::max(1, int(std::ceil(length / kCurvePiece))) : 1;
      float piece = length / float(pieces);
      for (int k = 0; k < pieces; ++k) {
        float h = heading + turn * (float(k) + 0.5f) / float(pieces);
        Quaternion q = Quaternion::Euler(pitch, h, -bank);
        Vector3 dir = q * Vector3::forward(), up = q * Vector3::up();
        Vector3 centre = p + dir * (piece * 0.5f) - up * (thickness * 0.5f);
        GameObject* box = SolidBox(name + " " + std::to_string(++i), ramp, centre,
                                   {w, thickness, piece + 2 * kOverlap}, {pitch, h, -bank}, material);
        (void)box;
        grow(p + Right(h) * (w * 0.5f));
        grow(p - Right(h) * (w * 0.5f));
        p += dir * piece;
        along += piece;
        out.samples.push_back({p, heading + turn * float(k + 1) / float(pieces), along});
      }
      heading += turn;
    }
    grow(p);
    order.push_back(&out);
  }
  for (const Value& block : layout["blocks"].AsList()) {
    Vector3 pos, size, euler;
    ReadVector(block["position"], pos);
    ReadVector(block["size"], size);
    ReadVector(block["rotation"], euler);
    SolidBox(block["name"].IsString() ? block["name"].AsString() : "Block", ramp, pos, size, euler, ground);
    grow(pos - size * 0.5f);
    grow(pos + size * 0.5f);
  }
  // A place {"track", "along", "up", "side", "ahead"} on a built track: "up" above its surface,
  // "side" to the right and "ahead" further on along its heading there (below zero: back, e.g.
  // under the gap before a landing).
  auto placeOn = [&](const Value& at, float& heading) {
    Sample s = built[at["track"].AsString()].At(Num(at, "along", 0));
    heading = s.heading;
    return s.point + Vector3(0, Num(at, "up", 0), 0) + Right(s.heading) * Num(at, "side", 0) +
           Forward(s.heading) * Num(at, "ahead", 0);
  };
  // Scenery may stand on a track too ({"at": {...}}, turned to its heading there); it is built
  // before the zones, which may name pieces of it (a carrier).
  Value scenery = layout["scenery"];
  if (scenery.IsList())
    for (Value& entry : scenery.MutableList()) {
      const Value& at = static_cast<const Value&>(entry)["at"];
      if (!at.IsRecord()) continue;
      float heading = 0;
      Vector3 point = placeOn(at, heading);
      entry["position"] = Value::List{point.x, point.y, point.z};
      if (entry["rotation"].IsNull()) entry["rotation"] = Value::List{0.0f, heading, 0.0f};
    }
  SceneryLayout::Build(scenery, *ramp);
  for (const Value& zone : layout["zones"].AsList()) {
    Vector3 pos, size;
    float yaw = 0;
    bool catchAll = zone["kind"].IsString() && zone["kind"].AsString() == "CatchVolume" && zone["position"].IsNull() &&
                    zone["at"].IsNull();
    if (catchAll) {
      // Everything built, with room to spare, well below the lowest structure.
      pos = Vector3((low.x + high.x) * 0.5f, low.y - 80.0f, (low.z + high.z) * 0.5f);
      size = Vector3(high.x - low.x + 600.0f, 40.0f, high.z - low.z + 600.0f);
    } else if (zone["at"].IsRecord()) {
      pos = placeOn(zone["at"], yaw);
      ReadVector(zone["size"], size);
    } else {
      ReadVector(zone["position"], pos);
      ReadVector(zone["size"], size);
    }
    // Zones are invisible: a trigger box for the zone script that the run attaches by name.
    GameObject* z = GameObject::Create(zone["name"].AsString(), ramp);
    z->transform.SetPosition(pos);
    z->transform.SetEulerAngles({0, yaw, 0});
    auto* c = z->AddComponent<BoxCollider>();
    c->size = size;
    c->isTrigger = true;
    // A checkpoint's restore point may sit on a track too: on its surface there, facing down it.
    Value settings = zone;
    if (zone["savepoint"].IsRecord()) {
      const Value& at = zone["savepoint"];
      float heading = 0;
      Vector3 point = placeOn(at, heading);
      settings["savepoint"] = Value::List{point.x, point.y, point.z};
      if (zone["savepointRotation"].IsNull())
        settings["savepointRotation"] = Value::List{built[at["track"].AsString()].PitchAt(Num(at, "along", 0)), heading, 0.0f};
    }
    if (zone["kind"].IsString()) ZoneKinds::Attach(*z, zone["kind"].AsString(), settings);
    if (zone["kind"].IsString() && zone["kind"].AsString() == "CompleteTriggerChecker") goal = pos;
  }
  for (const Value& spot : layout["parked"].AsList()) {
    Vector3 pos;
    ReadVector(spot["position"], pos);
    const std::string& name = spot["name"].AsString();
    GameObject* wrapper = GameObject::Create("Parked " + name, ramp);
    wrapper->transform.SetPosition(pos);
    wrapper->transform.SetEulerAngles({0, Num(spot, "yaw", 0), 0});
    GameObject* vehicle = GameObject::Create(name, wrapper);
    if (park) park(*vehicle, name);
  }
  auto* path = ramp->AddComponent<RampPath>();
  if (layout["path"].IsList()) {
    for (const Value& pt : layout["path"].AsList()) {
      Vector3 p;
      if (ReadVector(pt, p)) path->points.push_back(p), path->paces.push_back(0);
    }
  } else {
    for (const BuiltTrack* track : order) {
      if (!track->onPath) continue;
      for (const Sample& s : track->samples) path->points.push_back(s.point), path->paces.push_back(track->pace);
    }
    if (goal) EndAt(*path, *goal);
  }
  for (const Value& stage : layout["stagePaths"].AsList()) {
    std::vector<Vector3> route;
    for (const Value& pt : stage.AsList()) {
      Vector3 p;
      if (ReadVector(pt, p)) route.push_back(p);
    }
    if (route.size() >= 2) path->stages.push_back(std::move(route));
  }
  Dress(*ramp, theme);
  return ramp;
}
