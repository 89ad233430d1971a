#pragma once
class Scene;
// "BaseScene": shows the start-up menu ad, then opens the game's first scene.
void BuildBaseScene(Scene& scene);
