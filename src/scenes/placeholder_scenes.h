#pragma once
class Scene;
// Stand-ins for the front-end screens until they are built: a title and a button that walks
// the single-player road on (Menu -> CharSelection -> TutorialScene the first time -> SelectRamp -> GamePlay).
void BuildTutorialScene(Scene& scene);
