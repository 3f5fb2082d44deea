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
  // Four pixels at a time: 12 bytes spread into 16.  A load takes 16 bytes, so the
  // last pixels of the row (whose load would reach past it) go the scalar way.
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  size_t i = 0;
  for (; i + 6 <= count; i += 4) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bgr + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bgrx + 4 * i), _mm_shuffle_epi8(in, spread));
  }
  RowScalar(bgr + 3 * i, bgrx + 4 * i, count - i);
}

bool HaveSsse3() {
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
