#include "engine/transitions/motion_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#include <immintrin.h>
#define PAVONIX_MOTION_X86 1
#endif

namespace pavonix {
namespace {

constexpr int32_t kWeightBits = 16;  // weights of the right column and the lower row
constexpr int64_t kStreamBytes = 4 << 20;  // frames from this size on are written with streaming stores

// Where an output pixel's centre falls in the source: a whole part clamped to
// the source and a 16-bit weight of the next pixel.
void SamplePosition(double position, int32_t size, int32_t& whole, uint16_t& weight) {
  position = std::clamp(position, 0.0, static_cast<double>(size - 1));
  whole = static_cast<int32_t>(position);
  int32_t w = static_cast<int32_t>(std::lround((position - whole) * (1 << kWeightBits)));
  if (w >= (1 << kWeightBits)) {
    ++whole;
    w = 0;
  }
  if (whole >= size - 1) w = 0;
  weight = static_cast<uint16_t>(w);
}

// The arithmetic every path shares, channel by channel.  A source byte v
// enters as v * 256 + 128 (the 128 is the final rounding, carried through
// both blends); a blend of two values x (weight 65535 - w) and y (weight w) is
// (x * (65535 - w) >> 16) + (y * w >> 16), which SIMD does with two unsigned
// high multiplies.  The weights sum to 65535, not 65536, and each product is
// cut down: together that lowers a value by less than 3/256 of a level per
// blend, so the result stays within one level of exact bilinear filtering.
inline uint16_t Blend(uint32_t x, uint32_t y, uint32_t w) {
  return static_cast<uint16_t>(((x * (0xFFFFu - w)) >> 16) + ((y * w) >> 16));
}
inline uint32_t Widen(uint8_t v) { return (static_cast<uint32_t>(v) << 8) | 0x80; }

// The part of the source picture that frames are drawn from: samples never
// reach outside it.
struct Source {
  const Bitmap& bitmap;
  TRect area;
  int32_t Width() const { return area.Width(); }
  int32_t Height() const { return area.Height(); }
  const uint8_t* Row(int32_t y) const { return bitmap.Row(area.Top + y) + 3 * static_cast<size_t>(area.Left); }
};

// How the horizontally blended rows are computed and laid out.  A SIMD path
// works in blocks of Lanes channels (bytes) of the output row; a block whose
// pixels take at most two runs of consecutive source columns (the view is at
// most a twelfth smaller than dest, so a column repeats at most every dozen
// pixels) loads the source for each run at one offset and picks each channel
// from its run.  The blended values of a block are stored in the order the
// vertical pass packs them back into bytes, which for 32-byte blocks is not
// the channels' order.
enum class Path { Portable, Sse2, Avx2 };

int32_t BlockChannels(Path path) {
  switch (path) {
    case Path::Avx2:
      return 32;
    case Path::Sse2:
      return 16;
    case Path::Portable:
      break;
  }
  return 0;
}

// Where channel k of a block lies in its stored values.  AVX2 unpacks a
// 32-byte block in two 128-bit halves: channels 0-7 and 16-23 come out in its
// first 16 values, 8-15 and 24-31 in the second, and packing the two back
// restores the order.
int32_t StoredIndex(Path path, int32_t k) {
  if (path == Path::Avx2 && k >= 8 && k < 24) return k < 16 ? k + 8 : k - 8;
  return k;
}

// A block of output bytes: the source byte of its first channel for the
// first run and for the second (relative to the area's row), and its first
// channel that takes the second run (the block's size: none).
using Block = MotionBlock;

struct Frame {
  TRect drawn;      // on the canvas
  int32_t skipX;    // columns and rows of dest cut off by the canvas
  int32_t skipY;
  int32_t destWidth;
  int32_t destHeight;
  int32_t channels;  // 3 x drawn width
  int32_t blocks;    // whole SIMD blocks of a row
  // Rows are written past the caches: a frame this large would only push
  // the source rows still to be read out of them.
  bool stream;
};

// The per-column tables: source column and weight per pixel, the weights
// again per channel in stored order, and the blocks.
bool PrepareColumns(Path path, const TRect& dest, const Bitmap& canvas, const Source& source, const MotionRect& view,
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
  frame.channels = 3 * width;
  const int32_t lanes = BlockChannels(path);
  frame.blocks = lanes ? frame.channels / lanes : 0;
  frame.stream = static_cast<int64_t>(frame.channels) * frame.drawn.Height() >= kStreamBytes;
  const double step = view.width / frame.destWidth;
  scratch.columns.resize(static_cast<size_t>(width));
  std::vector<uint16_t>& weights = scratch.pixelWeights;
  weights.resize(static_cast<size_t>(width));
  for (int32_t i = 0; i < width; ++i) {
    SamplePosition(view.left + (static_cast<double>(i) + frame.skipX + 0.5) * step - 0.5, source.Width(),
                   scratch.columns[static_cast<size_t>(i)], weights[static_cast<size_t>(i)]);
  }
  scratch.weights.resize(static_cast<size_t>(frame.channels));
  for (int32_t i = 0; i < width; ++i) {
    for (int32_t c = 3 * i; c < 3 * i + 3; ++c) scratch.weights[static_cast<size_t>(c)] = weights[static_cast<size_t>(i)];
  }
  if (path == Path::Avx2) {
    // Each block's middle quarters change places (StoredIndex).
    for (int32_t b = 0; b < frame.blocks; ++b) {
      uint16_t* w = scratch.weights.data() + 32 * static_cast<size_t>(b);
      std::swap_ranges(w + 8, w + 16, w + 16);
    }
  }
  // The blocks: a pixel's source byte lies a fixed distance (three times its
  // column minus its index) from its output byte; a block with one or two
  // such distances, whose loads stay inside the area (with the right
  // neighbours), is a SIMD block; the others are marked with offsetA -1 and
  // drawn channel by channel.
  scratch.blocks.resize(static_cast<size_t>(frame.blocks));
  const int32_t rowBytes = 3 * source.Width();
  for (int32_t b = 0; b < frame.blocks; ++b) {
    const int32_t first = b * lanes;
    Block block{-1, -1, lanes};
    const int32_t p0 = first / 3, p1 = (first + lanes - 1) / 3;
    const auto shift = [&](int32_t p) { return 3 * (scratch.columns[static_cast<size_t>(p)] - p); };
    bool fits = true;
    int32_t split = lanes;
    for (int32_t p = p0 + 1; p <= p1 && fits; ++p) {
      if (shift(p) == shift(p - 1)) continue;
      if (split != lanes) fits = false;  // a third run
      split = 3 * p - first;
    }
    const int32_t a = first + shift(p0), c = first + shift(p1);
    const auto inside = [&](int32_t offset) { return offset >= 0 && offset + 3 + lanes <= rowBytes; };
    if (fits && inside(a) && inside(c)) block = {a, c, split};
    scratch.blocks[static_cast<size_t>(b)] = block;
  }
  const size_t rowValues = static_cast<size_t>(frame.channels) + 64;
  for (auto& row : scratch.rows) row.resize(rowValues);
  scratch.rowOf[0] = scratch.rowOf[1] = -1;
  return true;
}

// One channel of the horizontal blend, portable: what every path computes.
inline uint16_t BlendColumn(const uint8_t* src, int32_t columnsWide, int32_t x0, int32_t channel, uint16_t w) {
  const int32_t x1 = std::min(x0 + 1, columnsWide - 1);
  return Blend(Widen(src[3 * x0 + channel]), Widen(src[3 * x1 + channel]), w);
}

void BlendColumnsPortable(const uint8_t* src, int32_t columnsWide, const MotionScratch& scratch, int32_t from,
                          int32_t to, uint16_t* out) {
  for (int32_t c = from; c < to; ++c) {
    out[c] = BlendColumn(src, columnsWide, scratch.columns[static_cast<size_t>(c / 3)], c % 3,
                         scratch.weights[static_cast<size_t>(c)]);
  }
}

// A block that the SIMD pass cannot take, channel by channel in stored order.
void BlendBlockPortable(Path path, const uint8_t* src, int32_t columnsWide, const MotionScratch& scratch, int32_t first,
                        int32_t lanes, uint16_t* out) {
  for (int32_t k = 0; k < lanes; ++k) {
    const int32_t c = first + k;
    const size_t at = static_cast<size_t>(first + StoredIndex(path, k));
    out[at] = BlendColumn(src, columnsWide, scratch.columns[static_cast<size_t>(c / 3)], c % 3, scratch.weights[at]);
  }
}

void BlendRowsPortable(const uint16_t* top, const uint16_t* bottom, uint16_t wy, int32_t from, int32_t to,
                       uint8_t* out) {
  for (int32_t c = from; c < to; ++c) out[c] = static_cast<uint8_t>(Blend(top[c], bottom[c], wy) >> 8);
}

#if PAVONIX_MOTION_X86
#if defined(__GNUC__) && !defined(__SSE2__)
#define PAVONIX_SSE2_TARGET __attribute__((target("sse2")))
#else
#define PAVONIX_SSE2_TARGET
#endif

PAVONIX_SSE2_TARGET void BlendColumnsSse2(const uint8_t* src, int32_t columnsWide, const MotionScratch& scratch,
                                          const Frame& frame, uint16_t* out) {
  const __m128i half = _mm_set1_epi8(static_cast<char>(0x80));
  const __m128i ones = _mm_set1_epi8(-1);
  for (int32_t b = 0; b < frame.blocks; ++b) {
    const Block& block = scratch.blocks[static_cast<size_t>(b)];
    const int32_t first = 16 * b;
    if (block.offsetA < 0) {
      BlendBlockPortable(Path::Sse2, src, columnsWide, scratch, first, 16, out);
      continue;
    }
    // (No lambdas here: they would not inherit the function's target.)
    const uint8_t* a = src + block.offsetA;
    __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
    __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 3));
    if (block.split < 16) {
      // Bytes from split on take the second run.
      const __m128i second = _mm_cmpgt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                            _mm_set1_epi8(static_cast<char>(block.split - 1)));
      const uint8_t* c = src + block.offsetB;
      left = _mm_or_si128(_mm_andnot_si128(second, left),
                          _mm_and_si128(second, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c))));
      right = _mm_or_si128(_mm_andnot_si128(second, right),
                           _mm_and_si128(second, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 3))));
    }
    const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch.weights.data() + first));
    const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(scratch.weights.data() + first + 8));
    const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(half, left), _mm_xor_si128(w0, ones)),
                                     _mm_mulhi_epu16(_mm_unpacklo_epi8(half, right), w0));
    const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(half, left), _mm_xor_si128(w1, ones)),
                                     _mm_mulhi_epu16(_mm_unpackhi_epi8(half, right), w1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first + 8), hi);
  }
  BlendColumnsPortable(src, columnsWide, scratch, 16 * frame.blocks, frame.channels, out);
}

// next: the source row the following output rows will need, fetched into the
// cache while this pass computes (a line every two blocks), so that the
// horizontal pass finds it there instead of waiting for memory.
PAVONIX_SSE2_TARGET void BlendRowsSse2(const uint16_t* top, const uint16_t* bottom, uint16_t wy, const Frame& frame,
                                       const uint8_t* next, uint8_t* out) {
  const bool stream = frame.stream && reinterpret_cast<uintptr_t>(out) % 16 == 0;
  const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(wy));
  const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(0xFFFF - wy));
  for (int32_t b = 0; b < frame.blocks; ++b) {
    const int32_t first = 16 * b;
    if (next && b % 4 == 0) _mm_prefetch(reinterpret_cast<const char*>(next + first), _MM_HINT_T1);
    const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + first));
    const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + first));
    const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + first + 8));
    const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + first + 8));
    const __m128i bytes =
        _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(x0, wa), _mm_mulhi_epu16(y0, wb)), 8),
                         _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(x1, wa), _mm_mulhi_epu16(y1, wb)), 8));
    if (stream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + first), bytes);
    } else {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + first), bytes);
    }
  }
  BlendRowsPortable(top, bottom, wy, 16 * frame.blocks, frame.channels, out);
}

PAVONIX_SSE2_TARGET void StreamFence() { _mm_sfence(); }

// The same 32 bytes at a time.  Kept free of stack spills of 256-bit values
// (MinGW cannot align its stack to 32 bytes for them).
__attribute__((target("avx2"))) void BlendColumnsAvx2(const uint8_t* src, int32_t columnsWide,
                                                      const MotionScratch& scratch, const Frame& frame,
                                                      uint16_t* out) {
  const __m256i half = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i ones = _mm256_set1_epi8(-1);
  const __m256i index = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  for (int32_t b = 0; b < frame.blocks; ++b) {
    const Block& block = scratch.blocks[static_cast<size_t>(b)];
    const int32_t first = 32 * b;
    if (block.offsetA < 0) {
      BlendBlockPortable(Path::Avx2, src, columnsWide, scratch, first, 32, out);
      continue;
    }
    const uint8_t* a = src + block.offsetA;
    __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
    __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + 3));
    if (block.split < 32) {
      const __m256i second = _mm256_cmpgt_epi8(index, _mm256_set1_epi8(static_cast<char>(block.split - 1)));
      const uint8_t* c = src + block.offsetB;
      left = _mm256_blendv_epi8(left, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c)), second);
      right = _mm256_blendv_epi8(right, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + 3)), second);
    }
    const __m256i w0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.weights.data() + first));
    const __m256i w1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(scratch.weights.data() + first + 16));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first),
                        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(half, left), _mm256_xor_si256(w0, ones)),
                                         _mm256_mulhi_epu16(_mm256_unpacklo_epi8(half, right), w0)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first + 16),
                        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(half, left), _mm256_xor_si256(w1, ones)),
                                         _mm256_mulhi_epu16(_mm256_unpackhi_epi8(half, right), w1)));
  }
  BlendColumnsPortable(src, columnsWide, scratch, 32 * frame.blocks, frame.channels, out);
}

__attribute__((target("avx2"))) void BlendRowsAvx2(const uint16_t* top, const uint16_t* bottom, uint16_t wy,
                                                   const Frame& frame, const uint8_t* next, uint8_t* out) {
  const bool stream = frame.stream && reinterpret_cast<uintptr_t>(out) % 16 == 0;
  const __m256i wb = _mm256_set1_epi16(static_cast<int16_t>(wy));
  const __m256i wa = _mm256_set1_epi16(static_cast<int16_t>(0xFFFF - wy));
  for (int32_t b = 0; b < frame.blocks; ++b) {
    const int32_t first = 32 * b;
    if (next && b % 2 == 0) _mm_prefetch(reinterpret_cast<const char*>(next + first), _MM_HINT_T1);
    const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + first));
    const __m256i y0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + first));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + first + 16));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + first + 16));
    const __m256i v0 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(x0, wa), _mm256_mulhi_epu16(y0, wb)), 8);
    const __m256i v1 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(x1, wa), _mm256_mulhi_epu16(y1, wb)), 8);
    const __m256i bytes = _mm256_packus_epi16(v0, v1);
    if (stream) {
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + first), _mm256_castsi256_si128(bytes));
      _mm_stream_si128(reinterpret_cast<__m128i*>(out + first + 16), _mm256_extracti128_si256(bytes, 1));
    } else {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + first), bytes);
    }
  }
  BlendRowsPortable(top, bottom, wy, 32 * frame.blocks, frame.channels, out);
}
#endif

bool Available(Path path) {
  switch (path) {
    case Path::Portable:
      return true;
#if PAVONIX_MOTION_X86
    case Path::Sse2: {
#if defined(__SSE2__) || defined(_M_X64)
      return true;
#else
      static const bool has = __builtin_cpu_supports("sse2");
      return has;
#endif
    }
    case Path::Avx2: {
      static const bool has = __builtin_cpu_supports("avx2");
      return has;
    }
#else
    default:
      return false;
#endif
  }
  return false;
}

// The horizontally blended values of source row y, computed once per frame
// and kept while the output rows need them (rows only ever move down).
const uint16_t* BlendedRow(Path path, const Source& source, const Frame& frame, MotionScratch& scratch, int32_t y,
                           int32_t keep) {
  for (int32_t k = 0; k < 2; ++k) {
    if (scratch.rowOf[k] == y) return scratch.rows[k].data();
  }
  const int32_t slot = scratch.rowOf[0] == keep ? 1 : 0;
  uint16_t* out = scratch.rows[slot].data();
  const uint8_t* src = source.Row(y);
  switch (path) {
#if PAVONIX_MOTION_X86
    case Path::Avx2:
      BlendColumnsAvx2(src, source.Width(), scratch, frame, out);
      break;
    case Path::Sse2:
      BlendColumnsSse2(src, source.Width(), scratch, frame, out);
      break;
#endif
    default:
      BlendColumnsPortable(src, source.Width(), scratch, 0, frame.channels, out);
      break;
  }
  scratch.rowOf[slot] = y;
  return out;
}

TRect Draw(Path path, Bitmap& canvas, const TRect& dest, const Source& source, const MotionRect& view,
           MotionScratch& scratch) {
  Frame frame{};
  if (!PrepareColumns(path, dest, canvas, source, view, scratch, frame)) return {};
  const int32_t width = frame.drawn.Width();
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
  const double step = view.height / frame.destHeight;
  for (int32_t j = 0; j < frame.drawn.Height(); ++j) {
    int32_t y0 = 0;
    uint16_t wy = 0;
    SamplePosition(view.top + (j + frame.skipY + 0.5) * step - 0.5, source.Height(), y0, wy);
    const uint16_t* top = BlendedRow(path, source, frame, scratch, y0, y0 + 1);
    // A lower row of weight 0 (the last row, or a row hit exactly) is not needed.
    const uint16_t* bottom = wy ? BlendedRow(path, source, frame, scratch, y0 + 1, y0) : top;
    uint8_t* out = canvas.Row(frame.drawn.Top + j) + 3 * static_cast<size_t>(frame.drawn.Left);
    // The next source row not yet blended (the prefetch reads no further than
    // the row's 3 x drawn width bytes, which lie inside the area for any
    // view that does not zoom out; a zooming-out view fetches nothing).
    const int32_t upcoming = std::max(scratch.rowOf[0], scratch.rowOf[1]) + 1;
    const uint8_t* next = upcoming < source.Height() && frame.channels <= 3 * source.Width() ? source.Row(upcoming)
                                                                                            : nullptr;
    switch (path) {
#if PAVONIX_MOTION_X86
      case Path::Avx2:
        BlendRowsAvx2(top, bottom, wy, frame, next, out);
        break;
      case Path::Sse2:
        BlendRowsSse2(top, bottom, wy, frame, next, out);
        break;
#endif
      default:
        BlendRowsPortable(top, bottom, wy, 0, frame.channels, out);
        break;
    }
  }
#if PAVONIX_MOTION_X86
  // Streaming stores are weakly ordered: the frame must be complete before
  // another thread presents it.
  if (frame.stream && path != Path::Portable) StreamFence();
#endif
  return frame.drawn;
}

Path Fastest() {
  if (Available(Path::Avx2)) return Path::Avx2;
  if (Available(Path::Sse2)) return Path::Sse2;
  return Path::Portable;
}

}  // namespace

TRect DrawMotionFrame(Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                      const MotionRect& view, MotionScratch& scratch) {
  static const Path fastest = Fastest();
  return Draw(fastest, canvas, dest, Source{source, IntersectRect(area, source.Bounds())}, view, scratch);
}

bool DrawMotionFrameWith(MotionSimd simd, Bitmap& canvas, const TRect& dest, const Bitmap& source, const TRect& area,
                         const MotionRect& view, MotionScratch& scratch, TRect& drawn) {
  const Path path = simd == MotionSimd::Avx2 ? Path::Avx2 : simd == MotionSimd::Sse2 ? Path::Sse2 : Path::Portable;
  if (!Available(path)) return false;
  drawn = Draw(path, canvas, dest, Source{source, IntersectRect(area, source.Bounds())}, view, scratch);
  return true;
}

}  // namespace pavonix
