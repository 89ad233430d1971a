#pragma once
class Scene;
// "RenderDemo": a stand-in for the gameplay scene to look at and measure the renderer with: a
// ramp of boxes and wedges, parked vehicles and a character on its top, a city of blocks
// around it, a camera to fly with the keys, a light, effects, and a UI page with a button.
void BuildRenderDemoScene(Scene& scene);
