// The preview in the Display Properties dialog: preview mode's main window.
#pragma once

#include <cstdint>

namespace pavonix {

// Runs the preview inside parentWindow until its area goes away and returns the
// exit code: 1 when there is no package beside the engine, 0 otherwise (also at
// once when parentWindow names no window).
int RunPreview(int32_t parentWindow);

}  // namespace pavonix
