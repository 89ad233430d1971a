#pragma once
class Scene;
// "CharSelection": the character carousel, with the next scene loading behind it.
void BuildCharSelectionScene(Scene& scene);
