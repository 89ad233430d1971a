#pragma once
// Small pieces the results pages share: showing and hiding optional scene objects and the
// entrance moves of their panels and buttons.
#include "platform/core/game_object.h"
#include "platform/core/object.h"

namespace ResultsPage {

inline void Show(const Ref<GameObject>& obj, bool visible) {
  if (obj) obj->SetActive(visible);
}

// Shows a page or popup over everything shown before it.
void Open(const Ref<GameObject>& page);
// A results screen covers the run: the pause button goes, and a pause left open lets game time
// run again.
void ClosePauseOfRun();
// Nobody drives the run's vehicle behind a results page: its engine falls silent with the music.
void QuietRunVehicle();

// A panel or reward button that grows in from nothing.
void GrowIn(const Ref<GameObject>& obj, float delay);
// A page button that comes in from world height `fromY` (below the screen for the bottom row,
// above it for the back button) and pops up from nothing as it starts moving.
void RiseAndPop(const Ref<GameObject>& button, float fromY, float delay);

}  // namespace ResultsPage
