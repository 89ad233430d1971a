/*
 * Builds the ramp selection screen: 3D previews of the ramps, the ramp page in front of them, the
 * vehicle class page, a loading cover and two popups. The SelectRamp component on the ramp page is
 * the hub: the builder stores in its fields the texts, buttons and pages it works with, and most
 * buttons are routed to it by name. The order of building matters, because the class page copies
 * references from SelectRamp and because later children of the canvas lie above earlier ones.
 */
#include "platform/audio/scene_music.h"
#include "scenes/select_ramp_scene.h"

#include <string>

#include "front_end/back_key.h"
#include "front_end/new_loadmanager.h"
#include "front_end/ramp_preview_camera.h"
#include "front_end/screen_kit.h"
#include "front_end/select_ramp.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "run/ramp_layout.h"
#include "scenes/scenery.h"

using namespace ScreenKit;

namespace {

// Each ramp's own tracks and blocks, without its zones or parked vehicles: the page's picture.
GameObject* BuildPreviews() {
  GameObject* previews = GameObject::Create("RampPreviews");
  for (int n = 1; n <= SelectRamp::kRamps; ++n) {
    Value layout = RampLayout::Load(n);
    // Only a record has keys to erase; any other value goes to Build as it was loaded.
    if (layout.IsRecord()) {
      layout.MutableRecord().erase("zones");
      layout.MutableRecord().erase("parked");
    }
    GameObject* ramp = RampLayout::Build(n, layout, previews, nullptr);
    ramp->name = "RampPreview" + std::to_string(n);
    ramp->SetActive(false);
  }
  return previews;
}

// Builds the second page, hidden at first, and gives its Back button out through `back` for the
// BackKey. selectRampObj and loadingObj are copied from `ramps` here, so both must be set before
// the call. In return ramps->vehicleObj is set, so each page's component holds a reference to the
// other page.
void BuildClassPage(GameObject* canvas, SelectRamp* ramps, Button*& back) {
  GameObject* page = Page(canvas, "ClassPage", {0, 0, 0, 0.35f}, false);
  auto* classes = page->AddComponent<VehicleClass>();
  ramps->vehicleObj = page;
  classes->vehicleObj = page;
  classes->selectRampObj = ramps->selectRampObj;
  classes->loadingObj = ramps->loadingObj;
  Label(page, "Title", "CHOOSE A VEHICLE CLASS", kTop, {0, -30}, {900, 70}, 48);
  const char* names[] = {"STREET", "SPORT", "MONSTER"};
  const char* notes[] = {"Start among the cars", "Start beside the fast ones", "Start by the big wheels"};
  for (int n = 1; n <= 3; ++n) {
    // Centres the three cards: n = 1, 2, 3 gives x = -340, 0, 340, and a card width of 300 leaves
    // 40 between them.
    float x = (n - 2) * 340.0f;
    GameObject* card = Panel(page, "ClassCard" + std::to_string(n), kCenter, {x, 10}, {300, 300});
    Label(card, "Name", names[n - 1], kTop, {0, -24}, {280, 60}, 40, Skin().highlight);
    Label(card, "Note", notes[n - 1], kCenter, {0, 10}, {270, 90}, 24, Skin().muted);
    // The names Class1 to Class3 are what tells the three buttons apart, so they have to agree
    // with what VehicleClass handles.
    Routed(classes, card, "Class" + std::to_string(n), "DRIVE", kBottom, {0, 20}, {240, 80});
  }
  back = Routed(classes, page, "Back", "BACK", kTopLeft, {24, -24}, kSmallButton, Skin().grey);
  Routed(classes, page, "FreeCoins", "FREE CASH", kTopRight, {-24, -100}, {260, 60}, Skin().blue);
  CashCounter(page);
}

}  // namespace

void BuildSelectRampScene(Scene&) {
  Scenery::Sun();
  SceneMusic::Add(*GameObject::Create("Music"), "synth/music_menu");
  GameObject* previews = BuildPreviews();
  GameObject* camera = Scenery::CameraAt("PreviewCamera", {0, 0, 0}, {0, 0, 0}, {0.5f, 0.7f, 0.95f, 1});
  camera->AddComponent<RampPreviewCamera>()->previews = previews;
  GameObject::Create("LoadManager")->AddComponent<newLoadmanager>();

  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  GameObject* page = Page(canvas, "RampPage");
  auto* ramps = page->AddComponent<SelectRamp>();
  ramps->selectRampObj = page;
  // The previews are added in ramp order, so entry 0 is ramp 1. The preview camera above gets
  // their parent instead, and both work on the same objects.
  for (auto& child : previews->children()) ramps->allLevelsImages.emplace_back(child.get());
  auto* sound = page->AddComponent<AudioSource>();
  // Keeps the source from sounding by itself as the page wakes.
  sound->playOnAwake = false;
  ramps->_audioSource = sound;

  GameObject* titleBox = Panel(page, "TitleBox", kTop, {0, -24}, {420, 80});
  ramps->rampTitle = Label(titleBox, "RampTitle", "RAMP 1", kCenter, {0, 0}, {400, 70}, 52);
  // The player's best and the world record, filled in as each ramp is shown.
  GameObject* records = Panel(page, "RecordsBox", kTop, {0, -116}, {560, 112});
  ramps->bestTime = Label(records, "BestTime", "", kTop, {0, -8}, {540, 40}, 30);
  ramps->worldRecord = Label(records, "WorldRecord", "", kTopLeft, {16, -58}, {330, 40}, 28, Skin().highlight);
  ramps->recordHolder = Label(records, "RecordHolder", "", kTopRight, {-16, -58}, {190, 40}, 26, Skin().muted);
  for (const Ref<Text>* t : {&ramps->bestTime, &ramps->worldRecord, &ramps->recordHolder})
    (*t)->translatable = false;  // filled in the current language when a ramp is shown
  // The button's object is stored rather than the Button, so the whole button can be shown or
  // hidden. It starts hidden.
  ramps->raceRecordBtn =
      Routed(ramps, page, "RaceRecord", "RACE THE RECORD", kBottom, {380, 38}, {380, 80}, Skin().green)->gameObject;
  ramps->raceRecordBtn->SetActive(false);
  Button* back = Routed(ramps, page, "Back", "BACK", kTopLeft, {24, -24}, kSmallButton, Skin().grey);
  ramps->TotalCash = CashCounter(page);
  Routed(ramps, page, "FreeCoins", "FREE CASH", kTopRight, {-24, -100}, {260, 60}, Skin().blue);
  ramps->prevBtn = Routed(ramps, page, "Prev", "<", kLeft, {24, 0}, {110, 110}, Skin().blue)->gameObject;
  ramps->nextBtn = Routed(ramps, page, "Next", ">", kRight, {-24, 0}, {110, 110}, Skin().blue)->gameObject;
  Routed(ramps, page, "Select", "PLAY RAMP", kBottom, {0, 30}, {320, 96});

  GameObject* lock = Panel(page, "LockImg", kCenter, {0, 40}, {460, 200}, {0.08f, 0.08f, 0.12f, 0.85f});
  Label(lock, "Caption", "LOCKED", kTop, {0, -20}, {400, 70}, 56, Skin().highlight);
  Label(lock, "Hint", "Clear the ramp before it to unlock", kBottom, {0, 30}, {420, 50}, 24, Skin().muted);
  ramps->lockimg = lock;
  ramps->tempUnlock = Routed(ramps, page, "TempLevel", "PLAY ONCE FOR A VIDEO", kCenter, {0, -110}, {420, 80}, Skin().green)->gameObject;

  const char* captions[] = {"Land in the goal zone at the bottom!", "Faster is not always better on the kicker",
                            "Brake with Space before you land", "Cleared ramps pay cash"};
  // All four captions share one spot, so they start hidden and would overlap if more than one were
  // shown. The loop count has to match the captions array, as a larger one would read past its
  // end.
  for (int k = 0; k < 4; ++k) {
    Text* t = Label(page, "Caption" + std::to_string(k + 1), captions[k], kBottom, {0, 140}, {800, 40}, 26);
    t->gameObject->SetActive(false);
    ramps->randomtexts.emplace_back(t->gameObject);
  }

  // The loading cover sits above both pages; the class page reads it from the ramp page.
  GameObject* loading = Page(canvas, "Loading", Skin().backdrop, false);
  Label(loading, "Caption", "LOADING...", kCenter, {0, 0}, {500, 90}, 48);
  ramps->loadingObj = loading;
  // Filled by BuildClassPage through its reference parameter and needed again for the BackKey at
  // the end.
  Button* classBack = nullptr;
  BuildClassPage(canvas, ramps, classBack);
  // The cover had to exist before the class page so that page could copy its reference, which left
  // the class page above it. Moving it to the end puts it back on top; the popups added below
  // still come after it.
  loading->transform.SetAsLastSibling();

  GameObject* panel = nullptr;
  // Popup returns the whole popup, which is what gets shown or hidden, and sets `panel` to the box
  // that takes the contents.
  GameObject* info = Popup(canvas, "InfoPopup", {720, 340}, panel);
  ramps->popup = info;
  // The count is fixed text here and in the line below nothing follows SelectRamp::kRamps either,
  // so a change in the number of ramps needs this title changed too.
  Label(panel, "Title", "18 RAMPS", kTop, {0, -20}, {600, 70}, Skin().titleSize);
  Label(panel, "Text", "Each ramp is a level. Clear one to unlock the next,\nor play a locked ramp once for a video.",
        kCenter, {0, 10}, {660, 120}, 26);
  // The action name and the button's own name are given separately here and differ in one letter's
  // case, "PopUpok" and "PopUpOk"; the first is the one SelectRamp has to know.
  Bound(ramps, "PopUpok", panel, "PopUpOk", "OK", kBottom, {0, 30}, kButton, Skin().green);
  // Once confirmed, the note stays away on later visits.
  info->SetActive(Prefs::GetInt("shownpopup") != 1);

  GameObject* lockedPanel = nullptr;
  ramps->lockedPopup = Popup(canvas, "LockedPopup", {720, 340}, lockedPanel);
  Label(lockedPanel, "Title", "LOCKED", kTop, {0, -20}, {600, 70}, Skin().titleSize, Skin().highlight);
  ramps->lockedText = Label(lockedPanel, "Text", "", kCenter, {0, 20}, {660, 120}, 26);
  ramps->lockedText->translatable = false;  // filled in the current language when it opens
  // Uses the same action name as the video button on the ramp page, so both lead to the same
  // handling in SelectRamp.
  Routed(ramps, lockedPanel, "TempLevel", "WATCH VIDEO", kBottom, {-150, 30}, {280, 80}, Skin().green);
  Routed(ramps, lockedPanel, "LockedOk", "OK", kBottom, {150, 30}, kButton, Skin().grey);

  // Has to come after BuildClassPage, which sets classBack. The class page's button is listed
  // ahead of the ramp page's, matching the way that page lies over the other.
  GameObject::Create("BackKey")->AddComponent<BackKey>()->buttons = {Ref<Button>(classBack), Ref<Button>(back)};
}
