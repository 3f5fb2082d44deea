// The input/output error of a text file that could not be made, written or
// closed, with the message users see for the system's error code.
#pragma once

#include <stdexcept>
#include <string>

namespace pavonix {

// "File access denied", "Disk full", ... for the common codes; "I/O error %d"
// for every other one.
std::string InOutErrorMessage(int code);

class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code) : std::runtime_error(InOutErrorMessage(code)), code_(code) {}
  int ErrorCode() const { return code_; }

 private:
  int code_;
};

}  // namespace pavonix
