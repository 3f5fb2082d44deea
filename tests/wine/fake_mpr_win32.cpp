// A stand-in for MPR.DLL's password change, for the end-to-end tests: writes the
// arguments of each PwdChangePasswordA call to a log.
#include <windows.h>

#include <cstdio>
#include <string>

extern "C" __declspec(dllexport) DWORD WINAPI PwdChangePasswordA(LPCSTR provider, HWND window, UINT reserved1,
                                                                  UINT reserved2) {
  char log[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA("PAVONIX_TEST_PASSWORD_LOG", log, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    if (FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "change %s %lld %u %u\n", provider ? provider : "(null)",
                   static_cast<long long>(reinterpret_cast<INT_PTR>(window)), reserved1, reserved2);
      std::fclose(f);
    }
  }
  return 0;
}
