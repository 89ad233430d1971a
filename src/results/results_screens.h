#pragma once
// Builds the gameplay scene's end-of-run screens under its UI canvas: the level-complete screen
// with its popups, the level-failed page and the classic results page with the pause page.
// Everything starts hidden except the run's loading cover; the managers stay active so that the
// run can reach them through their statics.
//
// The scene that calls this wires what belongs to the run itself: the managers' `allBgSounds`,
// `controlsCanvas`, the failed page's `characterControls` and `lastCamera`. The classic page
// finds the objects "BGMusic" and "Kerrow_Canvas" by name when it starts.
class GameObject;
class LevelComplete;
class NewLcManager;
class NewLfManager;

struct ResultsScreens {
  NewLcManager* levelComplete = nullptr;
  NewLfManager* levelFailed = nullptr;
  LevelComplete* classicPage = nullptr;
};

ResultsScreens BuildResultsScreens(GameObject* canvas);
