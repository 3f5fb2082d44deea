/*
 * Runs password change mode through ChangePassword, using the Win32 password system.
 */
#include "engine/windows/change_password_win32.h"

#include "engine/show/password.h"
#include "engine/windows/password_win32.h"

namespace pavonix {

void RunChangePassword(int32_t parentWindow) {
  Win32PasswordSystem system;
  ChangePassword(system, parentWindow);
}

}  // namespace pavonix
