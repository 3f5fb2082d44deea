// The errors of the authoring steps, with the texts users see.
//
// A step that cannot be done names the file and the problem, as the tools have
// always printed it ("holiday.jpg: cannot open the file"); the Maker shows the
// problem beside the file's name instead, so the two parts are kept apart too,
// as the pictures room keeps them apart in its own errors.
#pragma once

#include <stdexcept>
#include <string>

#include "pictures/picture_error.h"

namespace pavonix::authoring {

// subject: the file (or folder) the problem is about; reason: the problem.
// A picture's own error (pictures::PictureError) is not one of these until an
// authoring step says so.
class AuthoringError : public pictures::PictureError {
 public:
  using PictureError::PictureError;
};

// The job was given up on request; whatever it had written is gone again.
class AuthoringCancelled : public std::runtime_error {
 public:
  AuthoringCancelled() : std::runtime_error("cancelled") {}
};

}  // namespace pavonix::authoring
