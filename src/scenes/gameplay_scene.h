#pragma once
class Scene;
// The run: the top platform with its parked vehicles, the characters, the 18 ramps, the music,
// the controls, the lock panel and the results screens, wired for CharInit's layout step.
void BuildGameplayScene(Scene& scene);

class GameObject;
// What every driving scene starts with: the GameManager, the sun and the vehicle camera rig
// (answered).
GameObject* BuildDrivingSceneBasics();
