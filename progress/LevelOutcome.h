#pragma once
// Whether the level of the running scene has been lost. Every way of losing (the level
// countdown running out, the judge's own time limit, the fourth collision) records it here,
// and every way of winning (a goal zone showing the finish panel, the judge's parking win)
// asks here first: a lost level stays lost until the scene is loaded again, so a load that
// reaches its goal after the failure panel is up wins nothing and pays nothing.

namespace outcome {

// Records that the running scene's level is lost.
void markLost();
// Whether the running scene's level has been lost; false in a freshly loaded scene.
bool lost();

} // namespace outcome
