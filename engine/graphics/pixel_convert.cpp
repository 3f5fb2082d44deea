/*
 * Widens BGR rows of a Bitmap into a four-byte-per-pixel buffer, choosing between a scalar loop
 * and an SSSE3 loop detected once at runtime. CopyToBgrx clips the area to the source and converts
 * each row into target at the same coordinates. The SSSE3 path handles blocks of 16 pixels and
 * hands the remainder to RowScalar, so both paths write the same bytes. Builds for other
 * processors route the SSSE3 entry to the scalar loop.
 */
#include "engine/graphics/pixel_convert.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAVONIX_X86 1
#endif

namespace pavonix {
namespace pixel_convert_detail {

void RowScalar(const uint8_t* bgr, uint8_t* bgrx, size_t count) {
  for (size_t i = 0; i < count; ++i, bgr += 3, bgrx += 4) {
    bgrx[0] = bgr[0];
    bgrx[1] = bgr[1];
    bgrx[2] = bgr[2];
    bgrx[3] = 0;
  }
}

#ifdef PAVONIX_X86
__attribute__((target("ssse3"))) void RowSsse3(const uint8_t* bgr, uint8_t* bgrx, size_t count) {
  // Sixteen pixels at a time: 48 bytes in three loads, spread into 64.  The
  // target (a DIB section) is never read again by us, so where it is aligned the
  // stores bypass the cache instead of first reading each line in.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  // Checked once per row: each block advances out by 64 bytes, so alignment at the row start holds
  // for every block.
  const bool aligned = (reinterpret_cast<uintptr_t>(bgrx) & 15) == 0;
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i + 32));
    const __m128i p0 = _mm_shuffle_epi8(a, spread);
    // Pixels 4 to 7 begin at byte 12 of a, pixels 8 to 11 at byte 24 (byte 8 of b), and pixels 12
    // to 15 at byte 36 (byte 4 of c). Each shift brings those 12 bytes to the front for the
    // shuffle.
    const __m128i p1 = _mm_shuffle_epi8(_mm_alignr_epi8(b, a, 12), spread);
    const __m128i p2 = _mm_shuffle_epi8(_mm_alignr_epi8(c, b, 8), spread);
    const __m128i p3 = _mm_shuffle_epi8(_mm_srli_si128(c, 4), spread);
    auto* out = reinterpret_cast<__m128i*>(bgrx + 4 * i);
    if (aligned) {
      _mm_stream_si128(out, p0);
      _mm_stream_si128(out + 1, p1);
      _mm_stream_si128(out + 2, p2);
      _mm_stream_si128(out + 3, p3);
    } else {
      _mm_storeu_si128(out, p0);
      _mm_storeu_si128(out + 1, p1);
      _mm_storeu_si128(out + 2, p2);
      _mm_storeu_si128(out + 3, p3);
    }
  }
  // Orders the non-temporal stores before any store that follows.
  if (aligned) _mm_sfence();
  RowScalar(bgr + 3 * i, bgrx + 4 * i, count - i);
}

bool HaveSsse3() {
  // A function-local static, so the processor is queried only once per process.
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#else
void RowSsse3(const uint8_t* bgr, uint8_t* bgrx, size_t count) { RowScalar(bgr, bgrx, count); }
bool HaveSsse3() { return false; }
#endif

}  // namespace pixel_convert_detail

TRect CopyToBgrx(const Bitmap& source, const TRect& area, uint8_t* target, size_t targetStride) {
  const TRect r = IntersectRect(NormalizeRect(area), source.Bounds());
  if (r.IsEmpty()) return TRect{};
  const size_t count = static_cast<size_t>(r.Width());
  const bool fast = pixel_convert_detail::HaveSsse3();
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    const uint8_t* from = source.Row(y) + 3 * static_cast<size_t>(r.Left);
    // The target is indexed by source coordinates, so it must hold rows up to r.Bottom at
    // targetStride.
    uint8_t* to = target + targetStride * static_cast<size_t>(y) + 4 * static_cast<size_t>(r.Left);
    if (fast) {
      pixel_convert_detail::RowSsse3(from, to, count);
    } else {
      pixel_convert_detail::RowScalar(from, to, count);
    }
  }
  return r;
}

}  // namespace pavonix
