// Feeds arbitrary text to the replay parser (the up-front check of every line). Must never
// crash, hang or leak, whatever the text.

#include "platform/core/Scene.h"
#include "platform/scene_io/ReplayRunner.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static hy::Runtime* rt = new hy::Runtime();
    hy::ReplayRunner runner(*rt, {[](const std::string&) {}, [](const std::string&) {}});
    runner.parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.replay");
    return 0;
}
