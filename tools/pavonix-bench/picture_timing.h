// Reading a picture file of any format as the package tools take it in:
// decoding, colours into sRGB and turning upright (pictures/picture_decoder.h).
#pragma once

#include <cstdint>
#include <string>

namespace pavonix::bench {

struct PictureTiming {
  int32_t width = 0;
  int32_t height = 0;
  std::string format;
  double readMs = 0;  // median over the repetitions, wall clock (the decoders use threads)
};

// Raises cli::ToolError naming the file when it cannot be read or decoded.
PictureTiming MeasurePicture(const std::string& path, int repetitions);

}  // namespace pavonix::bench
