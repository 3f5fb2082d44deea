// The Windows 9x screensaver password: the check when a show is to end, and the
// change in password change mode.
//
// Windows 95, 98 and Me keep the password themselves; a screensaver asks the
// system's password control panel to verify it, and the display settings start
// the screensaver in password change mode to set a new one.  Both libraries are
// loaded only for the one call and freed right after it.  The NT family asks for
// passwords without the screensaver's help.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace pavonix {

// What the password code asks of the system.
class PasswordSystem {
 public:
  virtual ~PasswordSystem() = default;

  enum class UsePassword {
    KeyMissing,    // "Control Panel\Desktop" cannot be opened
    Unreadable,    // the value is missing or is not a 32-bit integer
    No,            // the value is 0
    Yes,           // any other value
  };
  // HKEY_CURRENT_USER "Control Panel\Desktop", value "ScreenSaveUsePassword".
  virtual UsePassword ReadUsePassword() = 0;

  enum class Verdict {
    LibraryMissing,  // PASSWORD.CPL cannot be loaded
    ExportMissing,   // it has no VerifyScreenSavePwd
    Refused,         // the verifier returned 0 in its low byte
    Accepted,
  };
  // Loads PASSWORD.CPL from the system folder, calls VerifyScreenSavePwd with the
  // show window and frees the library again.  The system's prompt runs inside.
  virtual Verdict VerifyScreenSavePassword() = 0;

  virtual void ShowCursor(bool show) = 0;

  // GetVersionExA's platform identifier: 1 for the Windows 9x family.
  virtual uint32_t PlatformId() = 0;
  // Loads MPR.DLL from the system folder and, when it has PwdChangePasswordA,
  // calls it with "SCRSAVE", the parent window, 0 and 0; frees the library.
  // False when the library or its export is missing.
  virtual bool ChangeScreenSavePassword(int32_t parentWindow) = 0;
};

// The check that decides whether a show may end.  endShow ends it; after a
// refused password the cursor is hidden again and moveAllowance is back at 6.
// A value that cannot be read, and a password library without its verifier, end
// the show without a password: a screensaver that cannot ask must not lock the
// user out.
void CheckScreenSavePassword(PasswordSystem& system, const std::function<void()>& endShow, int32_t& moveAllowance);

// Password change mode: only on the Windows 9x family, where the screensaver
// asks the system to change the password.
void ChangePassword(PasswordSystem& system, int32_t parentWindow);

}  // namespace pavonix
