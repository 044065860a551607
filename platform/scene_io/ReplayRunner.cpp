#include "platform/scene_io/ReplayRunner.h"

#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/scene_io/SceneLibrary.h"

#include <cstdio>
#include <sstream>

namespace hy {

ReplayRunner::ReplayRunner(Runtime& rt, Output output) : output_(std::move(output)), session_(rt) {
    if (!output_.out)
        output_.out = [](const std::string& s) {
            std::fputs((s + "\n").c_str(), stdout);
            std::fflush(stdout);
        };
    if (!output_.err)
        output_.err = [](const std::string& s) {
            std::fputs((s + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
    // Set after the defaults are filled in; copied earlier, echo could be an empty function, which
    // throws when called.
    session_.echo = output_.out;
}

bool ReplayRunner::parseFile(const std::string& path) {
    std::string found;
    std::optional<std::string> text = readTextFile(path, found);
    if (!text) {
        file_ = path;
        parseError_ = path + ":0: expected a readable replay file, found " + found;
        output_.err(parseError_);
        steps_.clear();
        return false;
    }
    return parse(*text, path);
}

// A new parse drops the earlier steps and error. After a failure no steps remain and run() would
// return 0, so callers must look at this result first.
bool ReplayRunner::parse(const std::string& text, const std::string& file) {
    file_ = file;
    steps_.clear();
    parseError_.clear();
    session_.parsedFrameTime = session_.frameTime;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        // Files with CRLF line ends leave a carriage return here, which would otherwise become
        // part of the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        // Blank and comment lines give no step but are still counted, so reported numbers match
        // the file.
        if (first == std::string::npos || line[first] == '#') continue;
        ReplayArgs args(line);
        try {
            replay::Action a = parseLine(args);
            steps_.push_back({n, std::move(a)});
        } catch (const std::exception& e) {
            parseError_ = file + ":" + std::to_string(n) + ": " + e.what();
            output_.err(parseError_);
            steps_.clear();
            return false;
        }
    }
    return true;
}

int ReplayRunner::run() {
    // The failed-load count runs for the whole process, so its value at the start is noted as this
    // run's baseline.
    session_.failedLoadsAtStart = SceneLibrary::failedLoads();
    session_.sceneFailed = false;
    session_.logMark = log::lines().size();
    for (auto& s : steps_) {
        std::string msg;
        try {
            msg = s.action();
        } catch (const std::exception& e) {
            msg = std::string("expected the command to run, got an error: ") + e.what();
        }
        // A message is tested before the stop flag, so an action that does both counts as a
        // failure.
        if (!msg.empty()) {
            output_.err(file_ + ":" + std::to_string(s.line) + ": " + msg);
            return 1;
        }
        if (session_.stopped) return 0;
        // The loader has written its error lines.
        if (session_.aborted()) return 1;
    }
    return 0;
}

// Commands and expectations are looked up separately, so one word such as "hash" can be both. An
// empty action is refused here because calling it later would throw.
replay::Action ReplayRunner::parseLine(ReplayArgs& a) {
    const std::string cmd = a.word("command");
    if (cmd == "expect") {
        const std::string what = a.word("expectation");
        const replay::Parser* p = replay::findExpectation(what);
        if (!p) throw ReplayLineError("unknown expectation \"" + what + "\"");
        replay::Action act = (*p)(a, session_);
        if (!act) throw ReplayLineError("the expect " + what + " command gave nothing to run");
        return act;
    }
    const replay::Parser* p = replay::findCommand(cmd);
    if (!p) throw ReplayLineError("unknown command \"" + cmd + "\"");
    replay::Action act = (*p)(a, session_);
    if (!act) throw ReplayLineError("the " + cmd + " command gave nothing to run");
    return act;
}

} // namespace hy
