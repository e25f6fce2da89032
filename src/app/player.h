#pragma once

#include <string>
#include <vector>

namespace pb {

// Runs the game as the command line says (see --help) and returns the exit
// code: 0 on a normal end or quit, 1 for a scene or input that cannot be
// used, 2 for a bad command line. Messages go to standard error.
int runPlayer(const std::vector<std::string>& args);

}  // namespace pb
