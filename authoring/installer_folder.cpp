/*
 * Checks screensaver names and builds installer folders. Names are trimmed, converted by
 * InInstallerCodePage and tested with CheckNameRule, and each fault is turned into a reason the
 * user can read. MakeInstallerFolder fills a temporary folder beside the target with setup.inf,
 * Install.txt, the package from writePackage and copies of the engine and installer, then renames
 * it onto the target. Its TemporaryFolder removes the half-built folder on any error or
 * cancellation.
 */
#include "authoring/installer_folder.h"

#include <filesystem>
#include <system_error>

#include "authoring/authoring_error.h"
#include "paths/path_rules.h"
#include "paths/utf8_names.h"
#include "shared/screensaver_name.h"

namespace pavonix::authoring {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string TrimmedName(const std::string& given) {
  // Only spaces are trimmed, not tabs; an all-space name becomes empty, and '  Sea  ' gives 'Sea'.
  const size_t first = given.find_first_not_of(' ');
  return first == std::string::npos ? "" : given.substr(first, given.find_last_not_of(' ') - first + 1);
}

// The first character of a UTF-8 text that the installer's code page lacks.
std::string FirstCharacterOutsideInstallerCodePage(const std::string& text) {
  // Steps by the length the lead byte announces; ASCII and stray continuation bytes count as one,
  // so even malformed text keeps advancing.
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    const std::string character = text.substr(at, length);
    if (!InInstallerCodePage(character)) return character;
    at += length;
  }
  // When every single character converts but the whole text did not, the whole text is quoted.
  return text;
}

std::optional<std::string> NameProblem(const std::string& name) {
  const std::optional<std::string> installed = InInstallerCodePage(name);
  if (!installed) {
    return "the screensaver name holds '" + FirstCharacterOutsideInstallerCodePage(name) +
           "', which this PC's installer cannot write (screensaver names are in the PC's Windows code page)";
  }
  const NameCheck check = CheckNameRule(*installed, SystemLeadBytes());
  switch (check.fault) {
    case NameFault::None: return std::nullopt;
    case NameFault::Empty: return "the screensaver name is empty";
    case NameFault::TooLong:
      return "the screensaver name is longer than " + std::to_string(kMaxScreensaverNameLength) + " characters";
    case NameFault::ControlCharacter: return "the screensaver name holds a control character";
    case NameFault::ForbiddenCharacter:
      return std::string("the screensaver name holds '") + check.character +
             "', which Windows file names cannot hold";
    case NameFault::Dot:
      return "the screensaver name holds '.'; the screensaver would look for its package under the name before the "
             "first dot and not find it";
    case NameFault::DeviceName: return "'" + name + "' names a device on Windows, not a file";
  }
  return "the screensaver name cannot be used";
}

std::string TrimmedFolder(std::string path) {
  while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

TargetFolder TargetFolderState(const std::string& folder) {
  std::error_code ec;
  const fs::path out = Utf8Path(folder);
  // The tests stop at the first that fails, and an error inside exists reads as Missing.
  if (!fs::exists(out, ec)) return TargetFolder::Missing;
  if (!fs::is_directory(out, ec)) return TargetFolder::NotAFolder;
  if (!fs::is_empty(out, ec)) return TargetFolder::NotEmpty;
  return TargetFolder::Empty;
}

std::string DefaultInstallText(const std::string& given) {
  const std::string name = InInstallerCodePage(given).value_or(given);
  return name +
         " screensaver\r\n"
         "\r\n"
         "To install it, run corvessa.exe in this folder and press Install. The\r\n"
         "screensaver is then put in place and chosen as your screensaver.\r\n"
         "\r\n"
         "To remove it later, open the list of installed programs (Add or Remove\r\n"
         "Programs in the Control Panel), choose \"" +
         name + " Screensaver\" and remove it.\r\n";
}

void MakeInstallerFolder(FileAccess& files, const InstallerFolderPlan& plan,
                         const std::function<void(const std::string& packagePath)>& writePackage,
                         const CancelQuestion& cancelled) {
  std::error_code ec;
  // The temporary folder sits beside the target (the target plus '.tmp' by default) and is removed
  // on any exit before Keep.
  TemporaryFolder temporary(plan.folder + plan.temporarySuffix);
  // Errors from this removal are overwritten by the next call; only whether the folder then exists
  // decides.
  fs::remove_all(Utf8Path(temporary.Path()), ec);
  fs::create_directories(Utf8Path(temporary.Path()), ec);
  if (ec || !fs::is_directory(Utf8Path(temporary.Path()), ec)) {
    throw AuthoringError(temporary.Path(), "cannot make the folder");
  }
  const std::optional<std::string> name = InInstallerCodePage(plan.name);
  if (!name) throw AuthoringError(plan.folder, "the screensaver name cannot be written in this PC's code page");
  // setup.inf holds just the converted name with '.scr' and a CRLF.
  const std::string inf = *name + ".scr\r\n";
  WriteWholeFile(files, InFolder(temporary.Path(), "setup.inf"), std::vector<uint8_t>(inf.begin(), inf.end()));
  WriteWholeFile(files, InFolder(temporary.Path(), "Install.txt"), plan.installText);
  // Cancellation is checked between whole steps; CopyWholeFile also checks between pieces, but
  // writePackage is given no question.
  ThrowIfCancelled(cancelled);
  writePackage(InFolder(temporary.Path(), "pavonix.mpf"));
  ThrowIfCancelled(cancelled);
  CopyWholeFile(files, plan.engine, InFolder(temporary.Path(), "pavonix.exe"), cancelled);
  CopyWholeFile(files, plan.installer, InFolder(temporary.Path(), "corvessa.exe"), cancelled);
  ThrowIfCancelled(cancelled);

  // Windows renames no folder over another, however empty.  An empty folder
  // taken away for the rename comes back when the rename fails.
  const fs::path out = Utf8Path(plan.folder);
  // removed is true only when an existing target was deleted; fs::remove fails on a non-empty
  // folder, so a filled target stays and the rename below then fails.
  const bool removed = fs::exists(out, ec) && fs::remove(out, ec);
  fs::rename(Utf8Path(temporary.Path()), out, ec);
  if (ec) {
    // The reason is saved before create_directory overwrites ec.
    const std::string why = ec.message();
    if (removed) fs::create_directory(out, ec);
    throw AuthoringError(plan.folder, "cannot make the folder: " + why);
  }
  temporary.Keep();
}

}  // namespace pavonix::authoring
