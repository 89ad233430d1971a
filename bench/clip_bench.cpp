// Cost of the level-complete page's clip: a 10 s replay of a car on ramp 1 (with its driver)
// made into a 1280x720, 30 fps H.264 clip the way the CLIP button makes one (the game executable
// started with --replay and --video, at the player's graphics quality), against the bare encoder:
// the ffmpeg command line encoding the very frames of that clip (decoded beforehand, read from
// memory) with the same settings (libx264, veryfast, crf 23, a key frame every 2 s, 2 B-frames,
// yuv420p). Both figures come from one run, with the load average beside them.
//   clip_bench [--seconds S (10)] [--quality LEVEL (2, the game's default; -1 none asked)] [--size WxH (1280x720)]
//              [--game PATH (the game executable; default: the one beside the bench)] [--keep DIR]
// Without a display it runs itself under xvfb-run with Mesa's software renderer.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "platform/core/log.h"
#include "platform/replay/clip_job.h"
#include "platform/replay/replay_file.h"
#include "replay/replay_models.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds used by the children reaped so far.
double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs `args` and waits for it; answers its exit status (-1 when it cannot start).
int Run(const std::vector<std::string>& args) {
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A car driving and turning down ramp 1's first stretch, its driver riding inside.
ReplayRecording Drive(double seconds) {
  ReplayRecording r;
  r.interval = 0.02f;
  r.sampleCount = int(std::lround(seconds / r.interval)) + 1;
  r.info = {{"ramp", "1"}, {"outcome", "cleared"}};
  ReplayTrack car{"C1", true, 0, {}, {}, ReplayModels::Vehicle("C1")};
  car.look.push_back({MeshShape::Box, {0, 0.6f, 0}, Quaternion::identity(), Vector3::one(), {1.8f, 1.2f, 4}, {}, Color::red(), nullptr});
  ReplayTrack driver{"Char1", false, 0, {}, {}, ReplayModels::Person(1)};
  driver.look.push_back({MeshShape::Capsule, {}, Quaternion::identity(), Vector3::one(), {0.5f, 1.8f, 0.5f}, {}, Color::white(), nullptr});
  for (int k = 0; k < r.sampleCount; ++k) {
    float t = k * r.interval;
    Vector3 at{681 + 4 * std::sin(0.4f * t), 2358.6f - 2.0f * t, 470 + 12.5f * t};
    Quaternion heading = Quaternion::Euler(0, 20 * std::cos(0.4f * t), 0);
    car.samples.push_back({at, heading, true});
    driver.samples.push_back({at + Vector3{0, 0.4f, 0}, heading, true});
  }
  r.tracks = {car, driver};
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) return bench::RerunUnderXvfb(argc, argv, "clip_bench");
  const double seconds = std::max(1.0, std::atof(bench::Arg(argc, argv, "--seconds", "10")));
  const int quality = std::atoi(bench::Arg(argc, argv, "--quality", "2"));
  int width = 1280, height = 720;
  std::sscanf(bench::Arg(argc, argv, "--size", "1280x720"), "%dx%d", &width, &height);
  const int fps = 30;
  const std::string keep = bench::Arg(argc, argv, "--keep", "");
  Log::SetEcho(false);

  std::string dir = bench::TempFolder("clip-bench");
  if (dir.empty()) return 1;
  // The clip's run keeps its log and notes in a data folder of its own.
  setenv("XDG_DATA_HOME", dir.c_str(), 1);
  setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
  const std::string replay = dir + "/run.jxr", clip = dir + "/clip.mp4", bare = dir + "/bare.mp4";
  std::string raw = (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : dir) + "/jexaro-clip-bench-" +
                    std::to_string(getpid()) + ".rgba";
  std::string error;
  if (!ReplayFile::Save(replay, Drive(seconds), error)) {
    std::fprintf(stderr, "clip_bench: %s\n", error.c_str());
    return 1;
  }
  std::string game = bench::Arg(argc, argv, "--game", "");
  if (game.empty()) game = std::filesystem::path(bench::SelfPath(argv[0])).parent_path() / "jexaro";
  int code = 0;

  // The clip, as the CLIP button starts it and polls it.
  std::string before = bench::LoadAverage();
  double cpu0 = ChildrenCpu();
  auto t0 = Clock::now();
  ClipJob job;
  // The clip's run talks to a log of its own, not to the bench's output.
  std::fflush(stdout);
  int out = dup(1), err = dup(2), log = open((dir + "/clip.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(log, 1);
  dup2(log, 2);
  bool started = job.Start(replay, clip, width, height, fps, error, game, quality);
  dup2(out, 1);
  dup2(err, 2);
  close(out);
  close(err);
  close(log);
  if (!started) {
    std::fprintf(stderr, "clip_bench: %s\n", error.c_str());
    return 1;
  }
  while (job.Poll() == ClipJob::State::Running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  double clipWall = std::chrono::duration<double>(Clock::now() - t0).count();
  double clipCpu = ChildrenCpu() - cpu0;
  if (job.state() != ClipJob::State::Done) {
    std::fprintf(stderr, "clip_bench: the clip was not made (log in %s/clip.log)\n", dir.c_str());
    return 1;
  }

  // The same frames, raw, for the bare encoder (not timed).
  if (Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-f", "rawvideo", "-pix_fmt", "rgba", raw}) != 0) {
    std::fprintf(stderr, "clip_bench: ffmpeg could not decode the clip (install ffmpeg: scripts/setup)\n");
    return 1;
  }
  const long frames = long(std::filesystem::file_size(raw) / (std::size_t(width) * height * 4));
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  std::string middle = bench::LoadAverage();
  cpu0 = ChildrenCpu();
  t0 = Clock::now();
  if (Run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba", "-s", size, "-r",
           std::to_string(fps), "-i", raw, "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-g", std::to_string(2 * fps),
           "-bf", "2", "-pix_fmt", "yuv420p", "-sws_flags", "bilinear", bare}) != 0) {
    std::fprintf(stderr, "clip_bench: the bare encoder failed\n");
    code = 1;
  }
  double bareWall = std::chrono::duration<double>(Clock::now() - t0).count();
  double bareCpu = ChildrenCpu() - cpu0;
  std::string after = bench::LoadAverage();

  std::string level = quality >= 0 ? std::to_string(quality) : "not asked (the replay run's default)";
  std::printf("clip of a %.0f s replay at %s, %d fps, quality %s: %ld frames\n", seconds, size.c_str(), fps, level.c_str(), frames);
  std::printf("  clip (CLIP's run)   wall %6.2f s   cpu %6.2f s   (load average %s)\n", clipWall, clipCpu, before.c_str());
  std::printf("  bare encoder        wall %6.2f s   cpu %6.2f s   (load average %s)\n", bareWall, bareCpu, middle.c_str());
  std::printf("  ratio clip / bare   wall %6.2f     cpu %6.2f     (goal: wall at most 1.50; load average after %s)\n",
              clipWall / bareWall, clipCpu / bareCpu, after.c_str());
  std::error_code ec;
  std::filesystem::remove(raw, ec);
  if (!keep.empty()) {
    std::filesystem::create_directories(keep, ec);
    for (const std::string& file : {clip, replay})
      std::filesystem::copy_file(file, keep + "/" + std::filesystem::path(file).filename().string(),
                                 std::filesystem::copy_options::overwrite_existing, ec);
  }
  std::filesystem::remove_all(dir, ec);
  return code;
}
