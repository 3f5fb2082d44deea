// Scaling pictures down by area averaging: each target pixel is the mean of the
// source area it covers, partly covered source pixels counted by the part they
// lend.  The mean is taken on the stored (gamma-encoded) values, in exact
// integer arithmetic rounded to the nearest, so every build gives the same bytes.
//
// Rows go in one at a time, so a photo decoded row by row never has to be held
// whole.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/bitmap.h"

namespace pavonix::pictures {

struct PictureSize {
  int32_t width = 0;
  int32_t height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// The size of a picture scaled down to fit within box, proportions kept (each
// side rounded to the nearest, at least 1); the picture's own size when it
// fits already.
PictureSize FitWithin(PictureSize picture, PictureSize box);

class AreaScaler {
 public:
  // Target sides no larger than the source's.  Throws std::bad_alloc.
  AreaScaler(PictureSize source, PictureSize target);
  // The next source row, top to bottom: source.width pixels of B, G, R.
  void AddRow(const uint8_t* row);
  // The target, once every source row is in.
  Bitmap& Result() { return result_; }

 private:
  struct Span {  // the source columns one target column covers
    int32_t first = 0, last = 0;              // inclusive
    uint32_t firstWeight = 0, lastWeight = 0; // in 1/target-width of a pixel
  };
  void EmitRow();

  PictureSize source_, target_;
  std::vector<Span> columns_;
  std::vector<uint32_t> rowSums_;     // one source row, reduced to target columns
  std::vector<uint64_t> accumulated_; // the target row being gathered
  int32_t sourceRow_ = 0;
  int32_t targetRow_ = 0;
  uint64_t filled_ = 0;               // of the target row, in 1/target-height of a row
  Bitmap result_;
};

// The whole picture at once.
Bitmap ScaleDown(const Bitmap& source, PictureSize target);

}  // namespace pavonix::pictures
