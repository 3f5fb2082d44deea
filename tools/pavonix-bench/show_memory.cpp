#include "tools/pavonix-bench/show_memory.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <random>
#include <string>

#include <jpeglib.h>

#include "engine/graphics/canvas.h"
#include "engine/package/errors.h"
#include "engine/package/mpf_format.h"
#include "engine/package/package_io.h"
#include "engine/package/saver_comm.h"
#include "engine/package/std_file_access.h"
#include "engine/transitions/effects.h"
#include "engine/transitions/random.h"
#include "engine/transitions/slide_thread.h"
#include "tools/common/cli.h"

namespace pavonix::bench {
namespace {

namespace fs = std::filesystem;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
int64_t StatusKb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stoll(line.substr(field.size() + 1));
  }
  return -1;
}

// Starts the peak (VmHWM) over from the present size, so that it covers the show
// only.  Old kernels do not know this; the peak then covers the whole process.
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

struct HeaderError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void HeaderErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<HeaderError*>(info->err)->jump, 1); }

// The picture size a JPEG file declares, read from its header only.  False when
// libjpeg cannot read the header.
bool DeclaredSize(std::FILE* file, int32_t& width, int32_t& height) {
  jpeg_decompress_struct info{};
  HeaderError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = HeaderErrorExit;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  width = static_cast<int32_t>(info.image_width);
  height = static_cast<int32_t>(info.image_height);
  jpeg_destroy_decompress(&info);
  return true;
}

// Writes the package header, the directory and the payloads, copied in pieces so
// that no whole photo is ever held here.
void WritePackage(const fs::path& package, const std::vector<std::string>& jpegs) {
  PackageHeader header;
  header.SetImageCount(static_cast<uint16_t>(jpegs.size()));
  header.SetInterval(1);
  header.SetEffectMask(std::string(kLastEffect, '1'));
  std::ofstream out(package, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header.bytes.data()), static_cast<std::streamsize>(header.bytes.size()));
  int64_t offset = static_cast<int64_t>(kHeaderSize + kEntrySize * jpegs.size());
  for (const std::string& jpeg : jpegs) {
    std::error_code ec;
    const auto size = fs::file_size(jpeg, ec);
    if (ec || offset + static_cast<int64_t>(size) > INT32_MAX) throw cli::ToolError(jpeg + ": cannot be packed");
    DirectoryEntry entry;
    entry.SetOffset(static_cast<int32_t>(offset));
    entry.SetSize(static_cast<int32_t>(size));
    out.write(reinterpret_cast<const char*>(entry.bytes.data()), static_cast<std::streamsize>(entry.bytes.size()));
    offset += static_cast<int64_t>(size);
  }
  std::vector<char> piece(kCopyPieceSize);
  for (const std::string& jpeg : jpegs) {
    std::ifstream in(jpeg, std::ios::binary);
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
      out.write(piece.data(), in.gcount());
    }
  }
  if (!out.flush()) throw cli::ToolError(package.string() + ": cannot write the package");
}

// The pauses of the show, measured instead of waited: the frames' own pauses are
// skipped, and each pause between slides notes the resident size and, after the
// last wanted pass, asks the thread to stop.
class MeasuringClock final : public SlideClock {
 public:
  explicit MeasuringClock(int32_t passes) : wanted_(passes) {}

  void Sleep(int32_t) override {}
  void Wait(int32_t, StopRequest& stop) override {
    const int64_t kb = StatusKb("VmRSS");
    pauseMaxKb = std::max(pauseMaxKb, kb);
    pauseLastKb = kb;
    if (++passes == wanted_) {
      stop.Request();
      done.set_value();
    }
  }

  int32_t passes = 0;
  int64_t pauseMaxKb = 0;
  int64_t pauseLastKb = 0;
  std::promise<void> done;

 private:
  int32_t wanted_;
};

// A folder of our own for the package.  The engine finds its package by cutting
// its own path at "\" and ":" and its name at the first ".": elsewhere than on
// Windows the whole path counts as the name, so it must hold none of them.
fs::path PackageFolder() {
  const fs::path base = fs::temp_directory_path();
#ifndef _WIN32
  if (base.string().find_first_of(".:\\") != std::string::npos) {
    throw cli::ToolError(base.string() + ": the temporary folder's path must not hold '.', ':' or '\\' (set TMPDIR)");
  }
#endif
  std::random_device seed;
  const fs::path folder = base / ("pavonix-bench-" + std::to_string(seed() % 1000000));
  fs::create_directories(folder);
  return folder;
}

}  // namespace

ShowMemory MeasureShowMemory(const std::vector<std::string>& jpegs, int32_t width, int32_t height, int32_t passes) {
  if (StatusKb("VmRSS") < 0) throw cli::ToolError("/proc/self/status: no resident-memory counters on this system");
  ShowMemory m;
  for (const std::string& jpeg : jpegs) {
    std::FILE* file = std::fopen(jpeg.c_str(), "rb");
    if (!file) throw cli::ToolError(jpeg + ": cannot open the file");
    int32_t w = 0, h = 0;
    const bool read = DeclaredSize(file, w, h);
    std::fclose(file);
    if (!read) throw cli::ToolError(jpeg + ": not a JPEG file");
    if (int64_t{w} * h > int64_t{m.pictureWidth} * m.pictureHeight) {
      m.pictureWidth = w;
      m.pictureHeight = h;
    }
  }
  m.frameBytes = static_cast<int64_t>(Bitmap::StrideFor(width)) * height;
  m.pictureBytes = static_cast<int64_t>(Bitmap::StrideFor(m.pictureWidth)) * m.pictureHeight;

  const fs::path folder = PackageFolder();
  struct Remove {
    fs::path folder;
    ~Remove() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } remove{folder};
  WritePackage(folder / "Show.mpf", jpegs);

  StdFileAccess files;
  SaverComm comm(files);
  if (!comm.OpenPackage((folder / "Show.scr").string())) throw cli::ToolError(comm.PackagePath() + ": not found");

  MeasuringClock clock(passes);
  Xoshiro256 random(2024);
  Canvas canvas(width, height);
  SlideThreadEnvironment env;
  env.canvas = &canvas;
  env.targetRect = TRect{0, 0, width, height};
  env.header = &comm.Header();
  env.loadSlide = [&](Bitmap& picture, int32_t n) {
    try {
      comm.LoadSlide(picture, n);
      ++m.slidesShown;
    } catch (const EPavonixError&) {
      ++m.slidesFailed;
      throw;
    }
  };
  env.random = &random;
  env.clock = &clock;

  m.beforeKb = StatusKb("VmRSS");
  ResetPeak();
  {
    const auto show = SlideThread::StartShow(env);
    clock.done.get_future().wait();
  }  // the thread ends here
  m.peakKb = StatusKb("VmHWM");
  m.passes = clock.passes;
  m.pauseMaxKb = clock.pauseMaxKb;
  m.pauseLastKb = clock.pauseLastKb;
  return m;
}

}  // namespace pavonix::bench
