// Sanitizer builds: the GL driver is unloaded when the last context goes, before the leak
// check at exit runs, which leaves what it held reported as leaks from an unknown module.
// Loading it once more, never to be unloaded, keeps it mapped, so the check sees its
// memory as reachable and tests/lsan.supp can name anything it really leaks.
#ifdef HY_KEEP_GL_DRIVERS
#include <dlfcn.h>

#include <sstream>
#include <string>

namespace {
const bool kept = [] {
    std::stringstream paths(HY_KEEP_GL_DRIVERS);
    for (std::string p; std::getline(paths, p, ':');)
        if (!p.empty()) dlopen(p.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();
} // namespace
#endif
