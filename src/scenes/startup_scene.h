#pragma once
#include <string>
class Scene;

// The first scene of the build: it holds the publisher's services layer, which keeps itself
// across scene loads and leads on to "BaseScene" and the game's first scene.
void BuildStartupScene(Scene& scene);

// Base address of the publisher's services server that the start-up scene's addresses point at
// (configuration documents, server time, connectivity probe, tracking server). Empty: the
// JEXARO_SERVICES_URL environment variable, else the local server's default address.
void SetServicesAddress(const std::string& baseURL);
std::string ServicesAddress();
