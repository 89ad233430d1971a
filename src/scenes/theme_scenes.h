#pragma once
class Scene;
// The menu's free-drive themes: "URGame" (the city) and "Avatar1" (the playground), each a car
// on its own ground to drive around freely.
void BuildCityThemeScene(Scene& scene);
void BuildPlaygroundThemeScene(Scene& scene);
