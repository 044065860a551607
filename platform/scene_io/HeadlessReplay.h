#pragma once
// "heavyyard --headless --replay FILE [--scenes DIR]... [--data-dir DIR]": sets up the
// simulated wall clock, the store (DIR, else a new temporary folder
// "$TMPDIR/heavyyard-replay-PID-XXXXXX" removed at exit; folders of runs that were killed
// are removed by the next run), the scene catalogue and the log's printing, then plays the
// replay. Returns the exit code.

#include <string>
#include <vector>

namespace hy {

struct HeadlessReplayOptions {
    std::string replay;
    std::vector<std::string> sceneDirs; // after the built-in scenes folder
    std::string dataDir;                // "" for a temporary store
    bool builtInScenes = true;
};

int runHeadlessReplay(const HeadlessReplayOptions& options);

} // namespace hy
