// The stunt cash the classic results page pays: lowered by ramp contacts, replaced on a fall-out.
#include <set>
#include <vector>

#include "platform/physics/collision.h"
#include "run/zones/zones_fixture.h"

namespace zones_test {
namespace {

// Checks how PlayerCarReverseFall changes the earnedStuntCash held by the results page. Hit and
// Enter call its collision and trigger callbacks directly with a chosen tag, while two tests let
// the car really fall. Cash() is a reference into LevelComplete::obj, so it can be read and set,
// but only after Load.
class StuntCashTest : public ZonesFixture {
 protected:
  static int& Cash() { return LevelComplete::obj->earnedStuntCash; }
  PlayerCarReverseFall& Watcher() const { return *car->GetComponent<PlayerCarReverseFall>(); }
  // A contact with a surface of that tag, as a solid collision.
  void Hit(const std::string& tag) {
    // Placed far below the ground, where the car cannot reach it, so the hand-made contact is the
    // only one.
    GameObject* surface = Zone("Surface", {0, -100, 0}, {1, 1, 1}, tag, false);
    Collision c;
    c.collider = surface->GetComponent<Collider>();
    c.gameObject = surface;
    c.transform = &surface->transform;
    Watcher().OnCollisionEnter(c);
    GameObject::Destroy(surface);
  }
  // Driving into a volume of that tag.
  void Enter(const std::string& tag) {
    GameObject* volume = Zone("Volume", {0, -100, 0}, {1, 1, 1}, tag);
    Watcher().OnTriggerEnter(*volume->GetComponent<Collider>());
    GameObject::Destroy(volume);
  }
};

TEST_F(StuntCashTest, ARunStartsAt800AndLandingOnARampCostsTwenty) {
  Load([] { Zone("RampSurface", {0, 0.5f, 0}, {8, 1, 8}, "Ramp", false); });
  EXPECT_EQ(Cash(), 800);
  EXPECT_EQ(Watcher().scoreValArray, (std::vector<int>{100, 150, 200}));
  DropOnto(Obj("RampSurface"), 3);
  Seconds(3);
  EXPECT_NEAR(car->transform.position().y, 1, 0.05f) << "resting on the ramp block";
  // Landing counts as one contact: 800 - 20 = 780.
  EXPECT_EQ(Cash(), 780);
}

TEST_F(StuntCashTest, RampContactsLowerTheCashOnlyWhileItIsAbove200) {
  Load();
  const struct {
    // The limit is strict: 201 still drops to 181, while 200 stays.
    int before, after;
  } cases[] = {{800, 780}, {210, 190}, {201, 181}, {200, 200}, {150, 150}, {0, 0}};
  for (auto c : cases)
    for (bool solid : {true, false}) {
      SCOPED_TRACE(std::to_string(c.before) + (solid ? " collision" : " trigger"));
      Cash() = c.before;
      solid ? Hit("Ramp") : Enter("Ramp");
      EXPECT_EQ(Cash(), c.after);
    }
  // Many contacts bring it down in steps of 20 to 200 and no further.
  Cash() = 800;
  for (int n = 0; n < 100; ++n) Hit("Ramp");
  // (800 - 200) / 20 = 30 contacts reach 200; the other 70 change nothing.
  EXPECT_EQ(Cash(), 200);
}

TEST_F(StuntCashTest, AFallOutReplacesTheCashWith100Or150Or200WhateverItWas) {
  Load();
  std::set<int> seen;
  for (int n = 0; n < 60; ++n) {
    // Neither start value is a payout, so a contact that left the cash alone would put 800 or 120
    // into the set.
    Cash() = n % 2 ? 800 : 120;
    n % 3 ? Enter("FallOut") : Hit("FallOut");
    seen.insert(Cash());
  }
  EXPECT_EQ(seen, (std::set<int>{100, 150, 200}));
}

TEST_F(StuntCashTest, FallingIntoAFallOutVolumePicksAPayout) {
  Load([] { Zone("Abyss", {0, 1.5f, 0}, {6, 3, 6}, "FallOut"); });
  DropOnto(Obj("Abyss"));
  ASSERT_TRUE(RunUntil([] { return Cash() != 800; }));
  EXPECT_TRUE(Cash() == 100 || Cash() == 150 || Cash() == 200) << Cash();
}

TEST_F(StuntCashTest, OtherSurfacesAndAnEmptyPayoutListLeaveTheCashAlone) {
  Load();
  Hit("Untagged");
  Enter("Player");
  EXPECT_EQ(Cash(), 800);
  Watcher().scoreValArray.clear();
  Enter("FallOut");
  EXPECT_EQ(Cash(), 800);
  EXPECT_TRUE(Log::Contains("no fall-out payouts", logMark));
  // Registers the provoked error, which the log watch would otherwise fail at TearDown.
  ExpectLogged("no fall-out payouts");
}

}  // namespace
}  // namespace zones_test
