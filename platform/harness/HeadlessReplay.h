#pragma once
// "heavyyard --headless --replay FILE [--scenes DIR]... [--data-dir DIR]": sets up the
// simulated wall clock, the store (DIR, else a new temporary folder
// "$TMPDIR/heavyyard-replay-PID-XXXXXX" removed at exit; folders of runs that were killed
// are removed by the next run), the scene catalogue and the log's printing, then plays the
// replay. Returns the exit code.

#include <functional>
#include <string>
#include <vector>

namespace hy {

class Runtime;

struct HeadlessReplayOptions {
    std::string replay;
    std::vector<std::string> sceneDirs; // after the built-in scenes folder
    std::string dataDir;                // "" for a temporary store
    bool builtInScenes = true;
    bool printHash = false; // "hash HEX" of the state when the run ends
    // Watching in a window: runs each frame (false stops the run), and sees the runtime
    // once it exists (to attach sound) and once more before it goes (to detach it).
    std::function<bool(Runtime&, double)> frameDriver;
    std::function<void(Runtime&)> onRuntime;
    std::function<void(Runtime&)> onRuntimeEnd;
};

int runHeadlessReplay(const HeadlessReplayOptions& options);

} // namespace hy
