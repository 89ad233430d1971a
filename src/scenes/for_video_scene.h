#pragma once
class Scene;
// The filmed shot on top of ramp 1 (jexaro --scene ForVideo): a vehicle on the top platform
// switches its headlights on and off, smokes and rolls across while the filming camera turns
// and glides over to the ramp's start.
void BuildForVideoScene(Scene& scene);
