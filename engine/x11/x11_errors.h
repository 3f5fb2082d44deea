// What the module does with X errors.
//
// Xlib's default handler ends the process on any error.  Here errors are
// expected: XScreenSaver destroys its window while our frame is on its way, a
// preview pane goes away, a remote server refuses shared memory.  So errors are
// counted (for the few calls that need to know) and otherwise ignored: the main
// loop learns from DestroyNotify that its window has gone, and ends.  A lost
// connection ends the process with a message and exit code 1.
#pragma once

#include <cstdint>

namespace pavonix::x11 {

// Installs the handlers for every connection of the process; call once, before
// the first connection is opened.
void InstallXErrorHandlers();

// Errors seen so far on any connection.
uint64_t XErrorCount();

}  // namespace pavonix::x11
