/*
 * Keeps the continue text in one file and builds that file's path on Linux. Load reads the whole
 * file, bounded in size; Save writes a uniquely named temporary file beside the target and renames
 * it over it. Failures come back as nothing or false: the filesystem calls take an error_code
 * instead of throwing.
 */
#include "engine/show/continue_store.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace pavonix {
namespace {

// No saved state is longer than this (65535 slides: about 16 KB).
constexpr std::streamsize kLongestState = 64 * 1024;

// A name for the temporary file that no other writer picks at the same time:
// another process, or another monitor's thread of this one.
std::string TemporarySuffix() {
  static std::atomic<uint64_t> counter{0};
  // The two clocks separate processes and the counter separates calls within one process at the
  // same instant.
  const uint64_t now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const uint64_t wall = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  char text[64];
  std::snprintf(text, sizeof text, ".%llx.%llx.tmp", static_cast<unsigned long long>(now ^ (wall << 1)),
                static_cast<unsigned long long>(counter.fetch_add(1)));
  return text;
}

}  // namespace

std::optional<std::string> FileContinueStore::Load() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return std::nullopt;
  // One byte beyond the limit is read so that a longer file shows up as gcount above it and is
  // rejected rather than cut short.
  std::string text(static_cast<size_t>(kLongestState) + 1, '\0');
  in.read(text.data(), kLongestState + 1);
  // A short file sets failbit on reaching its end, which is expected; only badbit counts as a read
  // error.
  if (in.bad() || in.gcount() > kLongestState) return std::nullopt;
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

bool FileContinueStore::Save(const std::string& text) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path target(path_);
  // A failure to make the folders is not checked here; opening the temporary file then fails
  // instead.
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  const std::string temporary = path_ + TemporarySuffix();
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushing before the check makes a failed write show in the stream state while the temporary
    // file can still be removed.
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, target, error);
  // On a failed rename the temporary file is removed so that none is left behind.
  if (error) {
    fs::remove(temporary, error);
    return false;
  }
  return true;
}

std::string ContinueFilePath(std::string_view xdgStateHome, std::string_view home, std::string_view name) {
  std::string folder;
  // Only an absolute XDG_STATE_HOME counts; an empty or relative one falls back to HOME.
  if (!xdgStateHome.empty() && xdgStateHome.front() == '/') {
    folder = std::string(xdgStateHome);
  } else if (!home.empty() && home.front() == '/') {
    folder = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::string file(name.empty() ? "pavonix" : name);
  for (char& c : file) {
    if (c == '/') c = '_';
  }
  // file is never empty here, since an empty name becomes "pavonix", so front() is in range;
  // ".config" becomes "_config".
  if (file.front() == '.') file.front() = '_';
  return folder + "/pavonix/" + file + ".continue";
}

}  // namespace pavonix
