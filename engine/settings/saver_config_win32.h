// The settings dialog on Windows: settings mode's main window.
#pragma once

namespace pavonix {

// Creates the dialog, runs it until it closes and returns the exit code (0).
int RunSettingsDialog();

}  // namespace pavonix
