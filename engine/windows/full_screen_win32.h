// The full-screen show on Windows: show mode's main window.
#pragma once

namespace pavonix {

// Runs the show until it ends and returns the process's exit code: 1 when there
// is no package beside the engine (nothing has changed then), 0 otherwise.
int RunFullScreenShow();

// Reads the package beside the running engine for a show or a preview.  A
// package that exists but is held open elsewhere (another engine reading a
// slide, the settings dialog writing) is tried again for about a second; false
// when there is none or it stays unreadable, which the show and the preview both
// treat as no package.
bool OpenPackageForShow();

}  // namespace pavonix
