/*
 * File helpers for authoring: whole-file reads, writes and piecewise copies go through FileAccess
 * handles, while renames and removals go through std::filesystem. Failures raise AuthoringError
 * naming the file concerned, and a CancelQuestion asked between pieces raises AuthoringCancelled.
 * TemporaryFile and TemporaryFolder delete their path when destroyed unless Keep was called.
 */
#include "authoring/file_work.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "authoring/authoring_error.h"
#include "engine/package/package_io.h"
#include "paths/utf8_names.h"

namespace pavonix::authoring {

// An empty CancelQuestion is never asked, so the default {} means the work cannot be cancelled.
void ThrowIfCancelled(const CancelQuestion& cancelled) {
  if (cancelled && cancelled()) throw AuthoringCancelled();
}

std::vector<uint8_t> ReadWholeFile(FileAccess& files, const std::string& path) {
  const auto file = files.OpenRead(path, FileShare::Read);
  if (!file) throw AuthoringError(path, "cannot open the file");
  const int64_t size = file->Size();
  // A negative size means the handle gave none; checking before the cast keeps it from becoming a
  // huge size_t.
  if (size < 0) throw AuthoringError(path, "cannot read the file");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (file->Read(bytes.data(), bytes.size()) != bytes.size()) throw AuthoringError(path, "cannot read the file");
  return bytes;
}

void WriteWholeFile(FileAccess& files, const std::string& path, const std::vector<uint8_t>& bytes) {
  const auto file = files.Create(path);
  if (!file) throw AuthoringError(path, "cannot create the file");
  if (file->Write(bytes.data(), bytes.size()) != bytes.size()) {
    throw AuthoringError(path, "cannot write the file (disk full?)");
  }
}

void CopyWholeFile(FileAccess& files, const std::string& from, const std::string& to,
                   const CancelQuestion& cancelled) {
  const auto source = files.OpenRead(from, FileShare::Read);
  if (!source) throw AuthoringError(from, "cannot open the file");
  const auto target = files.Create(to);
  if (!target) throw AuthoringError(to, "cannot create the file");
  std::vector<uint8_t> piece(kCopyPieceSize);
  for (;;) {
    ThrowIfCancelled(cancelled);
    // Read returning 0 ends the loop; the size check below catches a copy that ended early.
    const size_t n = source->Read(piece.data(), piece.size());
    if (n == 0) break;
    if (target->Write(piece.data(), n) != n) throw AuthoringError(to, "cannot write the file (disk full?)");
  }
  if (target->Size() != source->Size()) throw AuthoringError(from, "cannot read the file");
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // An empty folder gives the bare name; on Windows 'C:' plus 'a.scr' gives 'C:a.scr', and 'out'
  // plus 'a.scr' gives 'out\a.scr'.
  if (folder.empty()) return name;
#ifdef _WIN32
  const bool separated = folder.back() == '\\' || folder.back() == '/' || folder.back() == ':';
  return separated ? folder + name : folder + '\\' + name;
#else
  return folder.back() == '/' ? folder + name : folder + '/' + name;
#endif
}

std::string BaseName(const std::string& path) {
  // All three separators count on every platform, so 'C:pics\x.jpg' gives 'x.jpg' and a path
  // without any comes back whole.
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasExtension(std::string_view name, std::string_view extension) {
  // Only ASCII letters are folded; an empty extension matches every name.
  if (name.size() < extension.size()) return false;
  const std::string_view tail = name.substr(name.size() - extension.size());
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = tail[i], b = extension[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

TemporaryFile::~TemporaryFile() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of a destructor that may run
  // during unwinding.
  if (!kept_) std::filesystem::remove(Utf8Path(path_), ignored);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  if (!kept_) std::filesystem::remove_all(Utf8Path(path_), ignored);
}

void MoveIntoPlace(const std::string& temporary, const std::string& target) {
  std::error_code ec;
  std::filesystem::rename(Utf8Path(temporary), Utf8Path(target), ec);
  if (ec) throw AuthoringError(target, "cannot replace the file: " + ec.message());
}

}  // namespace pavonix::authoring
