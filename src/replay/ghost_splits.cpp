/*
 * Finds the take-offs in the raced run and times the player against them. Update takes the run
 * from GhostCar, has Kickers scan its heights when the run pointer changes, and then tests the
 * player's car against one kicker at a time, in the order the ghost met them, with passed_ as the
 * index of the next. Player and ghost are each timed from the start of their own drive, so the two
 * times can be subtracted directly.
 */
#include "replay/ghost_splits.h"

#include <algorithm>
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
  // The height's curve over a tenth of a second either side, which a bump in the road or the
  // rounding of a sample does not bend much.
  const int k = std::max(1, int(std::lround(0.1 / dt)));
  // Rounded up so that a flight is not counted short: at an interval of 0.03 s this is 14 samples.
  const int needed = int(std::ceil(kMinFlight / dt));
  // Second difference of the height, k samples either side. With k * dt = 0.1 s and heights 5.0,
  // 5.0 and 4.9 it gives -0.1 / 0.01 = -10, a fall. Samples within k of either end have no full
  // span and count as not falling.
  auto falling = [&](int i) {
    if (i < k || i + k >= int(s.size())) return false;
    double a = (s[i + k].position.y - 2.0 * s[i].position.y + s[i - k].position.y) / (k * dt * k * dt);
    return a < kFallingCurve;
  };
  int start = -1;
  for (int i = 0; i <= int(s.size()); ++i) {
    bool fall = i < int(s.size()) && falling(i);
    if (fall && start < 0) start = i;
    if (!fall && start >= 0) {
      if (i - start >= needed) {
        // The curve reads as a fall once most of its tenth of a second either side is in the air:
        // about where the wheels left the lip.
        int lip = std::min(int(s.size()) - 2, start);
        Vector3 heading = s[lip + 1].position - s[lip].position;
        // A kicker throws the vehicle up (or level); falling away over a drop is no kicker.
        bool thrown = heading.y / dt >= kLeastLaunch;
        // Flattened only after the climb rate was taken from y; Update needs a level heading.
        heading.y = 0;
        float length = heading.magnitude();
        // A take-off with almost no level movement has no direction to normalise, so it gets the
        // forward axis. The ghost's time adds the lead: 0.04 s plus sample 100 at 0.05 s is 5.04
        // s.
        if (thrown) out.push_back({s[lip].position, length > 1e-4f ? heading / length : Vector3::forward(),
                       lead + (run.tracks[track].firstSample + lip) * dt});
      }
      start = -1;
    }
  }
  return out;
}

std::string GhostSplits::SplitText(double seconds) {
  char text[32];
  // Rounding before the zero test keeps -0.04 from printing as "-0.0 s".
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
    // PlayheadAt(0) is the lead negated, so a lead of 0.04 s comes back as -0.04 and is turned
    // round here.
    kickers_ = run ? Kickers(*run, ghost->track(), ghost->PlayheadAt(0) < 0 ? -ghost->PlayheadAt(0) : 0) : std::vector<Kicker>{};
    passed_ = 0;
    if (splitText) splitText->text = "";
  }
  if (toBeatText) {
    toBeatText->gameObject->SetActive(on);
    if (on) toBeatText->text = "TO BEAT " + TimeText(Ghosts::TimeOf(*run));
  }
  // Switching the ghost off hides the split but keeps passed_, so it returns with the ghost.
  if (splitText) splitText->gameObject->SetActive(on && passed_ > 0);
  if (!on || passed_ >= int(kickers_.size())) return;
  double t = ghost->raceTime();
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  if (t < 0 || !car || !car->isPlayerIn) return;
  const Kicker& k = kickers_[passed_];
  Vector3 from = car->transform().position() - k.position;
  Vector3 level{from.x, 0, from.z};
  // A negative dot product means the car is still short of the line. With heading (0, 0, 1), a car
  // 3 m beyond and 4 m aside has a dot of 3 and a distance of 5, and passes.
  if (Vector3::Dot(level, k.heading) < 0 || level.magnitude() > kPassReach) return;
  // Negative when the player is ahead: 12.3 s against the ghost's 13.1 s is -0.8.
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
