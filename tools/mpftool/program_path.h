// Where the running program lies, so that mpftool bundle can find the programs
// shipped beside it.
#pragma once

#include <string>

namespace pavonix::mpftool {

// The folder of the running program, without a trailing separator; empty when
// the system does not tell.
std::string RunningProgramFolder();

}  // namespace pavonix::mpftool
