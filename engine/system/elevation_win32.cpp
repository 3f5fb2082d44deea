#include "engine/system/elevation_win32.h"

#include <shellapi.h>

#include <vector>

namespace pavonix {
namespace {

// A handle closed on every way out.
class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
  ~Handle() {
    if (h_ != nullptr) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE Get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }

 private:
  HANDLE h_;
};

bool OpenDenied(const std::string& path, DWORD access, DWORD flags) {
  const Handle h(CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, flags, nullptr));
  return !h && GetLastError() == ERROR_ACCESS_DENIED;
}

bool MarkedReadOnly(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

std::string SystemMessage(DWORD code) {
  char* buffer = nullptr;
  std::string text;
  if (FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr) != 0 &&
      buffer != nullptr) {
    text = buffer;
    LocalFree(buffer);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "system error " + std::to_string(code) : text;
}

}  // namespace

Elevation ProcessElevation() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return Elevation::Unsupported;
  const Handle token(raw);
  // TOKEN_ELEVATION: one DWORD, TokenIsElevated.  Systems before Vista refuse
  // the information class.
  DWORD elevated = 0;
  DWORD size = 0;
  if (!GetTokenInformation(token.Get(), TokenElevation, &elevated, sizeof elevated, &size)) {
    return Elevation::Unsupported;
  }
  return elevated != 0 ? Elevation::Elevated : Elevation::Limited;
}

bool UserCanElevate() {
  HANDLE raw = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) return false;
  const Handle token(raw);
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  if (GetTokenInformation(token.Get(), TokenElevationType, &type, sizeof type, &size) &&
      type != TokenElevationTypeDefault) {
    // Full: elevated now; Limited: the prompt gives the linked full token.
    return true;
  }
  // No linked token: elevated already with User Account Control off, a
  // standard user, or a system before Vista.  An administrator is one by the
  // group in the token.
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators)) {
    return false;
  }
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

bool FileWriteDenied(const std::string& path) {
  return !MarkedReadOnly(path) && OpenDenied(path, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL);
}

bool FileDeleteDenied(const std::string& path) {
  return !MarkedReadOnly(path) && OpenDenied(path, DELETE, FILE_ATTRIBUTE_NORMAL);
}

bool FolderWriteDenied(const std::string& folder) {
  // A folder opens only with backup semantics; that asks for no privilege.
  return OpenDenied(folder, FILE_ADD_FILE, FILE_FLAG_BACKUP_SEMANTICS);
}

bool MachineKeyWriteDenied(const std::string& key) {
  const std::string subkey = !key.empty() && key[0] == '\\' ? key.substr(1) : key;
  HKEY h = nullptr;
  const LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, subkey.c_str(), 0, KEY_ALL_ACCESS, &h);
  if (result == ERROR_SUCCESS) RegCloseKey(h);
  return result == ERROR_ACCESS_DENIED;
}

ElevatedRun StartSelfElevated(HWND owner, const std::string& parameters, HANDLE& process) {
  process = nullptr;
  std::vector<char> self(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (length == 0) return {ElevatedRun::Outcome::Failed, 0, SystemMessage(GetLastError())};
    if (length < self.size()) break;
    self.resize(self.size() * 2);
  }
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The shell shows no error box of its own: the caller reports the outcome.
  // The prompt itself is not an error box and always appears.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI | SEE_MASK_CLASSNAME;
  // Started as a program whatever its extension: screensaver files (".scr")
  // have no "runas" verb of their own, and their "open" would start a show.
  info.lpClass = "exefile";
  info.hwnd = owner;
  info.lpVerb = "runas";
  info.lpFile = self.data();
  info.lpParameters = parameters.c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExA(&info)) {
    const DWORD error = GetLastError();
    if (error == ERROR_CANCELLED) return {ElevatedRun::Outcome::Declined, 0, {}};
    return {ElevatedRun::Outcome::Failed, 0, SystemMessage(error)};
  }
  if (info.hProcess == nullptr) return {ElevatedRun::Outcome::Failed, 0, "the started program gave no process"};
  process = info.hProcess;
  return {ElevatedRun::Outcome::Finished, 0, {}};
}

ElevatedRun ExitOfElevated(HANDLE process) {
  const Handle owned(process);
  DWORD code = 1;
  if (!GetExitCodeProcess(owned.Get(), &code)) {
    return {ElevatedRun::Outcome::Failed, 0, SystemMessage(GetLastError())};
  }
  return {ElevatedRun::Outcome::Finished, static_cast<int>(code), {}};
}

ElevatedRun RunSelfElevated(HWND owner, const std::string& parameters) {
  HANDLE process = nullptr;
  const ElevatedRun started = StartSelfElevated(owner, parameters, process);
  if (process == nullptr) return started;
  WaitForSingleObject(process, INFINITE);
  return ExitOfElevated(process);
}

}  // namespace pavonix
