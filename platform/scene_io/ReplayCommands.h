#pragma once
// The extension point of the replay runner: other modules add command families at static
// start-up, and their lines are checked in the same up-front pass as the built-in ones.
//
//   static const bool reg = [] {
//       hy::replay::registerCommand("service", [](hy::ReplayArgs& a) -> hy::replay::Action {
//           std::string what = a.oneOf("service", {"ads", "consent"});
//           ...                          // throw hy::ReplayLineError on a wrong argument
//           return [=] { ...; return std::string(); };
//       });
//       return true;
//   }();
//
// A family named "service" takes the lines "service ..."; an expectation family named
// "service" takes "expect service ...". The parser reads the words after the family name.

#include "platform/scene_io/ReplayArgs.h"

#include <functional>
#include <string>

namespace hy::replay {

// Runs one parsed line. Returns "" when the command did its work or the expectation
// holds, otherwise the failure text ("expected X, got Y"), which ends the run with exit 1.
using Action = std::function<std::string()>;
// Parses a line's arguments (throwing ReplayLineError when they are wrong) into its action.
using Parser = std::function<Action(ReplayArgs&)>;

void registerCommand(const std::string& family, Parser parser);
void registerExpectation(const std::string& family, Parser parser);
// Null when nothing registered that family.
const Parser* findCommand(std::string_view family);
const Parser* findExpectation(std::string_view family);

} // namespace hy::replay
