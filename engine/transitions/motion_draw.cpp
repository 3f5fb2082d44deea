#include "engine/transitions/motion_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <emmintrin.h>
#define PAVONIX_MOTION_SSE2 1
#endif

namespace pavonix {
namespace {

constexpr int32_t kRowBits = 16;     // weight of the lower source row
constexpr int32_t kColumnBits = 12;  // weight of the right source column
constexpr int32_t kValueBits = 7;    // fractional bits of the blended row
constexpr int32_t kOutShift = kValueBits + kColumnBits;

// Where an output pixel's centre falls in the source: a whole part clamped to
// the source and a weight of the next pixel, out of 1 << bits.
void SamplePosition(double position, int32_t size, int32_t bits, int32_t& whole, int32_t& weight) {
  position = std::clamp(position, 0.0, static_cast<double>(size - 1));
  whole = static_cast<int32_t>(position);
  weight = static_cast<int32_t>(std::lround((position - whole) * (1 << bits)));
  if (weight >= (1 << bits)) {
    ++whole;
    weight = 0;
  }
  if (whole >= size - 1) weight = 0;
}

// The part of the source picture that frames are drawn from: samples never
// reach outside it.
struct Source {
  const Bitmap& bitmap;
  TRect area;
  int32_t Width() const { return area.Width(); }
  int32_t Height() const { return area.Height(); }
  const uint8_t* Row(int32_t y) const { return bitmap.Row(area.Top + y) + 3 * static_cast<size_t>(area.Left); }
};

struct Frame {
  TRect drawn;      // on the canvas
  int32_t skipX;    // columns and rows of dest cut off by the canvas
  int32_t skipY;
  int32_t destWidth;
  int32_t destHeight;
  int32_t firstColumn;  // the leftmost source column the row pass blends
  int32_t columns;      // how many
};

// The per-column table: offset of the left value in the blended row, and the
// two 12-bit weights packed as (right << 16) | left.
bool PrepareColumns(const TRect& dest, const Bitmap& canvas, const Source& source, const MotionRect& view,
                    MotionScratch& scratch, Frame& frame) {
  frame.drawn = IntersectRect(dest, canvas.Bounds());
  if (frame.drawn.IsEmpty() || source.Width() <= 0 || source.Height() <= 0 || view.width <= 0 || view.height <= 0) {
    return false;
  }
  frame.skipX = frame.drawn.Left - dest.Left;
  frame.skipY = frame.drawn.Top - dest.Top;
  frame.destWidth = dest.Width();
  frame.destHeight = dest.Height();
  const int32_t width = frame.drawn.Width();
  const double step = view.width / frame.destWidth;
  std::vector<uint32_t>& columns = scratch.columns;
  columns.resize(2 * static_cast<size_t>(width));
  for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
    int32_t x0 = 0, fx = 0;
    SamplePosition(view.left + (static_cast<double>(i) + frame.skipX + 0.5) * step - 0.5, source.Width(),
                   kColumnBits, x0, fx);
    columns[2 * i] = static_cast<uint32_t>(x0);
    columns[2 * i + 1] = (static_cast<uint32_t>(fx) << 16) | static_cast<uint32_t>((1 << kColumnBits) - fx);
  }
  // The columns only grow from left to right.
  frame.firstColumn = static_cast<int32_t>(columns.front());
  frame.columns = std::min(static_cast<int32_t>(columns[columns.size() - 2]) + 2, source.Width()) - frame.firstColumn;
  for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
    columns[2 * i] = 3 * (columns[2 * i] - static_cast<uint32_t>(frame.firstColumn));
  }
  // The weights again for each channel, for the SIMD pass's runs (and room for
  // its reads past the last channel).
  scratch.pairs.resize(3 * static_cast<size_t>(width) + 16);
  for (size_t i = 0; i < static_cast<size_t>(width); ++i) {
    for (size_t c = 0; c < 3; ++c) scratch.pairs[3 * i + c] = columns[2 * i + 1];
  }
  // The runs: stretches of output pixels whose source columns grow by one a pixel.
  scratch.runEnds.clear();
  for (size_t i = 1; i <= static_cast<size_t>(width); ++i) {
    if (i == static_cast<size_t>(width) || columns[2 * i] != columns[2 * i - 2] + 3) {
      scratch.runEnds.push_back(static_cast<int32_t>(i));
    }
  }
  // One pixel beyond the last column (a copy of it, weight 0) and room for the
  // SIMD reads past it.
  scratch.row.resize(3 * (static_cast<size_t>(frame.columns) + 1) + 32);
  return true;
}

void RowWeights(const Frame& frame, const Source& source, const MotionRect& view, int32_t j, int32_t& y0,
                int32_t& wy) {
  const double step = view.height / frame.destHeight;
  SamplePosition(view.top + (j + frame.skipY + 0.5) * step - 0.5, source.Height(), kRowBits, y0, wy);
}

// The row pass, portable: v = (a * (65536 - wy) >> 9) + (b * wy >> 9).
void BlendRowsPortable(const uint8_t* a, const uint8_t* b, int32_t wy, size_t count, uint16_t* out) {
  if (wy == 0) {
    for (size_t k = 0; k < count; ++k) out[k] = static_cast<uint16_t>(a[k] << kValueBits);
    return;
  }
  const uint32_t wa = (1u << kRowBits) - static_cast<uint32_t>(wy);
  constexpr int32_t shift = kRowBits - kValueBits;
  for (size_t k = 0; k < count; ++k) {
    out[k] = static_cast<uint16_t>(((a[k] * wa) >> shift) + ((b[k] * static_cast<uint32_t>(wy)) >> shift));
  }
}

// The column pass, portable.
void BlendColumnsPortable(const uint16_t* row, const uint32_t* columns, int32_t width, uint8_t* out) {
  for (int32_t i = 0; i < width; ++i) {
    const uint16_t* p = row + columns[2 * i];
    const uint32_t weights = columns[2 * i + 1];
    const uint32_t wl = weights & 0xFFFF;
    const uint32_t wr = weights >> 16;
    for (int32_t c = 0; c < 3; ++c) {
      out[3 * i + c] = static_cast<uint8_t>((p[c] * wl + p[c + 3] * wr + (1u << (kOutShift - 1))) >> kOutShift);
    }
  }
}

#if PAVONIX_MOTION_SSE2
#if defined(__GNUC__) && !defined(__SSE2__)
#define PAVONIX_SSE2_TARGET __attribute__((target("sse2")))
#else
#define PAVONIX_SSE2_TARGET
#endif

PAVONIX_SSE2_TARGET void BlendRowsSse2(const uint8_t* a, const uint8_t* b, int32_t wy, size_t count,
                                       uint16_t* out) {
  size_t k = 0;
  const __m128i zero = _mm_setzero_si128();
  if (wy == 0) {
    for (; k + 16 <= count; k += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_slli_epi16(_mm_unpacklo_epi8(va, zero), kValueBits));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8),
                       _mm_slli_epi16(_mm_unpackhi_epi8(va, zero), kValueBits));
    }
  } else {
    // (a << 7) * wa >> 16 is a * wa >> 9: the portable pass's terms exactly.
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>((1 << kRowBits) - wy)));
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(static_cast<uint16_t>(wy)));
    for (; k + 16 <= count; k += 16) {
      const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
      const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
      const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(_mm_unpacklo_epi8(va, zero), kValueBits), wa),
                                       _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpacklo_epi8(vb, zero), kValueBits), wb));
      const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(_mm_unpackhi_epi8(va, zero), kValueBits), wa),
                                       _mm_mulhi_epu16(_mm_slli_epi16(_mm_unpackhi_epi8(vb, zero), kValueBits), wb));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), hi);
    }
  }
  BlendRowsPortable(a + k, b + k, wy, count - k, out + k);
}

// The column pass in runs: where consecutive output pixels take consecutive
// source columns (all but every dozenth pixel, as the view is never smaller
// than a twelfth below dest's size), the left and the right values are each
// one contiguous stretch of the blended row, and eight channels at a time go
// through two multiply-adds with their per-channel weight pairs.  A chunk may
// run past its run's end: the next run writes those bytes again.  The last
// chunk of the row, and runs too short for a chunk, take the portable pass.
PAVONIX_SSE2_TARGET void BlendColumnsSse2(const uint16_t* row, const uint32_t* columns, const uint32_t* pairs,
                                          const std::vector<int32_t>& runEnds, int32_t width, uint8_t* out) {
  const __m128i round = _mm_set1_epi32(1 << (kOutShift - 1));
  const int32_t channels = 3 * width;
  int32_t i = 0;
  for (const int32_t end : runEnds) {
    const uint16_t* base = row + columns[2 * i] - 3 * i;  // channel c's left value is base[c]
    int32_t c = 3 * i;
    const int32_t stop = 3 * end;
    for (; c < stop && c + 8 <= channels - 8; c += 8) {
      const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + c));
      const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + c + 3));
      const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(left, right),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + c)));
      const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(left, right),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + c + 4)));
      const __m128i sum = _mm_packs_epi32(_mm_srai_epi32(_mm_add_epi32(lo, round), kOutShift),
                                          _mm_srai_epi32(_mm_add_epi32(hi, round), kOutShift));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + c), _mm_packus_epi16(sum, sum));
    }
    // What the chunks left of this run, pixel by pixel.
    for (int32_t k = c / 3; k < end; ++k) BlendColumnsPortable(row, columns + 2 * k, 1, out + 3 * k);
    i = end;
  }
}

bool HasSse2() {
#if defined(__SSE2__) || defined(_M_X64)
  return true;
#else
  static const bool has = __builtin_cpu_supports("sse2");
  return has;
#endif
}
#endif

template <bool Simd>
TRect Draw(Bitmap& canvas, const TRect& dest, const Source& source, const MotionRect& view, MotionScratch& scratch) {
  Frame frame{};
  if (!PrepareColumns(dest, canvas, source, view, scratch, frame)) return {};
  const int32_t width = frame.drawn.Width();
  const size_t count = 3 * static_cast<size_t>(frame.columns);
  uint16_t* row = scratch.row.data();
  // An unscaled view on whole pixels: a copy.
  const double scale = view.width / frame.destWidth;
  if (scale == 1 && view.height == frame.destHeight && view.left == std::floor(view.left) &&
      view.top == std::floor(view.top) && view.left >= 0 && view.top >= 0 &&
      view.left + view.width <= source.Width() && view.top + view.height <= source.Height()) {
    const auto left = static_cast<int32_t>(view.left) + frame.skipX;
    const auto top = static_cast<int32_t>(view.top) + frame.skipY;
    for (int32_t j = 0; j < frame.drawn.Height(); ++j) {
      std::memcpy(canvas.Row(frame.drawn.Top + j) + 3 * static_cast<size_t>(frame.drawn.Left),
                  source.Row(top + j) + 3 * static_cast<size_t>(left), 3 * static_cast<size_t>(width));
    }
    return frame.drawn;
  }
  int32_t lastY0 = -1, lastWy = -1;
  for (int32_t j = 0; j < frame.drawn.Height(); ++j) {
    int32_t y0 = 0, wy = 0;
    RowWeights(frame, source, view, j, y0, wy);
    if (y0 != lastY0 || wy != lastWy) {
      const uint8_t* a = source.Row(y0) + 3 * static_cast<size_t>(frame.firstColumn);
      const uint8_t* b = source.Row(std::min(y0 + 1, source.Height() - 1)) + 3 * static_cast<size_t>(frame.firstColumn);
#if PAVONIX_MOTION_SSE2
      if (Simd) {
        BlendRowsSse2(a, b, wy, count, row);
      } else {
        BlendRowsPortable(a, b, wy, count, row);
      }
#else
      BlendRowsPortable(a, b, wy, count, row);
#endif
      // The copy of the last column that its right neighbour reads.
      std::copy_n(row + count - 3, 3, row + count);
      lastY0 = y0;
      lastWy = wy;
    }
    uint8_t* out = canvas.Row(frame.drawn.Top + j) + 3 * static_cast<size_t>(frame.drawn.Left);
#if PAVONIX_MOTION_SSE2
    if (Simd) {
      BlendColumnsSse2(row, scratch.columns.data(), scratch.pairs.data(), scratch.runEnds, width, out);
    } else {
      BlendColumnsPortable(row, scratch.columns.data(), width, out);
    }
#else
    BlendColumnsPortable(row, scratch.columns.data(), width, out);
#endif
  }
  return frame.drawn;
}

}  // namespace

TRect DrawMotionFrame(Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                      const MotionRect& view, MotionScratch& scratch) {
  const Source from{source, IntersectRect(area, source.Bounds())};
#if PAVONIX_MOTION_SSE2
  if (HasSse2()) return Draw<true>(canvas, dest, from, view, scratch);
#endif
  return Draw<false>(canvas, dest, from, view, scratch);
}

TRect DrawMotionFramePortable(Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                              const MotionRect& view, MotionScratch& scratch) {
  return Draw<false>(canvas, dest, Source{source, IntersectRect(area, source.Bounds())}, view, scratch);
}

}  // namespace pavonix
