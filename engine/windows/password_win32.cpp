/*
 * Reaches the Windows 9x password services: the registry value that says whether a password is
 * asked, and the verify and change functions exported by PASSWORD.CPL and MPR.DLL. Each library is
 * loaded from the system folder for each call and its function is looked up by name. A missing
 * library or export gives its own verdict or false instead of a call.
 */
#include "engine/windows/password_win32.h"

#include "ui/handles_win32.h"

namespace pavonix {

std::string SystemLibraryPath(const char* name) {
  char folder[260] = {};
  const UINT n = GetSystemDirectoryA(folder, sizeof folder);
  // A result of 0 (failure) or one that does not fit the buffer, where GetSystemDirectoryA returns
  // the size it needs, leaves the path empty, so the result is name alone.
  std::string path = n > 0 && n < sizeof folder ? std::string(folder, n) : std::string();
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path + name;
}

PasswordSystem::UsePassword Win32PasswordSystem::ReadUsePassword() {
  HKEY raw = nullptr;
  // Any failure to open the key is reported as KeyMissing, whatever its cause.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &raw) != ERROR_SUCCESS) {
    return UsePassword::KeyMissing;
  }
  ui::RegistryKey key(raw);
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof value;
  // Only a REG_DWORD of exactly four bytes is read; any other type or size is Unreadable, and any
  // non-zero number means Yes.
  if (RegQueryValueExA(key.Get(), "ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof value) {
    return UsePassword::Unreadable;
  }
  return value != 0 ? UsePassword::Yes : UsePassword::No;
}

PasswordSystem::Verdict Win32PasswordSystem::VerifyScreenSavePassword() {
  ui::Library library(LoadLibraryA(SystemLibraryPath("PASSWORD.CPL").c_str()));
  if (!library) return Verdict::LibraryMissing;
  using VerifyFn = BOOL(WINAPI*)(HWND);
  const auto verify =
      reinterpret_cast<VerifyFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "VerifyScreenSavePwd")));
  if (verify == nullptr) return Verdict::ExportMissing;
  // Only the low byte counts, as for a Pascal boolean.
  return (verify(window_) & 0xFF) != 0 ? Verdict::Accepted : Verdict::Refused;
}

void Win32PasswordSystem::ShowCursor(bool show) { ::ShowCursor(show ? TRUE : FALSE); }

uint32_t Win32PasswordSystem::PlatformId() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // 0 stands for a version that could not be read.
  if (!GetVersionExA(&info)) return 0;
#pragma GCC diagnostic pop
  return info.dwPlatformId;
}

bool Win32PasswordSystem::ChangeScreenSavePassword(int32_t parentWindow) {
  ui::Library library(LoadLibraryA(SystemLibraryPath("MPR.DLL").c_str()));
  if (!library) return false;
  using ChangeFn = DWORD(WINAPI*)(LPCSTR, HWND, UINT, UINT);
  const auto change =
      reinterpret_cast<ChangeFn>(reinterpret_cast<void*>(GetProcAddress(library.Get(), "PwdChangePasswordA")));
  if (change == nullptr) return false;
  // The handle came in as a 32-bit number on the command line.
  change("SCRSAVE", reinterpret_cast<HWND>(static_cast<INT_PTR>(parentWindow)), 0, 0);
  return true;
}

}  // namespace pavonix
