#pragma once
class Scene;
// The classic scene set: "MainMenu" (the page switcher with the classic vehicle screen) and
// "LevelSelection" (the classic level list).
void BuildClassicMainMenuScene(Scene& scene);
void BuildLevelSelectionScene(Scene& scene);
