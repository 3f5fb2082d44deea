// What the Maker asks of Windows besides its windows: where its companion
// programs are, the files of a folder, a file's date, the primary screen's
// size, and a work folder of its own.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/common/area_scaler.h"

namespace pavonix::maker {

// The folder of the running program, without a separator at its end.
std::string ProgramFolder();

// pavonix.exe or corvessa.exe: beside the Maker (as in the zip), or where the
// build tree puts it (inTree, relative to the Maker's folder; may be null).
// Empty when it is in neither place.
std::string FindCompanion(const char* file, const char* inTree);

bool IsFolder(const std::string& path);
// The names of the files (not folders) in a folder, as the file system lists them.
std::vector<std::string> FilesOfFolder(const std::string& folder);
// The file's last change in local time, written as Exif writes dates
// ("YYYY:MM:DD HH:MM:SS"); empty when it cannot be had.
std::string FileDate(const std::string& path);

// The primary monitor in physical pixels.
tools::PictureSize PrimaryScreenPixels();

// A folder of the Maker's own under the user's temporary folder, for opened
// packages and the full-screen preview; removed with its contents at the end.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  // A new, empty folder inside it.
  std::string NewFolder(const std::string& stem);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int next_ = 0;
};

// Removes a folder and everything in it.
void RemoveTree(const std::string& path);

}  // namespace pavonix::maker
