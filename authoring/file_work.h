// The file work that making packages and installer folders shares: whole files
// read and written, copies in pieces, and the temporary file or folder that
// becomes the result only when it is complete.
//
// File contents go through FileAccess; renames and removals through the C++
// library.  Names are UTF-8, in any language (paths/utf8_names.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/package/file_access.h"

namespace pavonix::authoring {

// Asked between pieces of work; true gives the job up (AuthoringCancelled).
using CancelQuestion = std::function<bool()>;

// Raises AuthoringCancelled when the question says so.
void ThrowIfCancelled(const CancelQuestion& cancelled);

// The whole content of a file; an AuthoringError naming it when it cannot be read.
std::vector<uint8_t> ReadWholeFile(FileAccess& files, const std::string& path);

// Creates (or replaces) the file with the bytes.
void WriteWholeFile(FileAccess& files, const std::string& path, const std::vector<uint8_t>& bytes);

// Copies a file piece by piece (packages may take up to 2 GiB).
void CopyWholeFile(FileAccess& files, const std::string& from, const std::string& to,
                   const CancelQuestion& cancelled = {});

// The file name inside the folder, as the user spelled both.
std::string InFolder(const std::string& folder, const std::string& name);

// The last part of a path: the file's own name.
std::string BaseName(const std::string& path);

// True when the name ends with the extension, compared without regard to ASCII case.
bool HasExtension(std::string_view name, std::string_view extension);

// Removes the file unless Keep was called: a half-written result never stays.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// Removes the folder and what it holds unless Keep was called.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(std::string path) : path_(std::move(path)) {}
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::string& Path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// Renames the finished file over target (replacing a file there).  Raises
// AuthoringError naming target with the system's reason when it cannot.
void MoveIntoPlace(const std::string& temporary, const std::string& target);

}  // namespace pavonix::authoring
