// Signals turned into something a main loop can wait for.
//
// XScreenSaver ends a module with SIGTERM, and it may come at any moment: in the
// middle of a 60-second pause, while a large slide decodes.  A signal handler may
// do almost nothing, so it only writes the signal's number into a pipe; the main
// loop watches the pipe's read end beside the X connection and, once it is
// readable, stops the slide thread and the music in the ordinary way.
//
// One SignalPipe may exist at a time; it puts the previous handlers back when it
// goes.
#pragma once

#include <csignal>
#include <initializer_list>
#include <vector>

namespace pavonix::x11 {

class SignalPipe {
 public:
  explicit SignalPipe(std::initializer_list<int> signals);
  ~SignalPipe();
  SignalPipe(const SignalPipe&) = delete;
  SignalPipe& operator=(const SignalPipe&) = delete;

  // Readable once a signal has arrived.
  int Fd() const { return read_; }
  // The first signal not yet taken, or 0 when none has arrived.  Never blocks.
  int Take();

 private:
  int read_ = -1;
  int write_ = -1;
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace pavonix::x11
