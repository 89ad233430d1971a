#pragma once
class Scene;
// "TutorialScene": the run's top platform, characters and vehicles with a short, gentle slope
// of its own, the hint popups and the goal.
void BuildTutorialScene(Scene& scene);
