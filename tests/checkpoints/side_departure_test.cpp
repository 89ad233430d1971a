// Falls off the hard ramps (2, 4 and 6) are the checkpoints' to catch, with a continue offer,
// before a fail zone or the catch volume under everything ends the run: off either side of every
// stretch of the descent, crawling or at speed, and off the kicker too slow to reach the landing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "hard_ramp_fixture.h"

namespace {

using checkpoints_test::HardRampTest;
using checkpoints_test::Where;

// A place on the way down: metres along the ramp's centre line from the top of the descent, and
// how fast a vehicle there may go (metres per second) when it is not crawling.
struct Stretch {
  float along;
  float speed;
  const char* what;
};

struct HardRamp {
  int ramp;
  float halfWidth;  // of the road
  std::vector<Stretch> descent;
  std::vector<float> kickers;  // where each kicker's lip is, along the centre line
};

void PrintTo(const HardRamp& c, std::ostream* os) { *os << "Ramp" << c.ramp; }

// Every segment of each ramp file's descent, the long ones at a few places.
const HardRamp kRamps[] = {
    {2, 8,
     {{15, 8, "top flat"},
      {42, 12, "bend into the slope"},
      {70, 20, "top of the straight"},
      {115, 28, "middle of the straight"},
      {165, 32, "end of the straight"},
      {195, 34, "start of the S-bend's left-hander"},
      {235, 34, "end of the S-bend's left-hander"},
      {270, 36, "start of the S-bend's right-hander"},
      {300, 36, "end of the S-bend's right-hander"},
      {327, 38, "run-out"},
      {360, 38, "flat before the kicker"},
      {395, 38, "kicker"}},
     {401}},
    {4, 8,
     {{15, 8, "top flat"},
      {42, 12, "bend into the slope"},
      {70, 20, "top of the straight"},
      {110, 26, "middle of the straight"},
      {150, 30, "end of the straight"},
      {170, 32, "start of the banked right-hander"},
      {200, 34, "middle of the banked right-hander"},
      {235, 34, "end of the banked right-hander"},
      {260, 36, "top of the second straight"},
      {310, 38, "end of the second straight"},
      {337, 38, "run-out"},
      {370, 38, "flat before the kicker"},
      {400, 38, "kicker"}},
     {411}},
    {6, 8,
     {{15, 8, "top flat"},
      {42, 12, "bend into the slope"},
      {70, 20, "top of the straight"},
      {110, 26, "middle of the straight"},
      {160, 32, "lower straight"},
      {205, 36, "end of the straight"},
      {227, 38, "run-out"},
      {260, 38, "flat before the first kicker"},
      {295, 38, "first kicker"},
      {375, 30, "slope after the first landing"},
      {437, 32, "flat after the first landing"},
      {480, 34, "second slope"},
      {525, 36, "flat before the second kicker"},
      {565, 36, "second kicker"}},
     {301, 571}},
};

// The centre line's point `along` metres from its start, and its direction there.
void OnPath(const RampPath& path, float along, Vector3& point, Vector3& dir) {
  const auto& p = path.points;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    float len = Vector3::Distance(p[i], p[i + 1]);
    if (along > len && i + 2 < p.size()) {
      along -= len;
      continue;
    }
    dir = (p[i + 1] - p[i]).normalized();
    point = p[i] + dir * along;
    return;
  }
}

class SideDepartureTest : public HardRampTest, public ::testing::WithParamInterface<HardRamp> {};

TEST_P(SideDepartureTest, AFallOffTheDescentIsCaughtWithAContinueOffer) {
  const HardRamp& c = GetParam();
  Open(c.ramp);
  std::vector<std::string> misses;
  // Pushes the vehicle off from `at` and continues from the checkpoint that holds it; a fall that
  // fails the run starts a new one.
  auto depart = [&](const std::string& what, const Vector3& at, const Vector3& velocity) {
    for (int level : {2, 4, 6}) Prefs::SetInt(SaveMeFamily::CounterKey(level), 0);  // no skip offer yet
    Put(at, Quaternion::LookRotation(velocity), velocity);
    std::string by = FallUntilCaught(20);
    if (by == "fail" || by == "time") {
      misses.push_back(what + ": " + (by == "fail" ? "the run failed at " : "still not caught at ") +
                       Where(vehicle->transform.position()));
      if (by == "fail") Open(c.ramp);
      return;
    }
    Continue(*Holding());
    Engine::Get().Step(1);  // let go before the next push
  };
  // Off each side, crawling out at an angle or steered off at speed.
  for (const Stretch& s : c.descent) {
    Vector3 centre, dir;
    OnPath(*path, s.along, centre, dir);
    Vector3 right = Vector3::Cross(Vector3::up(), dir).normalized();
    for (int side : {-1, 1})
      for (auto [speed, angle] : {std::pair{3.0f, 30.0f}, std::pair{s.speed, 20.0f}}) {
        std::ostringstream what;
        what << (side < 0 ? "left of the " : "right of the ") << s.what << " at " << speed << " m/s";
        Vector3 at = centre + right * (side * (c.halfWidth + 2)) + Vector3(0, 1, 0);
        float a = angle * Mathf::Deg2Rad;
        Vector3 heading = (dir * std::cos(a) + right * (side * std::sin(a))).normalized();
        depart(what.str(), at, heading * speed);
      }
  }
  // Off each kicker too slow to reach its landing.
  for (float lip : c.kickers) {
    Vector3 at, dir;
    OnPath(*path, lip - 0.5f, at, dir);
    for (float speed : {8.0f, 14.0f, 20.0f}) {
      std::ostringstream what;
      what << "off the kicker " << lip << " m down at " << speed << " m/s";
      depart(what.str(), at + Vector3(0, 1, 0), dir * speed);
    }
  }
  for (const auto& m : misses) ADD_FAILURE() << m;
}

INSTANTIATE_TEST_SUITE_P(HardRamps, SideDepartureTest, ::testing::ValuesIn(kRamps),
                         [](const ::testing::TestParamInfo<HardRamp>& info) { return "Ramp" + std::to_string(info.param.ramp); });

}  // namespace
