/*
 * Moves named markers through the sensor box of a Level2SaveManager and checks the stored current
 * point and the delayed hold of the car. Pass needs LoadManager to have run first, since that
 * builds the box it moves markers into and the points the manager picks from.
 */
#include "checkpoints/level2_save_manager.h"

#include <gtest/gtest.h>

#include "run/zones/zones_fixture.h"

namespace checkpoints_test {
namespace {

class Level2SaveManagerTest : public zones_test::ZonesFixture {
 protected:
  // The manager rides on a sensor box; markers "SaveMe2" to "SaveMe5" are moved into it.
  void LoadManager() {
    Load([] {
      GameObject* sensor = Zone("Level2SaveManager", {0, 1.5f, 40});
      sensor->AddComponent<Level2SaveManager>();
    });
    manager = Obj("Level2SaveManager")->GetComponent<Level2SaveManager>();
    for (int n = 1; n <= 5; ++n) {
      GameObject* point = GameObject::Create("SavePoint" + std::to_string(n));
      point->transform.SetPosition({10.0f * n, 2, 0});
      // Point n goes to list index n - 1 and stands at x = 10 * n, so the held position tells
      // which point was used.
      manager->savemepoints.emplace_back(point);
    }
    manager->player = car;
  }
  void Pass(const std::string& marker) {
    GameObject* m = Zone(marker, {0, 30, 60}, {1, 1, 1}, "Untagged", false);
    m->AddComponent<Rigidbody>()->isKinematic = true;
    // One step with the marker outside the box makes the move below an entry rather than a start
    // inside.
    Engine::Get().Step(1);
    m->transform.SetPosition({0, 1.5f, 40});
    Engine::Get().NotifyTeleported(*m);
    Engine::Get().Step(3);
    GameObject::Destroy(m);
    Engine::Get().Step(1);
  }
  Level2SaveManager* manager = nullptr;
};

TEST_F(Level2SaveManagerTest, TheMarkersMoveTheCurrentPointAndTheSecondHoldsTheVehicleThere) {
  LoadManager();
  EXPECT_EQ(Prefs::GetInt("currentsaveme"), 1);
  Pass("SaveMe2");
  EXPECT_EQ(Prefs::GetInt("currentsaveme"), 2);
  EXPECT_EQ(Lines("SaveMe2"), 1);
  Pass("SaveMe4");
  EXPECT_EQ(Prefs::GetInt("currentsaveme"), 4);
  Seconds(2.1);
  // Held at the point current when the call runs, not when the marker was passed.
  EXPECT_EQ(car->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::FreezeAll);
  // SaveMe4 has raised currentsaveme to 4 by now, so the car belongs at x = 40; x = 20 would mean
  // the point was fixed when SaveMe2 passed.
  EXPECT_NEAR((car->transform.position() - Vector3{40, 2, 0}).magnitude(), 0, 0.01f);
  manager->Unfreeze();
  EXPECT_EQ(car->GetComponent<Rigidbody>()->constraints, RigidbodyConstraints::None);
}

}  // namespace
}  // namespace checkpoints_test
