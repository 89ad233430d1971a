/*
 * Holds the device that sound calls go to, using a silent built-in one while none is set, and
 * finds clip files on disk.
 */
#include "platform/audio/audio_device.h"

#include <filesystem>
#include <set>

#include "platform/core/resources.h"

namespace {
class NullAudio : public AudioDevice {
 public:
  int Play(const std::string&, float, bool loop) override {
    // Numbers count up from 1, so stopping an old voice doesn't end a newer one.
    int voice = next_++;
    if (loop) looping_.insert(voice);
    return voice;
  }
  void Stop(int voice) override { looping_.erase(voice); }
  bool IsPlaying(int voice) const override { return looping_.count(voice) > 0; }
  void SetVolume(int, float) override {}
  void SetMaster(float, bool) override {}

 private:
  int next_ = 1;
  std::set<int> looping_;
};

NullAudio nullAudio;
AudioDevice* current = nullptr;
}  // namespace

AudioDevice& AudioDevice::Current() { return current ? *current : nullAudio; }
void AudioDevice::SetCurrent(AudioDevice* device) { current = device; }

std::string AudioDevice::ResolveClip(const std::string& name) {
  namespace fs = std::filesystem;
  // With an error code the file checks don't throw; a path that can't be examined counts as not
  // found.
  std::error_code ec;
  if (name.empty()) return "";
  if (fs::is_regular_file(name, ec)) return name;
  fs::path base = fs::path(Resources::AssetsPath()) / "sounds" / name;
  // The name is tried as written first: "engine.wav" matches at once, while "engine" goes on to
  // engine.wav, engine.ogg and engine.mp3.
  for (const char* ext : {"", ".wav", ".ogg", ".mp3"}) {
    fs::path p = base;
    p += ext;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}
