// Password change mode.
#pragma once

#include <cstdint>

namespace pavonix {

// Asks the Windows 9x password service to change the screensaver password, owned
// by parentWindow; does nothing on other systems.
void RunChangePassword(int32_t parentWindow);

}  // namespace pavonix
