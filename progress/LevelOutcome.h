#pragma once
// Whether the level of the running scene has been won or lost. The first of the two to
// happen decides the level until the scene is loaded again:
// - every way of losing (the level countdown running out, the judge's own time limit, the
//   fourth collision) records the loss here, and does nothing more once the level is won,
//   so a hit or a clock that runs out after the finish panel shows no failure panel;
// - every way of winning (a goal zone showing the finish panel, the judge's parking win)
//   asks here first and records the win, so a load that reaches its goal after the
//   failure panel is up wins nothing and pays nothing.

namespace outcome {

// Records that the running scene's level is lost, unless it is already won. Returns
// whether the level is lost now: false means the win stands and the caller shows nothing.
bool markLost();
// Whether the running scene's level has been lost; false in a freshly loaded scene.
bool lost();

// A loss that a time offer has bought back (the countdown ran out and two minutes were
// added): the level is undecided again.
void revive();

// Records that the running scene's level is won, unless it is already lost. Returns
// whether the level is won now.
bool markWon();
// Whether the running scene's level has been won; false in a freshly loaded scene.
bool won();

} // namespace outcome
