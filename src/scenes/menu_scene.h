#pragma once
class Scene;
// "Menu": the main menu, the game's first scene after start-up.
void BuildMenuScene(Scene& scene);
