// The Windows 9x password services: the registry value, PASSWORD.CPL and MPR.DLL.
#pragma once

#include <windows.h>

#include <string>

#include "engine/show/password.h"

namespace pavonix {

class Win32PasswordSystem final : public PasswordSystem {
 public:
  // window: the show window that owns the password prompt (may be set later).
  explicit Win32PasswordSystem(HWND window = nullptr) : window_(window) {}
  void SetWindow(HWND window) { window_ = window; }

  UsePassword ReadUsePassword() override;
  Verdict VerifyScreenSavePassword() override;
  void ShowCursor(bool show) override;
  uint32_t PlatformId() override;
  bool ChangeScreenSavePassword(int32_t parentWindow) override;

 private:
  HWND window_;
};

// The system folder as GetSystemDirectoryA gives it, with "\" added unless it is
// empty or already ends with one, followed by name.
std::string SystemLibraryPath(const char* name);

}  // namespace pavonix
