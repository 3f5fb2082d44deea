// What the Maker asks of Windows besides its windows: the files of a folder, a
// file's date, the primary screen's size, and a work folder of its own.  Where
// its companion programs are is shared/program_folder.h's.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "pictures/area_scaler.h"

namespace pavonix::maker {

bool IsFolder(const std::string& path);
// The names of the files (not folders) in a folder, as the file system lists them.
std::vector<std::string> FilesOfFolder(const std::string& folder);
// The file's last change in local time, written as Exif writes dates
// ("YYYY:MM:DD HH:MM:SS"); empty when it cannot be had.
std::string FileDate(const std::string& path);

// The primary monitor in physical pixels.
pictures::PictureSize PrimaryScreenPixels();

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
