// A picture that cannot be read or written, with the text users see: the
// file's name, then the problem ("holiday.png: broken PNG picture (...)").
//
// The tools print the whole text; the Maker and the authoring steps show the
// problem beside the file's name instead, so the two parts are kept apart too.
// The authoring steps' own errors are of the same kind (AuthoringError).
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pavonix::pictures {

class PictureError : public std::runtime_error {
 public:
  // subject: the file the problem is about (or the name given for data in
  // memory); reason: the problem.
  PictureError(std::string subject, std::string reason)
      : std::runtime_error(subject + ": " + reason), subject_(std::move(subject)), reason_(std::move(reason)) {}
  const std::string& Subject() const { return subject_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string subject_;
  std::string reason_;
};

}  // namespace pavonix::pictures
