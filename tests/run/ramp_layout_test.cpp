// Ramp files as a designer writes them: a faulty one is refused naming the file and the field,
// `jexaro --ramp FILE` refuses it before any scene opens, the segment builder lays curves and
// gaps where the file says, and the theme lights the world while its ramp is shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/value.h"
#include "platform/json/data_file.h"
#include "platform/mesh/world_theme.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "run/ramp_layout.h"
#include "run/ramp_path.h"
#include "support/game_process.h"

namespace {

// A small valid ramp: a straight run, a 30 degree right-hander, then a gap to a landing.
const char* kRamp = R"({
  "name": "Tiny", "width": 10, "thickness": 2,
  "theme": {"color": [0.5, 0.5, 0.5], "sky": [0.1, 0.2, 0.3]},
  "tracks": [
    {"name": "Descent", "start": [0, 100, 0], "pace": 20, "segments": [[20, 0], [40, 10, 30, 8]]},
    {"name": "Landing", "after": "Descent", "gap": [30, 5], "segments": [[50, 10]]}
  ],
  "zones": [
    {"name": "Goal", "kind": "CompleteTriggerChecker", "at": {"track": "Landing", "along": -10, "up": 3}, "size": [12, 8, 20]},
    {"name": "CatchVolume", "kind": "CatchVolume"}
  ],
  "parked": [{"name": "C7", "position": [0, 100, 5]}]
})";

// Sends the text through a real file, since LoadFile takes a path. The unnamed stream closes at
// the end of its statement, so the text is on disk before the load reads it. The error is dropped:
// a refused file shows only as a null Value, which the callers assert against before they build
// anything.
Value Parse(const std::string& text) {
  TempDir dir;
  std::string path = dir.path() + "/ramp.json";
  std::ofstream(path) << text;
  std::string error;
  return RampLayout::LoadFile(path, error);
}

// Each case makes one replacement in the valid ramp, so the fault it puts in is the only one in
// the file. Most replacements repeat the text they replace, such as "sky", so that the rest of the
// theme stays as it was and cannot be what gets refused.
TEST(RampLayoutTest, AFaultyFileIsRefusedNamingTheFileAndTheField) {
  struct Case {
    std::string from, to;  // replaced in the valid ramp
    // Looked for anywhere in the error, so a case may give the whole message or only the path to
    // the field, as "tracks[1].profile.side" does.
    std::string field;
  } cases[] = {
      {"\"kind\": \"CompleteTriggerChecker\"", "\"kind\": \"Trampoline\"", "zones[0].kind: there is no zone kind 'Trampoline'"},
      {"\"C7\"", "\"C34\"", "parked[0].name: there is no vehicle 'C34'"},
      {"\"sky\"", "\"texture\": \"marble.png\", \"sky\"", "theme.texture: there is no texture 'marble.png'"},
      {"\"sky\"", "\"props\": \"unicorns\", \"sky\"", "theme.props: there is no prop kind 'unicorns'"},
      {"\"sky\"", "\"snow\": 2, \"sky\"", "theme.snow: a number from 0 to 1"},
      {"[40, 10, 30, 8]", "[40, \"steep\"]", "tracks[0].segments[1]"},
      {"\"after\": \"Descent\"", "\"after\": \"Nowhere\"", "tracks[1].after: no earlier track is named 'Nowhere'"},
      {"\"track\": \"Landing\"", "\"track\": \"Runout\"", "zones[0].at.track"},
      {"\"start\": [0, 100, 0]", "\"start\": [0, 100]", "tracks[0].start"},
      {"{\"name\": \"CatchVolume\", \"kind\": \"CatchVolume\"}",
       "{\"name\": \"RaftIn\", \"kind\": \"MakeAnimtrue\", \"carrier\": \"Raft\", \"position\": [0, 100, 0], \"size\": [4, 4, 4]}",
       "zones[1].carrier: no scenery object is named 'Raft'"},
      {"\"parked\":", "\"scenery\": [{\"name\": \"Buoy\", \"at\": {\"track\": \"Pier\"}}], \"parked\":",
       "scenery[0].at.track: no track is named 'Pier'"},
      // Curved tracks: control points in order from along 0, a known cross-section.
      {"\"segments\": [[50, 10]]", "\"curve\": [[0, 10, 0, 0], [0, 10, 0, 0]]", "tracks[1].curve[1]: along must grow"},
      {"\"segments\": [[50, 10]]", "\"curve\": [[0, 10, 0, 0], [1e-9, 90, 0, 0], [50, 10, 0, 0]]", "tracks[1].curve[1]: along must grow by at least 0.1 m"},
      {"\"segments\": [[50, 10]]", "\"curve\": [[5, 10, 0, 0], [50, 10, 0, 0]]", "tracks[1].curve[0]: the first control point is at along 0"},
      {"\"segments\": [[50, 10]]", "\"curve\": [[0, 10, 0], [50, 10, 0, 0]]", "tracks[1].curve[0]: [along, pitch, turn, bank]"},
      {"\"segments\": [[50, 10]]", "\"curve\": [[0, 10, 0, 0, \"left\"], [50, 10, 0, 0]]", "tracks[1].curve[0]: [along, pitch, turn, bank]"},
      {"\"segments\": [[50, 10]]", "\"curve\": [[0, 10, 0, 0]]", "tracks[1].curve: a list of 2 to 1000 control points"},
      {"\"segments\": [[50, 10]]", "\"curve\": {\"points\": []}", "tracks[1].curve: a list of 2 to 1000 control points"},
      {"\"segments\": [[50, 10]]", "\"segments\": [[50, 10]], \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]", "tracks[1].curve: a track is laid by its segments or by a curve, not both"},
      {"\"segments\": [[50, 10]]", "\"profile\": \"spiral\", \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]", "tracks[1].profile: there is no profile 'spiral'"},
      {"\"segments\": [[50, 10]]", "\"profile\": {\"radius\": 3}, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]", "tracks[1].profile: there is no profile '?'"},
      {"\"segments\": [[50, 10]]", "\"profile\": {\"kind\": \"half-pipe\", \"radius\": 0}, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]", "tracks[1].profile.radius"},
      {"\"segments\": [[50, 10]]", "\"profile\": {\"kind\": \"quarter-pipe\", \"side\": \"up\"}, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]", "tracks[1].profile.side"},
      {"\"name\": \"Tiny\",", "\"name\": \"Tiny\"", "not a JSON object"},  // malformed JSON
      // A ramp to build on past any ramp's number, however many digits it has.
      {"\"name\": \"Tiny\",", "\"base\": 4294967297, \"name\": \"Tiny\",", "base: there is no ramp to build on"},
      {"\"name\": \"Tiny\",", "\"base\": 1e300, \"name\": \"Tiny\",", "base: there is no ramp to build on"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string text = kRamp;
    // Fails with the missing text when kRamp no longer holds it; without this check, replace would
    // be called with npos and throw std::out_of_range.
    ASSERT_NE(text.find(c.from), std::string::npos) << c.from;
    text.replace(text.find(c.from), c.from.size(), c.to);
    std::string path = dir.path() + "/faulty.json";
    // Every case writes the same file name. Opening the stream empties the file first, so nothing
    // of a longer earlier case is left behind the new text.
    std::ofstream(path) << text;
    std::string error;
    EXPECT_TRUE(RampLayout::LoadFile(path, error).IsNull()) << c.field;
    // The designer has to learn which file is at fault as well as which field, so the path is
    // checked apart from the field.
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
  // A missing file cannot be had by changing text, so it is tried on its own, with a fresh error
  // string that holds nothing from the last case.
  std::string error;
  EXPECT_TRUE(RampLayout::LoadFile(dir.path() + "/missing.json", error).IsNull());
  EXPECT_NE(error.find("missing.json"), std::string::npos);
}

// `n` copies of `item`, comma-separated, for a file that holds many of something.
std::string Many(const std::string& item, int n) {
  std::string out;
  // The comma goes before every item but the first, so three copies of "[20, 0]" give "[20, 0],
  // [20, 0], [20, 0]". The callers add the brackets around it, or a further comma where more items
  // follow. With n at 0 the result is empty.
  for (int i = 0; i < n; ++i) out += (i ? ", " : "") + item;
  return out;
}

// The valid ramp with `from` replaced by `to`.
std::string Changed(const std::string& from, const std::string& to) {
  std::string text = kRamp;
  // An ASSERT cannot be used here, as it returns without a value and this function returns a
  // string. The check below therefore guards the replace: when `from` is missing the failure is
  // recorded and the ramp comes back unchanged. Only the first place where `from` occurs is
  // replaced.
  EXPECT_NE(text.find(from), std::string::npos) << from;
  if (text.find(from) != std::string::npos) text.replace(text.find(from), from.size(), to);
  return text;
}

// Limits are tried from both sides where it matters: a value just past the bound must be refused
// with the right field, and one at the bound must load. When a bound is changed, both of its cases
// have to move, and so do the counts that allow for what kRamp already holds.
TEST(RampLayoutTest, EverySizeAndCountHasABoundAndAFilePastOneIsRefusedNamingTheField) {
  // Has to match the parked entry in kRamp letter for letter, because the cases below search for
  // it between brackets as the text to replace.
  const std::string parked = "{\"name\": \"C7\", \"position\": [0, 100, 5]}";
  const std::string block = "{\"position\": [0, 0, 0], \"size\": [1, 1, 1]}";
  const std::string zone = "{\"name\": \"Zone\", \"position\": [0, 0, 0], \"size\": [1, 1, 1]}";
  // The counts include what the valid ramp already has: 1999 segments and the landing's one make
  // 2000, 98 tracks and its own two make 100. In the scenery case the parent counts as well, so
  // child 1999, the 2000th child, is object 2001.
  struct Case {
    // The indexes in the piece errors follow from the sums. A bent 2000 m segment at one piece per
    // 4 m is 500 pieces, so twenty of them reach 10000 and the 21st, segments[20], is refused. A 5
    // km flat curve is 2500 pieces, so four fill the allowance and the fifth, tracks[4], goes past
    // it.
    std::string text;
    std::string field;  // "" where the file is within every bound
  } cases[] = {
      // One segment 400 km long, and one a thousand times longer.
      {Changed("[20, 0]", "[4e5, 0, 1]"), "tracks[0].segments[0]: a length of at most 2000 m is expected"},
      {Changed("[20, 0]", "[1e9, 0, 1]"), "tracks[0].segments[0]: a length of at most 2000 m is expected"},
      {Changed("[20, 0]", "[2000.5, 0]"), "tracks[0].segments[0]: a length of at most 2000 m is expected"},
      {Changed("[20, 0]", "[2000, 0, 1]"), ""},
      {Changed("[20, 0]", "[20, 91]"), "tracks[0].segments[0]: a pitch and a bank of at most 90 degrees and a turn of at most 360 degrees"},
      {Changed("[20, 0]", "[20, 0, -361]"), "tracks[0].segments[0]: a pitch and a bank"},
      {Changed("[20, 0]", "[20, 0, 0, 95]"), "tracks[0].segments[0]: a pitch and a bank"},
      {Changed("[20, 0]", "[20, -90, 360, -90]"), ""},
      {Changed("\"width\": 10", "\"width\": 201"), "width: a positive number of at most 200 m is expected"},
      {Changed("\"thickness\": 2", "\"thickness\": 1e7"), "thickness: a positive number of at most 200 m is expected"},
      {Changed("\"width\": 10", "\"width\": 200"), ""},
      {Changed("[30, 5]", "[3000, 5]"), "tracks[1].gap: numbers of at most 2000 m either way are expected"},
      {Changed("[0, 100, 0]", "[0, 1e6, 0]"), "tracks[0].start: numbers of at most 100000 m either way are expected"},
      {Changed("[12, 8, 20]", "[12, 8, 20000]"), "zones[0].size: numbers of at most 10000 m either way are expected"},
      {Changed("[0, 100, 5]", "[0, 100, -2e5]"), "parked[0].position: numbers of at most 100000 m either way are expected"},
      // Counts, each just past its bound and at it (50,000 segments, 10,000 tracks, 50,000 blocks
      // or 10,000 parked vehicles in a file under 600 KB hung the game).
      {Changed("[[20, 0], [40, 10, 30, 8]]", "[" + Many("[20, 0]", 2001) + "]"), "tracks[0].segments: at most 2000 segments in all are expected"},
      {Changed("[[20, 0], [40, 10, 30, 8]]", "[" + Many("[20, 0]", 1999) + "]"), ""},
      {Changed("[[20, 0], [40, 10, 30, 8]]", "[" + Many("[2000, 0, 1]", 25) + "]"),
       "tracks[0].segments[20]: the tracks are laid as more than 10000 pieces (a curve takes one each 4 m)"},
      {Changed("\"tracks\": [", "\"tracks\": [" + Many("{\"start\": [0, 0, 0], \"segments\": [[5, 0]]}", 99) + ", "),
       "tracks: at most 100 tracks are expected"},
      {Changed("\"tracks\": [", "\"tracks\": [" + Many("{\"start\": [0, 0, 0], \"segments\": [[5, 0]]}", 98) + ", "), ""},
      {Changed("\"parked\":", "\"blocks\": [" + Many(block, 2001) + "], \"parked\":"), "blocks: at most 2000 blocks are expected"},
      {Changed("\"parked\":", "\"blocks\": [" + Many(block, 2000) + "], \"parked\":"), ""},
      {Changed("[" + parked + "]", "[" + Many(parked, 101) + "]"), "parked: at most 100 parked vehicles are expected"},
      {Changed("[" + parked + "]", "[" + Many(parked, 100) + "]"), ""},
      {Changed("\"zones\": [", "\"zones\": [" + Many(zone, 1001) + ", "), "zones: at most 1000 zones are expected"},
      {Changed("\"parked\":", "\"scenery\": [{\"name\": \"Fleet\", \"children\": [" + Many("{\"name\": \"Boat\"}", 2000) + "]}], \"parked\":"),
       "scenery[0].children[1999]: at most 2000 scenery objects in all are expected"},
      {Changed("\"parked\":", "\"path\": [" + Many("[0, 0, 0]", 10001) + "], \"parked\":"), "path: at most 10000 points are expected"},
      // A curve's control points, its length, its angles, its side shift, its walls and the
      // pieces it is laid as.
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [" + Many("[0, 0, 0, 0]", 1) + ", " + [] {
         // Lays 1000 points at 1, 2, 3 up to 1000 m. With the point at 0 written before them that
         // makes 1001, one past the limit, while along still starts at 0 and grows by a whole
         // metre each time, so the number of points is the only rule broken.
         std::string out;
         for (int i = 1; i <= 1000; ++i) out += (i > 1 ? ", [" : "[") + std::to_string(i) + ", 0, 0, 0]";
         return out;
       }() + "]"),
       "tracks[1].curve: a list of 2 to 1000 control points is expected"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [5000.5, 0, 0, 0]]"), "tracks[1].curve[1]: an along of at most 5000 m is expected"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [1e30, 0, 0, 0]]"), "tracks[1].curve[1]: an along of at most 5000 m is expected"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [80, -3601, 0, 0]]"), "tracks[1].curve[1]: a pitch, turn and bank of at most 3600 degrees"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [80, 0, 0, 1e9]]"), "tracks[1].curve[1]: a pitch, turn and bank of at most 3600 degrees"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [80, -720, 720, 720, 200]]"), ""},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [80, 0, 0, 0, -201]]"), "tracks[1].curve[1]: a side of at most 200 m is expected"},
      {Changed("\"segments\": [[50, 10]]", "\"heartline\": 6, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]"), "tracks[1].heartline: a number from 0 to 5 m is expected"},
      {Changed("\"segments\": [[50, 10]]", "\"heartline\": 5, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]"), ""},
      {Changed("\"segments\": [[50, 10]]", "\"profile\": {\"kind\": \"half-pipe\", \"radius\": 51}, \"curve\": [[0, 0, 0, 0], [9, 0, 0, 0]]"),
       "tracks[1].profile.radius: a positive number of at most 50 m is expected"},
      // A 5 km half-pipe is 2500 pieces of 20 facets each; a 5 km flat road is 2500 pieces.
      {Changed("\"segments\": [[50, 10]]", "\"profile\": \"half-pipe\", \"curve\": [[0, 0, 0, 0], [5000, 0, 0, 0]]"),
       "tracks[1].curve: the tracks are laid as more than 10000 pieces"},
      {Changed("\"segments\": [[50, 10]]", "\"curve\": [[0, 0, 0, 0], [5000, 0, 0, 0]]"), ""},
      {Changed("\"tracks\": [", "\"tracks\": [" + Many("{\"start\": [0, 0, 0], \"curve\": [[0, 0, 0, 0], [5000, 0, 0, 0]]}", 5) + ", "),
       "tracks[4].curve: the tracks are laid as more than 10000 pieces"},
      // The challenge parts are refused like the rest of the file.
      {Changed("\"parked\":", "\"challengeRamp\": {\"ramp\": {\"tracks\": [{\"start\": [0, 0, 0], \"segments\": [[4e5, 0, 1]]}]}}, \"parked\":"),
       "challengeRamp.ramp.tracks[0].segments[0]: a length of at most 2000 m is expected"},
      {Changed("\"parked\":", "\"challengeRamp\": {\"invitation\": {}}, \"parked\":"), "challengeRamp.ramp: an object is expected"},
      {Changed("\"parked\":", "\"timedChallenge\": {\"area\": {\"blocks\": [{\"position\": [0, 0, 0]}]}}, \"parked\":"),
       "timedChallenge.area.blocks[0]: a position and a size are expected"},
      {Changed("\"parked\":", "\"timedChallenge\": {\"area\": {\"zones\": [{\"name\": \"Star\", \"kind\": \"Comet\", \"size\": [1, 1, 1]}]}}, \"parked\":"),
       "timedChallenge.area.zones[0].kind: there is no zone kind 'Comet'"},
      {Changed("\"parked\":", "\"timedChallenge\": {\"area\": {\"blocks\": [" + block + "]}}, \"parked\":"), ""},
  };
  TempDir dir;
  std::string path = dir.path() + "/big.json";
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::trunc) << c.text;
    std::string error;
    Value layout = RampLayout::LoadFile(path, error);
    // The cases that must load end here. They need a branch of their own, as an empty string is
    // found in any text and the search for the field below would prove nothing. On a failure the
    // error tells which bound refused the file.
    if (c.field.empty()) {
      EXPECT_FALSE(layout.IsNull()) << error;
      continue;
    }
    EXPECT_TRUE(layout.IsNull()) << c.field;
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // the message begins with the file's path instead of merely holding it somewhere.
    EXPECT_EQ(error.rfind("Ramp file " + path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }
}

// These refusals concern the file itself, before its contents matter, so the whole message is
// compared and not just a part of it.
TEST(RampLayoutTest, OnlyARegularFileOfAtMostFourMegabytesIsRead) {
  TempDir dir;
  std::string big = dir.path() + "/big.json";
  // The file starts with a valid ramp and is then stretched with zero bytes to 4194305, one byte
  // more than 4 MB.
  std::ofstream(big) << kRamp;
  std::filesystem::resize_file(big, (4u << 20) + 1);  // sparse: the size alone refuses it
  // The directory and the device both exist but are not regular files. /dev/zero never comes to an
  // end, so a loader that read first and measured afterwards would not return from it.
  struct Case {
    std::string file, error;
  } cases[] = {
      {dir.path(), "Ramp file " + dir.path() + ": not a regular file"},
      {"/dev/zero", "Ramp file /dev/zero: not a regular file"},
      {big, "Ramp file " + big + ": the file is larger than 4 MB"},
      {dir.path() + "/none.json", "Ramp file " + dir.path() + "/none.json: no such file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_TRUE(RampLayout::LoadFile(c.file, error).IsNull()) << c.file;
    EXPECT_EQ(error, c.error);
  }
}

TEST(RampLayoutTest, EveryPackagedRampIsWithinTheBounds) {
  // Ramps are numbered from 1, so the count itself is the last number and belongs to the loop.
  for (int n = 1; n <= RampLayout::Count; ++n) {
    std::string error;
    EXPECT_FALSE(RampLayout::LoadFile(RampLayout::FileFor(n), error).IsNull()) << n << ": " << error;
  }
  std::string error;
  // The tutorial has no ramp number for FileFor, so it is loaded by its asset path with the same 4
  // MB limit and then given to Check directly.
  Value tutorial = DataFile::LoadBounded(DataFile::AssetPath("ramps/tutorial.json"), 4u << 20, error);
  EXPECT_TRUE(RampLayout::Check(tutorial, "tutorial.json", error)) << error;
}

TEST(RampLayoutTest, SegmentsTurnTheTrackAndAGapStartsTheNextTrackAwayFromTheEnd) {
  // The zones are looked up by name further down, so the engine is emptied first; a Goal left by
  // another test could otherwise be the one found.
  Engine::Get().Reset();
  Value layout = Parse(kRamp);
  ASSERT_FALSE(layout.IsNull());
  GameObject* ramp = RampLayout::Build(9, layout, nullptr, {});
  auto* path = ramp->GetComponent<RampPath>();
  ASSERT_NE(path, nullptr);
  // The line starts at the start, turns right (+x) through the bend and ends in the goal.
  EXPECT_NEAR(path->points.front().x, 0, 0.01f);
  const Vector3& end = path->points.back();
  EXPECT_GT(end.x, 20.0f) << "the right-hander and the gap lead towards +x";
  // Works out to 100 - 6.8 - 5 = 88.2 m. The 0.17 is the sine of the bend's 10 degree pitch
  // rounded down, and the landing's own slope takes the line lower still, so the bound leaves some
  // room.
  EXPECT_LT(end.y, 100 - 40 * 0.17f - 5) << "lower than the descent's end by the gap's drop at least";
  // The 20 is the pace that the Descent track gives in the file.
  EXPECT_FLOAT_EQ(path->PaceAt(0), 20);
  GameObject* goal = nullptr;
  GameObject* catchZone = nullptr;
  // Each loop keeps the last object of that name, and the pointer stays null when there is none,
  // which the assertion below catches before either is used.
  for (auto* g : GameObject::FindAllByName("Goal")) goal = g;
  for (auto* g : GameObject::FindAllByName("CatchVolume")) catchZone = g;
  ASSERT_TRUE(goal && catchZone);
  // Takes off the 3 m by which the file lifts the goal above the road. The 1 m allowance also
  // covers a lift measured square to the 10 degree slope, which would differ from a vertical one
  // by about 0.5 m.
  EXPECT_LT(Vector3::Distance(goal->transform.position() - Vector3(0, 3, 0), end), 1.0f) << "the line ends in the goal";
  // The file gives this zone no position or size, so its place comes from the builder. The road's
  // lowest part is near 80 m, which puts 40 m far beneath it.
  EXPECT_LT(catchZone->transform.position().y, 40.0f) << "well below everything";
  Engine::Get().Reset();
}

// Compares red, green and blue and leaves alpha out. A failure is reported at these lines
// whichever colour was passed, so `what` is needed to tell which check it came from.
void ExpectColour(const Color& got, float r, float g, float b, const char* what) {
  EXPECT_NEAR(got.r, r, 1e-3f) << what;
  EXPECT_NEAR(got.g, g, 1e-3f) << what;
  EXPECT_NEAR(got.b, b, 1e-3f) << what;
}

TEST(RampLayoutTest, TheThemeLightsTheWorldWhileItsRampIsShownAndTheDaytimeLookComesBackAfter) {
  Engine::Get().Reset();
  std::string text = kRamp;
  // Has to be the theme exactly as kRamp writes it, spaces included; the assertion below stops the
  // test if the two drift apart.
  const std::string theme = R"("theme": {"color": [0.5, 0.5, 0.5], "sky": [0.1, 0.2, 0.3]})";
  ASSERT_NE(text.find(theme), std::string::npos);
  text.replace(text.find(theme), theme.size(),
               R"("theme": {"name": "night", "sky": [0.1, 0.2, 0.3], "ground": [0.5, 0.4, 0.2], "zenith": [0.05, 0.1, 0.2],)"
               R"( "sun": [0.4, 0.45, 0.6], "mountains": [0.3, 0.2, 0.1], "snow": 0.5, "props": "lights"})");
  Value layout = Parse(text);
  ASSERT_FALSE(layout.IsNull());
  // The test makes its own camera, before the ramp is built, because an engine that was just reset
  // has none and the background colour is read from it.
  auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
  GameObject* ramp = RampLayout::Build(9, layout, nullptr, {});
  Engine::Get().Step(1);
  ExpectColour(camera->backgroundColor, 0.1f, 0.2f, 0.3f, "the horizon and the fog are the sky's");
  ExpectColour(RenderSettings::skyZenith, 0.05f, 0.1f, 0.2f, "zenith");
  ExpectColour(RenderSettings::groundColor, 0.5f, 0.4f, 0.2f, "the ground and its haze");
  // The ground colour at 70 percent: 0.5, 0.4 and 0.2 become 0.35, 0.28 and 0.14.
  ExpectColour(RenderSettings::groundAmbientLight, 0.35f, 0.28f, 0.14f, "light from the ground");
  // The sky's channels lie 0.1 apart and these lie 0.0335 apart, so about a third of the sky's
  // colour comes through on top of a constant part. A change to how the theme derives this light
  // has to change these numbers too.
  ExpectColour(RenderSettings::ambientLight, 0.0958f, 0.1293f, 0.1628f, "light from a sky that dark");
  ExpectColour(RenderSettings::sunTint, 0.4f, 0.45f, 0.6f, "moonlight");
  ExpectColour(RenderSettings::mountainsNear, 0.3f, 0.2f, 0.1f, "near range");
  // The mean of the mountains' colour and the sky's: (0.3 + 0.1) / 2, (0.2 + 0.2) / 2 and (0.1 +
  // 0.3) / 2 all give 0.2.
  ExpectColour(RenderSettings::mountainsFar, 0.2f, 0.2f, 0.2f, "far range, halfway to the sky");
  EXPECT_FLOAT_EQ(RenderSettings::snowLine, 0.5f);
  auto* look = ramp->GetComponent<WorldTheme>();
  ASSERT_NE(look, nullptr);
  EXPECT_EQ(look->props, "lights");

  // No step follows before the checks, so the daytime look has to be back as soon as the ramp is
  // hidden, not a frame later.
  ramp->SetActive(false);
  ExpectColour(RenderSettings::skyZenith, 0.12f, 0.32f, 0.72f, "daytime zenith");
  ExpectColour(RenderSettings::sunTint, 1, 1, 1, "daytime sun");
  EXPECT_FLOAT_EQ(RenderSettings::snowLine, 0);
  Engine::Get().Reset();
  // The render settings are static and belong to no object, so they could carry over into the next
  // test. They are reset last, so that nothing written while the engine clears its objects
  // remains.
  RenderSettings::Reset();
}

// Runs the real program as a separate process, since the exit code and the moment of refusal
// belong to its start-up and cannot be seen by calling LoadFile.
TEST(RampLayoutTest, TheGameRefusesAFaultyRampFileBeforeOpeningAScene) {
  TempDir dir;
  std::string path = dir.path() + "/bad.json";
  std::string text = kRamp;
  // The 4 is the length of "C7" with its two quotes.
  text.replace(text.find("\"C7\""), 4, "\"C99\"");
  std::ofstream(path) << text;
  std::string log = dir.path() + "/game.log";
  // The five frames bound the run if the file were accepted after all, and the data folder is the
  // test's own. Leak detection is turned off for the child because a leak report in a sanitizer
  // build could replace the exit code checked below. Standard error is joined to the log, so the
  // message is found whichever stream it goes to.
  int status = std::system(("ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) + " --headless --frames 5 --data-dir " +
                            dir.path() + " --ramp " + path + " >" + log + " 2>&1").c_str());
  // The exit code has a meaning only when the process ended by itself, so this is asserted before
  // the code is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::ifstream in(log);
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function.
  std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(out.find(path + ": parked[0].name: there is no vehicle 'C99'"), std::string::npos) << out;
  // The exit code and the message would look the same if the refusal came late; the absence of
  // this line in the log shows that it came before a scene was loaded.
  EXPECT_EQ(out.find("Scene loaded"), std::string::npos) << "no scene opens half built";
}

}  // namespace
