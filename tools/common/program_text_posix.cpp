/*
 * Outside Windows the arguments pass on as argv holds them, minus the program name, and the
 * console is left alone.
 */
#include "tools/common/program_text.h"

namespace pavonix::cli {

std::vector<std::string> ArgumentsInUtf8(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace pavonix::cli
