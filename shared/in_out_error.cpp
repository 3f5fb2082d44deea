#include "shared/in_out_error.h"

namespace pavonix {

std::string InOutErrorMessage(int code) {
  // Windows error codes: the ones a user can do something about get words.
  switch (code) {
    case 2: return "File not found";
    case 3: return "Path not found";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 32: return "File is in use";
    case 39:
    case 112: return "Disk full";
    default: return "I/O error " + std::to_string(code);
  }
}

}  // namespace pavonix
