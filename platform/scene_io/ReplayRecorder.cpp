#include "platform/scene_io/ReplayRecorder.h"

#include "platform/core/Log.h"
#include "platform/scene_io/ReplayArgs.h"

#include <cstdio>

namespace hy {

namespace {
// Enough digits that the value reads back as the same float.
std::string exact(double v) {
    // Nine significant digits identify any float: 0.1f is written as 0.100000001 and reads back as
    // the same value.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}
} // namespace

// With three frames counted, a key press writes "frames 3" and then its own line, and the count
// starts again at 0.
void ReplayRecorder::line(const std::string& l) {
    if (frames_ > 0) {
        text_ += "frames " + std::to_string(frames_) + "\n";
        frames_ = 0;
    }
    text_ += l + "\n";
}

void ReplayRecorder::comment(const std::string& t) {
    // One comment line per line of text.
    size_t start = 0;
    while (start <= t.size()) {
        size_t nl = t.find('\n', start);
        line("# " + t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
}
void ReplayRecorder::scene(const std::string& name) {
    line("scene " + replayArg(name));
}
void ReplayRecorder::frameTime(double s) {
    line("frametime " + exact(s));
}
void ReplayRecorder::keyDown(Key k) {
    line(std::string("key down ") + keyName(k));
}
void ReplayRecorder::keyUp(Key k) {
    line(std::string("key up ") + keyName(k));
}
void ReplayRecorder::axis(const std::string& name, float v) {
    line("axis " + replayArg(name) + " " + exact(v));
}
void ReplayRecorder::press(const std::string& path) {
    line("press " + replayArg(path));
}
void ReplayRecorder::release(const std::string& path) {
    line("release " + replayArg(path));
}
void ReplayRecorder::cancel(const std::string& path) {
    line("cancel " + replayArg(path));
}
void ReplayRecorder::prefsClear() {
    line("prefs clear");
}
void ReplayRecorder::prefsInt(const std::string& key, int value) {
    line("prefs int " + replayArg(key) + " " + std::to_string(value));
}
void ReplayRecorder::prefsFloat(const std::string& key, float value) {
    line("prefs float " + replayArg(key) + " " + exact(value));
}
void ReplayRecorder::click(const std::string& path) {
    line("click " + replayArg(path));
}
void ReplayRecorder::slider(const std::string& path, float v) {
    line("slider " + replayArg(path) + " " + exact(v));
}
void ReplayRecorder::background(bool on) {
    line(on ? "background" : "foreground");
}
void ReplayRecorder::pointer(PointerKind kind, long id, float x, float y, bool right) {
    const char* k = kind == PointerKind::Down ? "down" : kind == PointerKind::Move ? "move" : "up";
    std::string l = std::string("pointer ") + k + " " + exact(x) + " " + exact(y);
    if (id >= 0)
        l += " finger " + std::to_string(id);
    else if (right && kind != PointerKind::Move)
        l += " right";
    line(l);
}
void ReplayRecorder::window(int width, int height) {
    line("window " + std::to_string(width) + " " + std::to_string(height));
}
void ReplayRecorder::frame() {
    ++frames_;
}

// Adds the pending frames to a copy and leaves the counter alone, so asking for the text midway
// does not split a run: after three frames it ends in "frames 3", and two frames later in "frames
// 5".
std::string ReplayRecorder::text() const {
    return frames_ > 0 ? text_ + "frames " + std::to_string(frames_) + "\n" : text_;
}

} // namespace hy
