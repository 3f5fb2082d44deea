/*
 * Compares the engine's JPEG path with plain libjpeg on one file. Each round times DecodeJpeg plus
 * ComposeSlide onto a width×height slide, then times BareDecode of the same bytes. The first round
 * is discarded, and the medians of the rest are returned with the decoded picture's size.
 * libjpeg's fatal errors become a false return through setjmp and longjmp.
 */
#include "tools/pavonix-bench/jpeg_timing.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "engine/package/errors.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/transitions/compose.h"
#include "paths/utf8_names.h"
#include "tools/common/cli.h"
#include "tools/pavonix-bench/stopwatch.h"

namespace pavonix::bench {
namespace {

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(Utf8Path(path), std::ios::binary);
  if (!in) throw cli::ToolError(path + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw cli::ToolError(path + ": cannot read the file");
  return bytes;
}

// libjpeg reports fatal errors by calling error_exit, which must not return.
struct BareError {
  // This must stay the first member: info->err points at it, and BareErrorExit casts that pointer
  // back to the whole BareError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Jumps back to the setjmp in BareDecode, so libjpeg's error_exit never returns.
void BareErrorExit(j_common_ptr info) { std::longjmp(reinterpret_cast<BareError*>(info->err)->jump, 1); }

// The reference: what any program using libjpeg's defaults pays to get the rows.
// Returns false when libjpeg gives up.
bool BareDecode(const std::vector<uint8_t>& data, std::vector<uint8_t>& pixels) {
  jpeg_decompress_struct info{};
  BareError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = BareErrorExit;
  // setjmp returns nonzero only after BareErrorExit jumps here; the decompressor is then destroyed
  // and the decode reports failure.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // Bytes per output row, e.g. 1920 pixels with 3 components give 5760.
  const size_t stride = static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
  pixels.resize(stride * info.output_height);
  // Reads one scanline per call, straight into its place in pixels.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = pixels.data() + stride * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

JpegTiming MeasureJpeg(const std::string& path, int32_t width, int32_t height, int repetitions) {
  const std::vector<uint8_t> data = ReadFile(path);
  JpegTiming t;
  Bitmap picture, composed;
  std::vector<uint8_t> bare;
  std::vector<double> ours, reference;
  // There are repetitions + 1 rounds, at least 2, because round 0 is discarded.
  for (int r = 0; r < std::max(repetitions, 1) + 1; ++r) {
    Stopwatch watch;
    try {
      // Emptied first, as the slide thread does, so that the decode reuses its memory.
      picture.SetSize(0, 0);
      DecodeJpeg(data.data(), data.size(), picture);
    } catch (const EPavonixError& e) {
      throw cli::ToolError(path + ": " + e.what());
    }
    // The picture is placed within the full width×height screen rectangle, as for a shown slide.
    ComposeSlide(composed, width, height, picture,
                 PlacePicture(TRect{0, 0, width, height}, picture.Width(), picture.Height(), false));
    const double ourMs = watch.ElapsedMs();

    // Restarts the timer, so the bare decode is timed apart from our decode and compose.
    watch = Stopwatch();
    if (!BareDecode(data, bare)) throw cli::ToolError(path + ": libjpeg cannot decode the file");
    const double bareMs = watch.ElapsedMs();
    if (r == 0) continue;  // the first round pays for fresh memory on both sides
    ours.push_back(ourMs);
    reference.push_back(bareMs);
  }
  t.pictureWidth = picture.Width();
  t.pictureHeight = picture.Height();
  t.decodeComposeMs = Median(ours);
  t.bareDecodeMs = Median(reference);
  return t;
}

}  // namespace pavonix::bench
