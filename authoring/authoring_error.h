// The errors of the authoring steps, with the texts users see.
//
// A step that cannot be done names the file and the problem, as the tools have
// always printed it ("holiday.jpg: cannot open the file"); the Maker shows the
// problem beside the file's name instead, so the two parts are kept apart too.
#pragma once

#include <stdexcept>
#include <string>

namespace pavonix::authoring {

class AuthoringError : public std::runtime_error {
 public:
  // subject: the file (or folder) the problem is about; reason: the problem.
  AuthoringError(std::string subject, std::string reason)
      : std::runtime_error(subject + ": " + reason), subject_(std::move(subject)), reason_(std::move(reason)) {}
  const std::string& Subject() const { return subject_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string subject_;
  std::string reason_;
};

// The job was given up on request; whatever it had written is gone again.
class AuthoringCancelled : public std::runtime_error {
 public:
  AuthoringCancelled() : std::runtime_error("cancelled") {}
};

}  // namespace pavonix::authoring
