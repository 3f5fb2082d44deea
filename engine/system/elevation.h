// Administrator rights under User Account Control.
//
// Since Windows Vista even an administrator's programs run without those rights
// until the user confirms a prompt, and a standard user may type an
// administrator's password there instead.  The engine asks for the prompt only
// where a job needs it: removing the screensaver, and writing a package that
// lies in the system folder.  It then starts its own file again with the verb
// "runas" and waits for that instance.
//
// The decisions are portable and tested against fakes; elevation_win32 gives the
// system's answers.
#pragma once

#include <string>

namespace pavonix {

enum class Elevation {
  // The system has no User Account Control (before Vista): a process has the
  // rights of its user, and no prompt can give it more.
  Unsupported,
  // A process without administrator rights that the prompt could start with them.
  Limited,
  // Running with administrator rights.
  Elevated,
};

// How an instance started with administrator rights went.
struct ElevatedRun {
  enum class Outcome {
    Finished,  // it ran and ended with exitCode
    Declined,  // the user answered the prompt with No: nothing was started
    Failed,    // it could not be started for another reason (error)
  };
  Outcome outcome = Outcome::Failed;
  int exitCode = 0;
  std::string error;
};

}  // namespace pavonix
