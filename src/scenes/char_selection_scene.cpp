/*
 * Builds the driver selection screen: a scrolling strip of cards on the canvas, and a dressed 3D
 * figure in the world for each of the eight drivers. Nearly everything is handed to one
 * HorizontalScrollSnap, which receives the buttons, frames, prices and names as parallel lists.
 * Those lists are filled in character order, so the order of the loops here is part of the
 * contract with that script. Each figure also gets a CharacterPedestal that ties it to its card.
 */
#include "scenes/char_selection_scene.h"

#include <string>
#include <tuple>

#include "front_end/back_key.h"
#include "front_end/character_pedestal.h"
#include "front_end/front_end_data.h"
#include "front_end/horizontal_scroll_snap.h"
#include "front_end/purchase_confirm.h"
#include "front_end/screen_kit.h"
#include "platform/audio/scene_music.h"
#include "platform/mesh/person_model.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "scenes/scenery.h"

using namespace ScreenKit;

namespace {

// The strip: a leading card, then four pages of two character cards, side by side.
constexpr float kCardWidth = 300;
constexpr float kCardHeight = 420;
constexpr float kGap = 20;
// Two cards with a gap before, between and after them: 2 * 300 + 3 * 20 = 660.
constexpr float kPageWidth = 2 * kCardWidth + 3 * kGap;
constexpr float kLead = kCardWidth + kGap;
// The width equals the lead plus one page, 320 + 660 = 980, so the strip opens on the leading card
// and the first two drivers. Changing a card size or the gap means changing this too.
constexpr Vector2 kView{980, 440};

// The offset x counts from the parent's left edge, with the card centred vertically.
GameObject* Card(GameObject* parent, const std::string& name, float x) {
  GameObject* card = GameObject::Create(name, parent);
  card->AddComponent<RectTransform>()->Place({0, 0.5f}, {x, 0}, {kCardWidth, kCardHeight});
  return card;
}

}  // namespace

void BuildCharSelectionScene(Scene&) {
  // The drivers are meshes in the world, so the scene needs a light and a camera besides the
  // canvas.
  Scenery::Sun();
  // The menu's music plays on through the screens that lead to a run.
  SceneMusic::Add(*GameObject::Create("Music"), "synth/music_menu");
  Scenery::CameraAt("StageCamera", {0, 1.5f, -10}, {0, 0, 0}, {0.16f, 0.22f, 0.36f, 1});

  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* screen = Page(canvas, "CharacterScreen");
  auto* snap = screen->AddComponent<HorizontalScrollSnap>();
  // The card loop reads the first eight entries by index, so the list must hold at least that
  // many.
  std::vector<CharacterEntry> characters = FrontEndData::Characters();
  for (auto& c : characters) {
    snap->charPrices.push_back(c.price);
    snap->charNames.push_back(c.name);
  }

  Label(screen, "Title", "CHOOSE YOUR DRIVER", kTop, {0, -30}, {700, 70}, 48);
  Button* back = Routed(snap, screen, "Back", "BACK", kTopLeft, {24, -24}, kSmallButton, Skin().grey);
  screen->AddComponent<BackKey>()->buttons = {Ref<Button>(back)};
  snap->toalCash = CashCounter(screen);
  Routed(snap, screen, "FreeCash", "FREE CASH", kTopRight, {-24, -100}, {260, 60}, Skin().blue);

  ScrollView* strip = UiFactory::CreateScrollView(screen, "CharacterStrip", kCenter, {0, -30}, kView,
                                                  {kLead + 4 * kPageWidth, kView.y});
  strip->horizontal = true;
  strip->vertical = false;
  snap->strip = strip;
  GameObject* content = strip->content.get();
  // Anchored to the left edge at offset 0, so the strip starts at the leading card. The content is
  // 320 + 4 * 660 = 2960 wide.
  content->GetComponent<RectTransform>()->Place({0, 0.5f}, {0, 0}, {kLead + 4 * kPageWidth, kView.y});
  snap->charactersObj = content;

  GameObject* lead = Card(content, "Lead", kGap);
  Panel(lead, "Backdrop", kCenter, {0, 0}, {kCardWidth, kCardHeight});
  Label(lead, "Text", "8 DRIVERS\n\nDrag the strip or use the arrows", kCenter, {0, 0}, {kCardWidth - 30, 300}, 30);
  // The leading card takes index 0 of this list, so driver n is at bttn[n], while in the price,
  // name, frame and button lists the same driver is at n - 1.
  snap->bttn.emplace_back(lead);

  GameObject* models = GameObject::Create("Models");
  for (int page = 0; page < 4; ++page) {
    GameObject* set = GameObject::Create("CharSet" + std::to_string(page + 1), content);
    // Pages start at 320, 980, 1640 and 2300. Cards are 320 apart within a page but 340 across a
    // page boundary: driver 2 is at 660 and driver 3 at 1000.
    set->AddComponent<RectTransform>()->Place({0, 0.5f}, {kLead + page * kPageWidth, 0}, {kPageWidth, kView.y});
    snap->CharSets.emplace_back(set);
    for (int k = 0; k < 2; ++k) {
      // Numbers run from 1 to 8, page by page; page 3 with k = 1 gives 8. Object names and outfits
      // use this number, and list indices use n - 1.
      int n = page * 2 + k + 1;
      const CharacterEntry& who = characters[n - 1];
      GameObject* card = Card(set, "Char" + std::to_string(n), kGap + k * (kCardWidth + kGap));
      snap->bttn.emplace_back(card);
      // The model stands in the open upper part of the card, in the world behind the interface.
      GameObject* spot = GameObject::Create("ModelSpot", card);
      // The spot's 270 and the info panel's 150 add up to the card's height of 420, so changing
      // one means adjusting the other.
      spot->AddComponent<RectTransform>()->Place(kTop, {0, 0}, {kCardWidth, 270});
      GameObject* info = Panel(card, "Info", kBottom, {0, 0}, {kCardWidth, 150});
      Label(info, "Name", who.name, kTop, {0, -8}, {kCardWidth, 46}, 34);
      Button* buy = Routed(snap, info, "BuyChar" + std::to_string(n), "BUY " + std::to_string(who.price), kBottom,
                           {0, 14}, {250, 70}, Skin().green);
      // Takes the same name and the same place as the buy button. The two go into separate lists
      // below, so the snap script can tell them apart.
      Button* choose = Routed(snap, info, "BuyChar" + std::to_string(n), "CHOOSE", kBottom, {0, 14}, {250, 70}, Skin().primary);
      GameObject* frame = Node("SelectedFrame", card);
      // Insets of -6 push the frame 6 units past the card on each side, which is why the bars are
      // 12 longer than the card's sides.
      frame->AddComponent<RectTransform>()->Stretch(-6, -6, -6, -6);
      for (auto [name, anchor, size] : {std::tuple{"Top", kTop, Vector2{kCardWidth + 12, 6}},
                                        {"Bottom", kBottom, Vector2{kCardWidth + 12, 6}},
                                        {"Left", kLeft, Vector2{6, kCardHeight + 12}},
                                        {"Right", kRight, Vector2{6, kCardHeight + 12}}})
        Panel(frame, name, anchor, {0, 0}, size, Skin().highlight);
      Label(frame, "Tag", "SELECTED", kTop, {0, -16}, {200, 30}, 22, Skin().highlight);
      // Exactly one entry per driver goes into each of these three lists, which keeps them in step
      // with the prices and names.
      snap->GreenSelectedFrame.emplace_back(frame);
      snap->allBuyButtons.emplace_back(buy->gameObject);
      snap->allAvailButtons.emplace_back(choose->gameObject);

      // A driver not yet bought shows a lock and the price over their model.
      GameObject* lockTag = Node("LockTag", spot, false);
      lockTag->AddComponent<RectTransform>()->Place(kTop, {0, -14}, {kCardWidth, 44});
      UiFactory::CreateImage(lockTag, "LockIcon", kLeft, {70, 0}, {40, 40}, Color::white(), "icon/lock");
      // The price is bare digits, so it is kept out of translation.
      Label(lockTag, "Price", std::to_string(who.price), kLeft, {116, 0}, {150, 44}, 30, Skin().highlight)->translatable = false;

      // The driver as they appear in the run: the same person in the same outfit, standing still.
      GameObject* figure = GameObject::Create("Model" + std::to_string(n), models);
      PersonModel::Dress(*figure, PersonModel::OutfitOf(n));
      // A disc 0.2 high centred at -0.1 has its top level with the model's origin, where the
      // figure stands.
      Scenery::Shape("Pedestal", MeshShape::Cylinder, {0, -0.1f, 0}, {1.3f, 0.2f, 1.3f}, {0.85f, 0.85f, 0.9f}, figure);
      // The pedestal's script keeps running while its model is hidden out of view.
      auto* pedestal = GameObject::Create("Pedestal" + std::to_string(n), models)->AddComponent<CharacterPedestal>();
      // The script gets both the card's spot and the strip that the spot scrolls inside, because
      // the model is not a child of either.
      pedestal->spot = spot;
      pedestal->viewport = strip->gameObject;
      pedestal->model = figure;
      pedestal->lockTag = lockTag;
      // Counted from 1, like the card names.
      pedestal->character = n;
    }
  }
  // The price of the strip's last character; the cards show each price on their buy buttons.
  snap->charAvailText = Label(screen, "CharAvailText", "", kBottom, {0, 8}, {300, 30}, 20, Skin().muted);
  snap->charAvailText->gameObject->SetActive(false);

  // The marker the strip measures the nearest card against.
  GameObject* marker = Panel(strip->gameObject, "Centre", kTop, {0, 0}, {8, 14}, Skin().highlight);
  // The marker is a child of the strip, not of its content, so it stays put while the cards scroll
  // past.
  snap->centre = marker->GetComponent<RectTransform>();

  // The handlers are given by name, so renaming one in the snap script means changing the string
  // here too.
  snap->LeftBtn = Bound(snap, "OnLeftBtnClicked", screen, "LeftBtn", "<", kLeft, {16, -30}, {110, 110}, Skin().blue)->gameObject;
  snap->RightBtn = Bound(snap, "OnRightBtnClicked", screen, "RightBtn", ">", kRight, {-16, -30}, {110, 110}, Skin().blue)->gameObject;
  // The strip starts at its left end, where there is nothing further left to go to.
  snap->LeftBtn->SetActive(false);

  PurchaseConfirm::Build(canvas);

  // Created after the character screen and the purchase dialog, so it follows both among the
  // canvas's children.
  GameObject* loading = Page(canvas, "Loading", Skin().backdrop, false);
  snap->loading = loading;
  Label(loading, "Caption", "LOADING...", kCenter, {0, 0}, {500, 90}, 48);
}
