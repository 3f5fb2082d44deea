/*
 * Writes a .lnk shortcut through the shell's ShellLink COM object. COM is started for the call;
 * the link gets target, arguments, working folder and description as wide strings converted from
 * the ANSI code page, then it is saved through its IPersistFile interface. Two small helper
 * classes release the interfaces and undo the COM start when the call ends.
 */
#include "installer/shortcuts_win32.h"

#include <windows.h>

#include <objbase.h>
#include <shlobj.h>

#include "paths/path_rules.h"

namespace pavonix {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  // The first call measures the wide length; a failure there returns an empty string.
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// COM for this thread while the object lives, where it was not on already.
class ComScope {
 public:
  // An already initialised thread gets S_FALSE, which counts as success and must be balanced too;
  // a failed start, such as another threading mode, is never undone.
  ComScope() : initialised_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool initialised_;
};

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (p_ != nullptr) p_->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T** Out() { return &p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace

bool CreateShortcutFile(const std::string& linkPath, const std::string& target, const std::string& arguments,
                        const std::string& description) {
  // Declared before the interface pointers, so it is destroyed after they release their objects.
  const ComScope com;
  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.Out()))) ||
      !link) {
    return false;
  }
  // The target's folder, without its trailing backslash, becomes the shortcut's working directory.
  const std::string folder = ExcludeTrailingBackslash(FolderPart(target, SystemLeadBytes()), SystemLeadBytes());
  if (FAILED(link->SetPath(Wide(target).c_str())) || FAILED(link->SetArguments(Wide(arguments).c_str())) ||
      FAILED(link->SetWorkingDirectory(Wide(folder).c_str())) ||
      FAILED(link->SetDescription(Wide(description).c_str()))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  // Saving goes through the link's IPersistFile interface; a refused query returns false before
  // anything is written.
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.Out()))) || !file) return false;
  return SUCCEEDED(file->Save(Wide(linkPath).c_str(), TRUE));
}

}  // namespace pavonix
