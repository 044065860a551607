#pragma once
// Plays a replay file against a runtime: the whole file is parsed first (a bad line is
// exit 2 before any frame runs), then its commands run in order until the end (exit 0),
// the first expectation that fails or a scene that fails to load (exit 1).

#include "platform/scene_io/ReplayCommands.h"

#include <functional>
#include <string>
#include <vector>

namespace hy {

class Runtime;

class ReplayRunner {
  public:
    struct Output {
        std::function<void(const std::string&)> out; // echo lines
        std::function<void(const std::string&)> err; // failure lines
    };
    explicit ReplayRunner(Runtime& rt, Output output = {});

    // Parses the whole script. On the first bad line writes "FILE:LINE: what is wrong" to
    // the error output and returns false.
    bool parse(const std::string& text, const std::string& file);
    bool parseFile(const std::string& path);
    // Runs the parsed script: 0 or 1.
    int run();
    // The message of a parse failure, as written.
    const std::string& parseError() const { return parseError_; }
    size_t size() const { return steps_.size(); }
    // Frames run through `driver` (watching in a window); see replay::Session.
    void setFrameDriver(std::function<bool(double)> driver) { session_.frameDriver = std::move(driver); }

  private:
    struct Step {
        int line;
        replay::Action action;
    };
    replay::Action parseLine(ReplayArgs& a);

    Output output_;
    replay::Session session_;
    std::string file_;
    std::vector<Step> steps_;
    std::string parseError_;
};

} // namespace hy
