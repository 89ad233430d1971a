#pragma once
// Builds the run's continue popups and skip offers under its canvas: one popup for every
// checkpoint the ramps carry (its continue and decline buttons bound to that checkpoint) and the
// three skip offers of `SkipLevelManager`. `controls` are the on-screen driving controls a catch
// hides.
class GameObject;

void BuildCheckpointScreens(GameObject* canvas, GameObject* controls, GameObject* ramps);
