#pragma once
// The services layer's own local record ("GameData.dat", and the payload of the cloud save).
struct GameData {
  bool isRated = false;  // the player accepted a rate prompt; no more rate prompts
  template <class F> void Fields(F& f) { f("isRated", isRated); }
};
