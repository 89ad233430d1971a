#pragma once
class Scene;
// "SelectRamp": the ramp page over a view of the ramp itself, then the vehicle-class page.
void BuildSelectRampScene(Scene& scene);
