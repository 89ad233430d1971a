/*
 * Turns the command line into an Options value and rejects bad input before the game sets anything
 * up. One pass over the arguments fills the fields; the checks on combinations follow it, because
 * flags may come in any order. The first problem ends parsing with a message in `error`, and
 * fields set before it keep their new values, so the options are not to be used after a false. The
 * usage text is written by hand, so a new flag needs an entry there as well as a branch in the
 * parser.
 */
#include "app/options.h"

#include <charconv>

#include "platform/sdk/crashlytics/crash_reporter.h"
#include "services/game_constants_velmora.h"

namespace {
// The whole string must be one number. from_chars skips no spaces and takes no plus sign; "12a"
// parses as 12 but stops before the "a", so the end test refuses it. Empty text and overflow come
// back as errors.
bool ToInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// The literals join into one static string that nobody frees. The defaults it quotes, such as 60
// frames per second and 1280x720, repeat those in Options and have to be changed together with
// them.
const char* UsageText() {
  return "usage: jexaro [--headless] [--automation] [--data-dir DIR] [--scene NAME] [--seed N]\n"
         "              [--fps N] [--frames N] [--window WxH] [--screenshot FILE] [--services URL]\n"
         "              [--autopilot] [--replay FILE [--video OUT.mp4] [--quality N]] [--rooms HOST:PORT]\n"
         "              [--ramp FILE] [--ghost FILE] [--verify FILE]\n"
         "              [--language NAME] [--help] [--version]\n"
         "  --headless        run without window, audio or real input\n"
         "  --automation      (with --headless) answer JSON requests on stdin, one per line\n"
         "  --data-dir DIR    keep progress in DIR instead of the default data folder\n"
         "  --scene NAME      start at scene NAME instead of the first scene\n"
         "  --seed N          seed the random source\n"
         "  --fps N           fixed frame rate of a headless run (default 60)\n"
         "  --frames N        run N frames and exit\n"
         "  --window WxH      window size (default 1280x720)\n"
         "  --screenshot FILE save a PNG of the last frame (needs --frames; not with --headless)\n"
         "  --services URL    base address of the publisher's services server\n"
         "                    (default: $JEXARO_SERVICES_URL, else http://127.0.0.1:8765)\n"
         "  --autopilot       let the autopilot play the run (a demo; starts at GamePlay)\n"
         "  --replay FILE     play a kept replay (.jxr) in the window; with --headless, off-screen\n"
         "                    (use --frames and --screenshot to take a frame of it)\n"
         "  --video OUT.mp4   (with --replay) render the replay off-screen to an H.264 clip at\n"
         "                    the window size and --fps, which must be 30 or 60\n"
         "  --quality N       (with --replay) draw it at graphics quality N, 0 to 5 (the settings\n"
         "                    page's low, medium and high are 2, 3 and 4; default 3)\n"
         "  --rooms HOST:PORT the room server of the two-player race (default 127.0.0.1:5055)\n"
         "  --ramp FILE       play the ramp file FILE in place of the selected ramp (starts at GamePlay)\n"
         "  --ghost FILE      race a ghost of the run in the replay FILE (.jxr, or a shared ramp's run)\n"
         "  --verify FILE     re-simulate the recorded run FILE (.jxr with inputs, or .jxramp) headless and\n"
         "                    print one JSON line: exit 0 when it agrees, 1 where it diverges, 2 unreadable\n"
         "  --language NAME   show the interface in NAME (English, German, French, Spanish,\n"
         "                    Portuguese) for this run, without storing it\n"
         "  --help, -h        print these flags and exit\n"
         "  --version         print the version and the build id (the one crash reports name) and exit\n";
}

std::string VersionText() {
  return "jexaro " + GameConstants_Velmora::ApplicationVersion + " (build " + CrashReporter::BuildId() + ")\n";
}

// --help and --version only set a flag and parsing goes on, so a bad argument beside them is still
// an error. A flag given twice keeps its last value.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves the loop's index on, so the value is not read as a flag next. The value is taken as it
    // stands: "--scene --headless" asks for a scene called "--headless". `a` still refers to the
    // flag afterwards, which the messages rely on.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // Both bounds are included: --fps accepts 1 and 1000, while 0 is refused with the range in the
    // message.
    auto number = [&](long long lo, long long hi, long long& out) {
      std::string v;
      if (!value(v)) return false;
      if (!ToInt(v, out) || out < lo || out > hi) {
        error = a + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got '" + v + "'";
        return false;
      }
      return true;
    };
    long long n = 0;
    if (a == "--headless") o.headless = true;
    else if (a == "--automation") o.automation = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
      // An empty dataDir means the default folder, so an explicit '' is refused here instead of
      // quietly selecting that folder.
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder, got ''";
        return false;
      }
    }
    else if (a == "--scene") {
      if (!value(o.scene)) return false;
      // As with the folder, an empty name would pass for a flag that was not given.
      if (o.scene.empty()) {
        error = "--scene needs a scene name, got ''";
        return false;
      }
    }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
    else if (a == "--autopilot") o.autopilot = true;
    else if (a == "--language") { if (!value(o.language)) return false; }
    else if (a == "--replay") { if (!value(o.replay)) return false; }
    else if (a == "--ramp") { if (!value(o.ramp)) return false; }
    else if (a == "--ghost") { if (!value(o.ghost)) return false; }
    else if (a == "--verify") { if (!value(o.verify)) return false; }
    else if (a == "--video") { if (!value(o.video)) return false; }
    else if (a == "--services") { if (!value(o.servicesURL)) return false; }
    else if (a == "--rooms") {
      if (!value(o.roomsAddress)) return false;
      // Splits at the last colon, so a host may contain colons itself. ":5055" is refused for its
      // missing host and "localhost:70000" for its port.
      auto colon = o.roomsAddress.rfind(':');
      long long port = 0;
      if (colon == std::string::npos || colon == 0 || !ToInt(o.roomsAddress.substr(colon + 1), port) || port < 1 || port > 65535) {
        error = "--rooms needs HOST:PORT, for example 127.0.0.1:5055, got '" + o.roomsAddress + "'";
        return false;
      }
    }
    else if (a == "--seed") { if (!number(0, INT64_MAX, n)) return false; o.seed = static_cast<uint64_t>(n); }
    else if (a == "--fps") { if (!number(1, 1000, n)) return false; o.fps = static_cast<int>(n); }
    else if (a == "--quality") { if (!number(0, 5, n)) return false; o.quality = static_cast<int>(n); }
    else if (a == "--frames") { if (!number(0, 100000000, n)) return false; o.frames = static_cast<int>(n); }
    else if (a == "--window") {
      std::string v;
      if (!value(v)) return false;
      auto x = v.find('x');
      long long w = 0, h = 0;
      // "1280x720" splits at index 4 into 1280 and 720; in "1280x720x2" the second part is no
      // number and fails. The sizes are compared as long long, before they are narrowed to int.
      if (x == std::string::npos || !ToInt(v.substr(0, x), w) || !ToInt(v.substr(x + 1), h) || w < 64 || h < 64 ||
          w > 16384 || h > 16384) {
        error = "--window needs WIDTHxHEIGHT, for example 1280x720, got '" + v + "'";
        return false;
      }
      o.windowWidth = static_cast<int>(w);
      o.windowHeight = static_cast<int>(h);
    } else {
      error = "unknown argument '" + a + "'";
      return false;
    }
  }
  // The demo is a run: without a scene of its own it opens the gameplay scene.
  if ((o.autopilot || !o.ramp.empty()) && o.scene.empty()) o.scene = "GamePlay";
  // RunGame serves automation only in its headless branch; in a window the flag would have no
  // effect.
  if (o.automation && !o.headless) {
    error = "--automation needs --headless";
    return false;
  }
  // -1 marks a quality that was not given, so level 0 also counts as given.
  if (o.quality >= 0 && o.replay.empty()) {
    error = "--quality needs --replay FILE";
    return false;
  }
  if (!o.video.empty() && o.replay.empty()) {
    error = "--video needs --replay FILE";
    return false;
  }
  // RunGame hands over to RunVerify before it looks at the data folder or these other modes, so
  // they are refused here instead of being ignored.
  if (!o.verify.empty() && (o.automation || !o.replay.empty() || !o.ramp.empty() || !o.scene.empty() || o.autopilot)) {
    error = "--verify re-simulates a run on its own; it goes only with --headless and --data-dir";
    return false;
  }
  // The scene may have been filled in just above: --autopilot or --ramp sets it to "GamePlay", so
  // either of them together with --replay is refused here too.
  if (!o.replay.empty() && (o.automation || !o.scene.empty())) {
    error = "--replay plays a replay on its own; it does not go with --automation or --scene";
    return false;
  }
  // Without --fps the default of 60 passes.
  if (!o.video.empty() && o.fps != 30 && o.fps != 60) {
    error = "--video needs --fps 30 or 60, got " + std::to_string(o.fps);
    return false;
  }
  // A replay has an off-screen renderer of its own; a headless game has none.
  if (!o.screenshot.empty() && o.headless && o.replay.empty()) {
    error = "--screenshot needs a window to draw in; a --headless run has no renderer";
    return false;
  }
  // `frames` stays at -1 when the flag is absent, and such a run has no last frame known in
  // advance.
  if (!o.screenshot.empty() && o.frames < 0) {
    error = "--screenshot needs --frames N: the picture is of the last of N frames";
    return false;
  }
  return true;
}
