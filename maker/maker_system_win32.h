// What the Maker asks of Windows besides its windows: the files of a folder, a
// file's date, the primary screen's size, and a work folder of its own.  Where
// its companion programs are is shared/program_folder.h's.
//
// Names are UTF-8 (paths/utf8_names.h) and reach the system through its wide
// functions.
#pragma once

#include <windows.h>

#include <optional>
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

// The path as a program that takes names in the ANSI code page can open it
// (the engine, the players of the music), in that code page: the path itself
// when every character has a place there, else its short form where the file
// system keeps one that has; nothing otherwise.
std::optional<std::string> ForAnsiPrograms(const std::string& path);

// The primary monitor in physical pixels.
pictures::PictureSize PrimaryScreenPixels();

// A folder of the Maker's own under the user's temporary folder, for opened
// packages and the full-screen preview; removed with its contents at the end.
// Made, it removes the folders that Makers which ended without removing theirs
// left behind (a Maker holds an "in use" file in its folder open while it runs).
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
  HANDLE inUse_ = INVALID_HANDLE_VALUE;  // the folder's "in use" file, held open
  int next_ = 0;
};

// Removes a folder and everything in it.
void RemoveTree(const std::string& path);

}  // namespace pavonix::maker
