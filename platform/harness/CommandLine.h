#pragma once
// The game's command line: one row per option in CommandLine.cpp (its name, its value's
// name, what it sets, its help), so an option is added in one place and the usage line
// follows. Parsing never exits; the caller prints the error with the usage line (exit 2).

#include <string>
#include <vector>

namespace hy {

struct CommandLine {
    bool headless = false;
    bool help = false;
    bool mute = false; // the window opens no sound device
    long frames = -1;  // -1: not given
    double frameTime = 1.0 / 60.0;
    std::string scene, replay, dataDir, screenshot;
    int width = 0, height = 0; // --size; 0: the remembered size
    bool fullscreen = false;
    int quality = -1;       // --quality 0 to 2; -1: not given
    std::string record;     // --record FILE: what the player does, written as a replay
    bool printHash = false; // --print-hash: the state's hash when a replay ends
    // --controls-report FILE: the window writes its visible controls' rectangles there and
    // logs every control event (for the real-window test).
    std::string controlsReport;
    bool developer = false; // --developer: the menu's erase and coin keys act
    bool noOverlay = false; // --no-overlay: the 3D view alone, without the on-screen layer
    std::vector<std::string> sceneDirs;
};

struct CommandLineResult {
    CommandLine options;
    std::string error; // "" when the line is good
    int exitCode = 0;  // what the caller should exit with when error is set
};

// Parses the arguments after the program name, then checks how they combine.
CommandLineResult parseCommandLine(const std::vector<std::string>& args);
// "usage: heavyyard [--headless] ..." and a line about the window.
std::string commandLineUsage();

} // namespace hy
