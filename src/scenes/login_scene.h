#pragma once
class Scene;
// The login screen before the menu: GUEST, FACEBOOK and TWITTER.
void BuildLoginScene(Scene& scene);
