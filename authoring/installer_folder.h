// The installer folder of one screensaver, ready to ship: setup.inf naming it,
// Install.txt, the engine, the package and the installer.  What `mpftool
// bundle` writes, and the Maker's Make installer.
//
// The folder is filled under a temporary name beside its target and renamed at
// the end, so the target is either as it was (missing, or empty) or complete.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "authoring/file_work.h"
#include "engine/package/file_access.h"

namespace pavonix::authoring {

// The name as setup.inf will carry it: blanks at the ends dropped.
std::string TrimmedName(const std::string& given);

// Names and texts come in UTF-8.  The installer reads setup.inf and Install.txt
// in the ANSI code page of the PC it runs on, and makes the screensaver's files
// with the ANSI functions: on Windows this is the text in this PC's ANSI code
// page, nothing when a character has no place there; elsewhere (where the PC
// that installs is not known) the text as it is.
std::optional<std::string> InInstallerCodePage(const std::string& text);

// Why the (trimmed) name cannot name a screensaver, in words for the user
// ("the screensaver name holds '.'; ..."), or nothing when it can.  The rule is
// the installer's own (shared/screensaver_name.h), applied to the name as the
// installer will read it: what passes here installs.
std::optional<std::string> NameProblem(const std::string& name);

// The folder path without separators at its end.
std::string TrimmedFolder(std::string path);

enum class TargetFolder { Missing, Empty, NotEmpty, NotAFolder };
TargetFolder TargetFolderState(const std::string& folder);

// The text the installer shows when none is given: how to install the
// screensaver and remove it again, in the installer's code page (the name
// must have passed NameProblem).
std::string DefaultInstallText(const std::string& name);

struct InstallerFolderPlan {
  std::string name;                  // checked and trimmed; setup.inf gets it in the installer's code page
  std::string engine;                // pavonix.exe to ship
  std::string installer;             // corvessa.exe to ship
  std::vector<uint8_t> installText;  // Install.txt
  std::string folder;                // the target: missing or empty
  std::string temporarySuffix = ".tmp";
};

// Writes the folder.  writePackage puts the package at the path it is given
// (inside the temporary folder), by copying or by making it there.  Raises
// AuthoringError when a file cannot be written or the folder cannot take its
// place, AuthoringCancelled when asked to stop; either way nothing is left of
// the new folder and the target is as it was.
void MakeInstallerFolder(FileAccess& files, const InstallerFolderPlan& plan,
                         const std::function<void(const std::string& packagePath)>& writePackage,
                         const CancelQuestion& cancelled = {});

}  // namespace pavonix::authoring
