// A stand-in for the Windows 9x password control panel, PASSWORD.CPL, for the
// end-to-end tests: VerifyScreenSavePwd answers from a file of answers ('0'
// refuses, '1' accepts, one character a call) and writes each call to a log.
// Without an answers file it accepts, so that a show that meets it by chance ends.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Environment(const char* name) {
  char value[MAX_PATH] = {};
  const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::string(value, n) : std::string();
}

}  // namespace

extern "C" __declspec(dllexport) BOOL WINAPI VerifyScreenSavePwd(HWND window) {
  const std::string log = Environment("PAVONIX_TEST_PASSWORD_LOG");
  if (!log.empty()) {
    if (FILE* f = std::fopen(log.c_str(), "ab")) {
      // Whether the cursor was visible during the prompt, as the user would see it,
      // and its display count: the caller's thread's ShowCursor count, read by a
      // pair of calls that cancel out (Wine's GetCursorInfo always says shown).
      const int count = ShowCursor(TRUE) - 1;
      ShowCursor(FALSE);
      std::fprintf(f, "verify %d %s %d\n", IsWindow(window) ? 1 : 0, count >= 0 ? "shown" : "hidden", count);
      std::fclose(f);
    }
  }
  const std::string answers = Environment("PAVONIX_TEST_PASSWORD_ANSWERS");
  if (answers.empty()) return TRUE;
  std::string text;
  if (FILE* f = std::fopen(answers.c_str(), "rb")) {
    char buffer[64] = {};
    text.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
    std::fclose(f);
  }
  if (text.empty()) return TRUE;
  const char answer = text[0];
  if (FILE* f = std::fopen(answers.c_str(), "wb")) {
    std::fwrite(text.data() + 1, 1, text.size() - 1, f);
    std::fclose(f);
  }
  return answer == '1';
}
