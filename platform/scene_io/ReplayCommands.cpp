#include "platform/scene_io/ReplayCommands.h"

#include <map>

namespace hy::replay {

namespace {
std::map<std::string, Parser, std::less<>>& commands() {
    static std::map<std::string, Parser, std::less<>> m;
    return m;
}
std::map<std::string, Parser, std::less<>>& expectations() {
    static std::map<std::string, Parser, std::less<>> m;
    return m;
}
const Parser* lookup(const std::map<std::string, Parser, std::less<>>& m, std::string_view f) {
    auto it = m.find(f);
    return it == m.end() ? nullptr : &it->second;
}
} // namespace

void registerCommand(const std::string& family, Parser parser) {
    commands()[family] = std::move(parser);
}
void registerExpectation(const std::string& family, Parser parser) {
    expectations()[family] = std::move(parser);
}
const Parser* findCommand(std::string_view family) {
    return lookup(commands(), family);
}
const Parser* findExpectation(std::string_view family) {
    return lookup(expectations(), family);
}

} // namespace hy::replay
