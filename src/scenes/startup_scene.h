#pragma once
class Scene;
// The first scene of the build: it will hold the services layer.
void BuildStartupScene(Scene& scene);
