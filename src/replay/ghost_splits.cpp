#include "replay/ghost_splits.h"

#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"
#include "replay/ghost_car.h"
#include "replay/ghosts.h"
#include "run/kerrow_enter_exit_car.h"

namespace {

const Color kAhead{0.3f, 1.0f, 0.4f, 1};
const Color kBehind{1.0f, 0.35f, 0.3f, 1};

}  // namespace

std::vector<GhostSplits::Kicker> GhostSplits::Kickers(const ReplayRecording& run, int track, double lead) {
  std::vector<Kicker> out;
  if (track < 0 || track >= int(run.tracks.size()) || run.interval <= 0) return out;
  const std::vector<ReplaySample>& s = run.tracks[track].samples;
  const double dt = run.interval;
  const int needed = int(std::ceil(kMinFlight / dt));
  int start = -1;
  for (std::size_t i = 1; i + 1 <= s.size(); ++i) {
    bool falling = i + 1 < s.size() && (s[i + 1].position.y - 2 * s[i].position.y + s[i - 1].position.y) / (dt * dt) < -4.9;
    if (falling && start < 0) start = int(i) - 1;
    if (!falling && start >= 0) {
      if (int(i) - start >= needed) {
        Vector3 heading = s[start + 1].position - s[start].position;
        heading.y = 0;
        float length = heading.magnitude();
        out.push_back({s[start].position, length > 1e-4f ? heading / length : Vector3::forward(),
                       lead + (run.tracks[track].firstSample + start) * dt});
      }
      start = -1;
    }
  }
  return out;
}

std::string GhostSplits::SplitText(double seconds) {
  char text[32];
  double shown = std::round(seconds * 10.0) / 10.0;
  if (shown == 0) return "0.0 s";
  std::snprintf(text, sizeof text, "%+.1f s", shown);
  return text;
}

std::string GhostSplits::TimeText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", seconds);
  return text;
}

void GhostSplits::Update() {
  GhostCar* ghost = GhostCar::inst.get();
  const ReplayRecording* run = ghost && ghost->racing() ? ghost->run() : nullptr;
  bool on = run && Ghosts::Enabled();
  if (run != shown_) {
    shown_ = run;
    kickers_ = run ? Kickers(*run, ghost->track(), ghost->PlayheadAt(0) < 0 ? -ghost->PlayheadAt(0) : 0) : std::vector<Kicker>{};
    passed_ = 0;
    if (splitText) splitText->text = "";
  }
  if (toBeatText) {
    toBeatText->gameObject->SetActive(on);
    if (on) toBeatText->text = "TO BEAT " + TimeText(Ghosts::TimeOf(*run));
  }
  if (splitText) splitText->gameObject->SetActive(on && passed_ > 0);
  if (!on || passed_ >= int(kickers_.size())) return;
  double t = ghost->raceTime();
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  if (t < 0 || !car || !car->isPlayerIn) return;
  const Kicker& k = kickers_[passed_];
  Vector3 from = car->transform().position() - k.position;
  Vector3 level{from.x, 0, from.z};
  if (Vector3::Dot(level, k.heading) < 0 || level.magnitude() > kPassReach) return;
  lastSplit_ = t - k.ghostTime;
  ++passed_;
  if (splitText) {
    splitText->text = SplitText(lastSplit_);
    splitText->color = lastSplit_ <= 0 ? kAhead : kBehind;
    splitText->gameObject->SetActive(true);
  }
}

static const bool registered = [] {
  Registry::Class<GhostSplits>("GhostSplits")
      .Field("toBeatText", &GhostSplits::toBeatText)
      .Field("splitText", &GhostSplits::splitText)
      .Op("passed", &GhostSplits::passed)
      .Op("lastSplit", &GhostSplits::lastSplit);
  return true;
}();
