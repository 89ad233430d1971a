#pragma once
class Scene;
// "Menu": the main menu over a drifting view of the town, with the daily bonus, the welcome
// popup of the first visit, the one-off cash gift, the settings, help and theme pages.
void BuildMenuScene(Scene& scene);
