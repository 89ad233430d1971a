#pragma once
class Scene;

// "LaunchMultiplayer": the top platform the player walks to a vehicle on before the race.
void BuildLaunchMultiplayerScene(Scene& scene);
// "GameManagerMultiPlayer": the race of two players down ramp 1.
void BuildRaceScene(Scene& scene);
