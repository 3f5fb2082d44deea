/*
 * Keeps a screensaver's continue state as a text value under a per-user registry key named after
 * the engine file. Load reads the value back only when it is a non-empty REG_SZ within the size
 * limit. Save creates the key first if it is missing.
 */
#include "engine/windows/continue_store_win32.h"

#include <windows.h>

#include "paths/path_rules.h"
#include "ui/handles_win32.h"

namespace pavonix {
namespace {

// No saved state is longer than this (65535 slides: about 16 KB).
constexpr DWORD kLongestState = 64 * 1024;

}  // namespace

std::string ScreensaverNameOf(const std::string& enginePath) {
  const std::string_view name = NamePart(enginePath, SystemLeadBytes());
  const size_t dot = FindFirstCharOf(name, ".", SystemLeadBytes());
  // For My.Saver.scr the base is "My"; a name without a dot is kept whole.
  const std::string base(dot == std::string_view::npos ? name : name.substr(0, dot));
  return base.empty() ? std::string("Pavonix") : base;
}

RegistryContinueStore::RegistryContinueStore(std::string name)
    : keyPath_(std::string(kContinueKeyParent) + "\\" + name) {}

std::optional<std::string> RegistryContinueStore::Load() {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  ui::RegistryKey key(opened);
  DWORD type = 0, size = 0;
  // The first query only gets the size. A wrong type, an empty value or one above 64 KB counts as
  // no saved state.
  if (RegQueryValueExA(key.Get(), kContinueValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ || size == 0 || size > kLongestState) {
    return std::nullopt;
  }
  std::string text(size, '\0');
  if (RegQueryValueExA(key.Get(), kContinueValue, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(size);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool RegistryContinueStore::Save(const std::string& text) {
  HKEY created = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                      nullptr, &created, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  ui::RegistryKey key(created);
  // text.size() + 1 stores the terminating NUL along with the text.
  return RegSetValueExA(key.Get(), kContinueValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace pavonix
