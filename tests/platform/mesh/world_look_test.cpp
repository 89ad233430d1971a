// The stunt world's dressing: the deck is dressed as the scene is built, each ramp the first
// time it is shown and only then, with the same pieces as a ramp dressed at once; a hidden ramp
// carries no dressing.
#include "platform/mesh/world_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/mesh/world_theme.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "support/log_watch.h"

namespace {

struct DrawingRenderer : Renderer {
  void CaptureScreenshot(const std::string&) override {}
};

GameObject* Solid(GameObject* parent, const std::string& name, const Vector3& position, const Vector3& size) {
  GameObject* g = GameObject::Create(name, parent);
  g->tag = "Ramp";
  g->transform.SetPosition(position);
  g->AddComponent<BoxCollider>()->size = size;
  auto* r = g->AddComponent<MeshRenderer>();
  r->shape = MeshShape::Box;
  r->size = size;
  return g;
}

// A themed ramp high above the ground: a long deck piece with its goal zone, and a block.
GameObject* Ramp(GameObject* parent, const std::string& name, float x) {
  GameObject* ramp = GameObject::Create(name, parent);
  ramp->AddComponent<WorldTheme>()->props = "trees";
  Solid(ramp, "Deck", {x, 300, 0}, {20, 1, 200});
  Solid(ramp, "Block", {x, 250, 150}, {60, 20, 30});
  GameObject* goal = GameObject::Create("Goal", ramp);
  goal->transform.SetPosition({x, 302, 80});
  auto* zone = goal->AddComponent<BoxCollider>();
  zone->size = {20, 4, 20};
  zone->isTrigger = true;
  return ramp;
}

// The names of everything below `g`, in order, depth first.
void Names(const GameObject& g, std::vector<std::string>& out) {
  for (auto& child : g.children()) {
    out.push_back(child->name);
    Names(*child, out);
  }
}

int Count(const GameObject& g, const std::string& name) {
  std::vector<std::string> names;
  Names(g, names);
  int n = 0;
  for (auto& s : names) n += s == name;
  return n;
}

class WorldLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logs.Start();
    Renderer::SetCurrent(&renderer);
  }
  void TearDown() override {
    Engine::Get().Reset();
    Renderer::SetCurrent(nullptr);
    logs.Check();
  }
  DrawingRenderer renderer;
  LogWatch logs;
};

TEST_F(WorldLookTest, ARampIsDressedTheFirstTimeItIsShownAsARampDressedAtOnce) {
  GameObject *deck = nullptr, *shown = nullptr, *hidden = nullptr, *atOnce = nullptr;
  SceneManager::Register("Look", 0, [&](Scene&) {
    deck = Solid(nullptr, "Platform", {0, 320, -300}, {60, 2, 80});
    GameObject* ramps = GameObject::Create("Ramps");
    shown = Ramp(ramps, "Ramp1", 0);
    hidden = Ramp(ramps, "Ramp2", 0);
    hidden->SetActive(false);
    WorldLook::Dress(*ramps, *deck);
    // The same ramp dressed the way the replay viewer does it, for comparison.
    atOnce = Ramp(nullptr, "Ramp2", 0);
    WorldLook::DressRamp(*atOnce);
  });
  SceneManager::LoadScene("Look");
  Engine::Get().Step(1);
  ASSERT_NE(hidden, nullptr);

  // The deck is dressed at once: barriers along its sides.
  EXPECT_GT(Count(*deck, "Barrier"), 10);
  // The ramp shown from the start is dressed, with its theme's props on the deck.
  for (const char* piece : {"Structure", "Rails", "Ground", "Props", "GoalChecker", "GoalConfetti", "DeckThemeProps"})
    EXPECT_EQ(Count(*shown, piece), 1) << piece;
  // The hidden one has its solid pieces and its goal only, in their plain look.
  std::vector<std::string> plain;
  Names(*hidden, plain);
  EXPECT_EQ(plain, (std::vector<std::string>{"Deck", "Block", "Goal"}));
  EXPECT_EQ(hidden->children()[0]->GetComponent<MeshRenderer>()->material.texture, "");

  hidden->SetActive(true);
  std::vector<std::string> dressed, expected;
  Names(*hidden, dressed);
  Names(*atOnce, expected);
  expected.push_back("DeckThemeProps");  // the theme's props on the deck come with the ramp
  for (int i = 0; i < 6; ++i) expected.push_back("Prop");
  EXPECT_EQ(dressed, expected);
  auto* deckPiece = hidden->children()[0]->GetComponent<MeshRenderer>();
  EXPECT_EQ(deckPiece->material.texture, "gen/asphalt");
  EXPECT_EQ(hidden->children()[1]->GetComponent<MeshRenderer>()->material.texture, "gen/rock");

  // Hidden and shown again, it keeps the dressing it has.
  hidden->SetActive(false);
  Engine::Get().Step(1);
  hidden->SetActive(true);
  Engine::Get().Step(1);
  std::vector<std::string> again;
  Names(*hidden, again);
  EXPECT_EQ(again, dressed);
}

TEST_F(WorldLookTest, WithoutAScreenNothingIsDressed) {
  Renderer::SetCurrent(nullptr);
  GameObject *deck = nullptr, *ramp = nullptr;
  SceneManager::Register("Look", 0, [&](Scene&) {
    deck = Solid(nullptr, "Platform", {0, 320, -300}, {60, 2, 80});
    GameObject* ramps = GameObject::Create("Ramps");
    ramp = Ramp(ramps, "Ramp1", 0);
    WorldLook::Dress(*ramps, *deck);
  });
  SceneManager::LoadScene("Look");
  Engine::Get().Step(1);
  ASSERT_NE(ramp, nullptr);
  EXPECT_TRUE(deck->children().empty());
  EXPECT_EQ(ramp->children().size(), 3u);
  EXPECT_EQ(ramp->GetComponent<RampLook>(), nullptr);
}

}  // namespace
