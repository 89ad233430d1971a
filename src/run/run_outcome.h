#pragma once
// A run ends once: the goal, a fail zone or the vehicle coming to rest after the stunt (the
// classic results page) decides it, and from then on no other ending opens a screen or pays.
namespace RunOutcome {

// True once the goal has been reached, the run has failed or the classic results page has opened
// in this scene.
bool Decided();

}  // namespace RunOutcome
