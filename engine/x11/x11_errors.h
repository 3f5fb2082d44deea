// What the module does with X errors.
//
// Xlib's default handler ends the process on any error.  Here errors are
// expected: XScreenSaver destroys its window while our frame is on its way, a
// preview pane goes away, a remote server refuses shared memory.  So errors are
// counted for each connection (for the few calls that need to know what their
// own requests did) and otherwise ignored: the main loop learns from DestroyNotify
// that its window has gone, and ends.  A lost connection ends the process with a
// message and exit code 1, through the end that SetConnectionLostEnd names.
#pragma once

#include <cstdint>

// Xlib's own, which the users of this header include after theirs.
struct _XDisplay;

namespace pavonix::x11 {

// Installs the handlers for every connection of the process; call once, before
// the first connection is opened.
void InstallXErrorHandlers();

// Errors seen so far on this connection.  An error on another connection (the
// main loop's, another monitor's presenter) never counts here.
uint64_t XErrorCount(_XDisplay* display);

// What a lost connection does after its message: end(1), which must not return
// (by default _exit).
void SetConnectionLostEnd(void (*end)(int code));

namespace x11_errors_detail {
// The error handler's count, without X: tests call it with made-up displays.
void CountError(_XDisplay* display);
}  // namespace x11_errors_detail

}  // namespace pavonix::x11
