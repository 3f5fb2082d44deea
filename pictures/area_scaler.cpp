#include "pictures/area_scaler.h"

#include <algorithm>

namespace pavonix::pictures {

PictureSize FitWithin(PictureSize picture, PictureSize box) {
  if (picture.width <= box.width && picture.height <= box.height) return picture;
  const int64_t w = picture.width, h = picture.height, bw = box.width, bh = box.height;
  // The side that overflows the box more decides the scale; the other side is
  // rounded to the nearest pixel.
  if (w * bh >= h * bw) return {box.width, static_cast<int32_t>(std::max<int64_t>(1, (2 * h * bw + w) / (2 * w)))};
  return {static_cast<int32_t>(std::max<int64_t>(1, (2 * w * bh + h) / (2 * h))), box.height};
}

// Distances are counted in units that make both grids whole: along a side of
// S source and D target pixels, a source pixel is D units long and a target
// pixel S units, so every overlap is a whole number of units and a target
// pixel's weights add up to S.
AreaScaler::AreaScaler(PictureSize source, PictureSize target)
    : source_(source), target_(target), result_(target.width, target.height) {
  const int64_t s = source.width, d = target.width;
  columns_.resize(static_cast<size_t>(d));
  for (int64_t x = 0; x < d; ++x) {
    const int64_t begin = x * s, end = (x + 1) * s;
    Span& c = columns_[static_cast<size_t>(x)];
    c.first = static_cast<int32_t>(begin / d);
    c.last = static_cast<int32_t>((end - 1) / d);
    if (c.first == c.last) {
      c.firstWeight = static_cast<uint32_t>(s);
    } else {
      c.firstWeight = static_cast<uint32_t>((c.first + 1) * d - begin);
      c.lastWeight = static_cast<uint32_t>(end - int64_t{c.last} * d);
    }
  }
  rowSums_.resize(static_cast<size_t>(d) * 3);
  accumulated_.assign(static_cast<size_t>(d) * 3, 0);
}

void AreaScaler::AddRow(const uint8_t* row) {
  if (sourceRow_ >= source_.height) return;
  ++sourceRow_;
  const uint32_t d = static_cast<uint32_t>(target_.width);
  uint32_t* sums = rowSums_.data();
  for (const Span& c : columns_) {
    const uint8_t* first = row + 3 * static_cast<size_t>(c.first);
    if (c.last == c.first) {
      sums[0] = c.firstWeight * first[0];
      sums[1] = c.firstWeight * first[1];
      sums[2] = c.firstWeight * first[2];
    } else {
      uint32_t b = 0, g = 0, r = 0;
      const uint8_t* p = first + 3;
      const uint8_t* last = row + 3 * static_cast<size_t>(c.last);
      for (; p < last; p += 3) {
        b += p[0];
        g += p[1];
        r += p[2];
      }
      sums[0] = c.firstWeight * first[0] + b * d + c.lastWeight * last[0];
      sums[1] = c.firstWeight * first[1] + g * d + c.lastWeight * last[1];
      sums[2] = c.firstWeight * first[2] + r * d + c.lastWeight * last[2];
    }
    sums += 3;
  }
  // Vertically a source row is target-height units tall and a target row
  // source-height units, so this row may finish one target row and start the
  // next.
  const uint64_t targetRowUnits = static_cast<uint64_t>(source_.height);
  for (uint64_t left = static_cast<uint64_t>(target_.height); left > 0;) {
    const uint64_t take = std::min(left, targetRowUnits - filled_);
    for (size_t k = 0; k < accumulated_.size(); ++k) accumulated_[k] += take * rowSums_[k];
    left -= take;
    filled_ += take;
    if (filled_ == targetRowUnits) EmitRow();
  }
}

void AreaScaler::EmitRow() {
  const uint64_t total = static_cast<uint64_t>(source_.width) * static_cast<uint64_t>(source_.height);
  uint8_t* out = result_.Row(targetRow_);
  for (size_t k = 0; k < accumulated_.size(); ++k) {
    out[k] = static_cast<uint8_t>((accumulated_[k] + total / 2) / total);
    accumulated_[k] = 0;
  }
  ++targetRow_;
  filled_ = 0;
}

Bitmap ScaleDown(const Bitmap& source, PictureSize target) {
  AreaScaler scaler({source.Width(), source.Height()}, target);
  for (int32_t y = 0; y < source.Height(); ++y) scaler.AddRow(source.Row(y));
  return std::move(scaler.Result());
}

}  // namespace pavonix::pictures
