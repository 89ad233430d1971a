#pragma once
// Command line of the game executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  bool automation = false;
  std::string dataDir;            // empty: the default data folder
  std::string scene;              // empty: build index 0
  std::optional<uint64_t> seed;
  int fps = 60;                   // fixed frame rate of headless runs
  int frames = -1;                // run this many frames, then exit (-1: until quit)
  int windowWidth = 1280, windowHeight = 720;
  std::string screenshot;         // save a PNG of the last frame (with --frames)
  std::string servicesURL;        // base address of the publisher's services server (empty: default)
  std::string replay;             // play this kept replay file instead of the game
  std::string video;              // with replay: render it off-screen to this H.264 MP4 clip
  int quality = -1;               // with replay: graphics quality level it is drawn at (-1: the default)
  std::string roomsAddress;        // HOST:PORT of the room server of the two-player race (empty: default)
  std::string ramp;               // a ramp file played in place of the selected ramp (or a .jxramp)
  std::string ghost;              // a replay raced as a ghost
  std::string verify;             // a recorded run to re-simulate and check
  std::string language;           // interface language for this run ("German"); empty: the stored choice
  bool autopilot = false;         // a demo run: the autopilot plays every scene that has one
  bool help = false;
  bool version = false;            // print the version and build id, then exit
};

// Parses argv; on a bad argument fills `error` and answers false.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
const char* UsageText();
// "jexaro <version> (build <build id>)": the version the game reports and the build id its crash
// reports name.
std::string VersionText();
