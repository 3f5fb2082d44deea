#include "engine/package/saver_comm.h"

#include <vector>

#include "engine/package/errors.h"
#include "engine/package/package_io.h"

namespace pavonix {

std::string PackageFolderOf(std::string_view enginePath, const LeadBytes& lead) {
  return std::string(FolderPart(enginePath, lead));
}

std::string PackagePathOf(std::string_view enginePath, const LeadBytes& lead) {
  const std::string_view folder = FolderPart(enginePath, lead);
  const std::string_view name = NamePart(enginePath, lead);
  const size_t dot = FindFirstCharOf(name, ".", lead);
  // A name without a dot gives an empty base name, so "C:\Saver\Ocean" reads
  // "C:\Saver\.mpf": the package name never depends on what follows the first dot.
  const std::string_view base = dot == std::string_view::npos ? std::string_view{} : name.substr(0, dot);
  return std::string(folder) + std::string(base) + ".mpf";
}

std::string SoundFilePath(std::string_view packagePath, uint16_t kind, const LeadBytes& lead) {
  std::string_view folder = FolderPart(packagePath, lead);
  // The folder loses its trailing "\" unless it is a root ("C:\", "\"), so a
  // package in a drive's root gives "C:\\mpfsound.mp3", which Windows accepts.
  if (folder.size() > 1 && folder.back() == '\\') {
    const std::string_view inner = folder.substr(0, folder.size() - 1);
    if (!EndsWithCharOf(inner, ":\\", lead)) folder = inner;
  }
  return std::string(folder) + "\\mpfsound" + std::string(SoundExtension(kind));
}

bool SaverComm::OpenPackage(const std::string& enginePath) {
  enginePath_ = enginePath;
  packageFolder_ = PackageFolderOf(enginePath, lead_);
  packagePath_ = PackagePathOf(enginePath, lead_);
  return ReadHeader();
}

bool SaverComm::OpenPackageFile(const std::string& packagePath) {
  enginePath_.clear();
  packagePath_ = packagePath;
  const size_t slash = packagePath.find_last_of('/');
  packageFolder_ = slash == std::string::npos ? std::string() : packagePath.substr(0, slash + 1);
  return ReadHeader();
}

bool SaverComm::ReadHeader() {
  if (!files_.Exists(packagePath_)) return false;
  const auto file = files_.OpenRead(packagePath_, FileShare::Read);
  if (!file) throw EFOpenError(packagePath_);
  ReadPackageHeader(*file, header_);
  headerRead_ = true;
  return true;
}

void SaverComm::LoadSlide(Bitmap& bitmap, int32_t index) const {
  std::vector<uint8_t> payload;
  {
    const auto file = files_.OpenRead(packagePath_, FileShare::Read);
    if (!file) throw EFOpenError(packagePath_);
    // An index outside the directory would land on the header, on another
    // entry or on payload bytes, and decode whatever lay there.
    if (index < 0 || index >= header_.ImageCount()) throw EReadError();
    DirectoryEntry entry;
    ReadDirectoryEntry(*file, SlideEntryPosition(header_.SoundCount(), index), entry);
    payload = ReadPayload(*file, entry);
  }
  // The package is closed before the slow part, so other readers and the
  // settings dialog's writer are shut out only while bytes are copied.
  DecodeJpeg(payload.data(), payload.size(), bitmap, jpegLimits_);
}

std::string SaverComm::ExtractSoundTrack(int32_t index) const {
  const auto file = files_.OpenRead(packagePath_, FileShare::Read);
  if (!file) throw EFOpenError(packagePath_);
  if (index < 0 || index >= header_.SoundCount()) throw EReadError();
  DirectoryEntry entry;
  ReadDirectoryEntry(*file, SoundEntryPosition(index), entry);
  // Checked before the sound file is touched: a broken entry leaves the last
  // good track in place rather than a truncated file.
  const int64_t fileSize = file->Size();
  if (fileSize < 0 || !PayloadProblem(entry, fileSize).empty()) throw EReadError();

  const std::string soundPath = soundFolder_.empty()
                                    ? SoundFilePath(packagePath_, entry.Kind(), lead_)
                                    : soundFolder_ + "mpfsound" + std::string(SoundExtension(entry.Kind()));
  std::string madePath = soundPath;
  auto sound = files_.Create(soundPath);
  if (!sound && !soundFallbackFolder_.empty()) {
    madePath = IncludeTrailingBackslash(soundFallbackFolder_, lead_) + "mpfsound" +
               std::string(SoundExtension(entry.Kind()));
    sound = files_.Create(madePath);
  }
  if (!sound) throw EFCreateError(soundPath);
  CopyPayload(*file, entry, *sound);
  return madePath;
}

bool SaverComm::SavePackageHeader() {
  if (!files_.Exists(packagePath_)) return false;
  pavonix::SavePackageHeader(files_, packagePath_, header_);
  return true;
}

SaverComm& ProcessSaverComm() {
  static SaverComm comm(SystemFileAccess());
  return comm;
}

}  // namespace pavonix
