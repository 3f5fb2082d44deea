#include "engine/transitions/blend.h"

#include <algorithm>
#include <cstring>

// The vector paths are compiled for their instruction sets function by function and
// chosen at run time, so one program serves every x86 processor (the i686 build
// cannot assume even SSE2).
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define PAVONIX_BLEND_X86 1
#include <immintrin.h>
#define PAVONIX_TARGET(isa) __attribute__((target(isa)))
#endif

namespace pavonix {
namespace blend_detail {

// ceil(c * 65536 / 100) overshoots c / 100 by less than 1/65536 per unit of t, so
// for t <= 255 the error stays below 0.004, while the fractional part of c * t / 100
// is at most 0.99: the floor never moves.  c = 100 would need 65536, which does not
// fit a 16-bit lane; weights 0 and 100 are handled as no-op and copy instead.
uint32_t BlendMultiplier(int32_t c) { return static_cast<uint32_t>((c * 65536 + 99) / 100); }

void BlendBytesScalar(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool) {
  const uint32_t mt = BlendMultiplier(100 - a);
  const uint32_t mu = BlendMultiplier(a);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t v = static_cast<uint8_t>(((t[i] * mt) >> 16) + ((u[i] * mu) >> 16));
    t[i] = v;
    if (out) out[i] = v;
  }
}

#ifdef PAVONIX_BLEND_X86
namespace {

// Streaming stores need aligned addresses: the bytes before out's first aligned
// one are blended one by one.
size_t HeadBeforeAlignment(const uint8_t* out, size_t alignment, size_t n) {
  const size_t misalignment = reinterpret_cast<uintptr_t>(out) % alignment;
  return std::min(n, misalignment == 0 ? 0 : alignment - misalignment);
}

PAVONIX_TARGET("sse2") inline __m128i Blend16(__m128i tv, __m128i uv, __m128i mt, __m128i mu) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(tv, zero), mt),
                                   _mm_mulhi_epu16(_mm_unpacklo_epi8(uv, zero), mu));
  const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(tv, zero), mt),
                                   _mm_mulhi_epu16(_mm_unpackhi_epi8(uv, zero), mu));
  return _mm_packus_epi16(lo, hi);
}

// The products are taken in 16-bit lanes (mulhi keeps the high half, which is the
// shift by 16).  unpack and pack work within each 128-bit half, so in the AVX2 form
// they undo each other and the bytes keep their order.
PAVONIX_TARGET("avx2") inline __m256i Blend32(__m256i tv, __m256i uv, __m256i mt, __m256i mu) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(tv, zero), mt),
                                      _mm256_mulhi_epu16(_mm256_unpacklo_epi8(uv, zero), mu));
  const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(tv, zero), mt),
                                      _mm256_mulhi_epu16(_mm256_unpackhi_epi8(uv, zero), mu));
  return _mm256_packus_epi16(lo, hi);
}

// One loop per kind of output, so that the inner loop carries no test.
enum class Output { None, Store, Stream };

template <Output kOut>
PAVONIX_TARGET("sse2") size_t BlendSse2Loop(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out) {
  const __m128i mt = _mm_set1_epi16(static_cast<int16_t>(BlendMultiplier(100 - a)));
  const __m128i mu = _mm_set1_epi16(static_cast<int16_t>(BlendMultiplier(a)));
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = Blend16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i)), mt, mu);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), v);
    if constexpr (kOut == Output::Store) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    if constexpr (kOut == Output::Stream) _mm_stream_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
  return i;
}

template <Output kOut>
PAVONIX_TARGET("avx2") size_t BlendAvx2Loop(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out) {
  const __m256i mt = _mm256_set1_epi16(static_cast<int16_t>(BlendMultiplier(100 - a)));
  const __m256i mu = _mm256_set1_epi16(static_cast<int16_t>(BlendMultiplier(a)));
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m256i v = Blend32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + i)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i)), mt, mu);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(t + i), v);
    if constexpr (kOut == Output::Store) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    if constexpr (kOut == Output::Stream) _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), v);
  }
  return i;
}

// Runs a vector loop over the bytes it can take and the plain loop over the rest.
template <size_t kWidth, size_t (*kNone)(uint8_t*, const uint8_t*, size_t, int32_t, uint8_t*),
          size_t (*kStore)(uint8_t*, const uint8_t*, size_t, int32_t, uint8_t*),
          size_t (*kStream)(uint8_t*, const uint8_t*, size_t, int32_t, uint8_t*)>
void BlendVector(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut) {
  size_t done = 0;
  if (out == nullptr) {
    done = kNone(t, u, n, a, nullptr);
  } else if (!streamOut) {
    done = kStore(t, u, n, a, out);
  } else {
    const size_t head = HeadBeforeAlignment(out, kWidth, n);
    BlendBytesScalar(t, u, head, a, out, false);
    done = head + kStream(t + head, u + head, n - head, a, out + head);
  }
  BlendBytesScalar(t + done, u + done, n - done, a, out ? out + done : nullptr, false);
}

void BlendBytesSse2(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut) {
  BlendVector<16, BlendSse2Loop<Output::None>, BlendSse2Loop<Output::Store>, BlendSse2Loop<Output::Stream>>(
      t, u, n, a, out, streamOut);
}

void BlendBytesAvx2(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut) {
  BlendVector<32, BlendAvx2Loop<Output::None>, BlendAvx2Loop<Output::Store>, BlendAvx2Loop<Output::Stream>>(
      t, u, n, a, out, streamOut);
}

// Streamed bytes become visible to other threads in order only after a fence; the
// window reads the shown frame as soon as the canvas lock is let go.
PAVONIX_TARGET("sse2") void FenceStreamedStores() { _mm_sfence(); }

}  // namespace
#endif

const std::vector<BlendPath>& UsableBlendPaths() {
  static const std::vector<BlendPath> paths = [] {
    std::vector<BlendPath> p{{"scalar", BlendBytesScalar}};
#ifdef PAVONIX_BLEND_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) p.push_back({"sse2", BlendBytesSse2});
    // Also tells whether the system saves the wide registers (XSAVE), which the
    // systems before Windows 7 do not.
    if (__builtin_cpu_supports("avx2")) p.push_back({"avx2", BlendBytesAvx2});
#endif
    return p;
  }();
  return paths;
}

namespace {

// Frames from this size on are shown with streaming stores.  Measured on 4K frames
// (25 MB), streaming the shown copy takes the fused blend from about 4 ms to 3;
// a 1080p frame (6 MB) gains nothing and stays in the cache for the window to read.
constexpr size_t kStreamFromBytes = size_t{8} << 20;

void BlendBytes(uint8_t* t, const uint8_t* u, size_t n, int32_t a, uint8_t* out, bool streamOut) {
  if (n == 0) return;
  if (a <= 0) {
    if (out) std::memmove(out, t, n);
    return;
  }
  if (a >= 100) {
    std::memcpy(t, u, n);
    if (out) std::memcpy(out, u, n);
    return;
  }
  static const BlendRow fastest = UsableBlendPaths().back().blend;
  fastest(t, u, n, a, out, streamOut);
}

}  // namespace
}  // namespace blend_detail

void BlendBitmaps(Bitmap& T, const Bitmap& U, int32_t a) {
  // A smaller target would be written past its end; blend what both cover.
  const int32_t w = std::min(T.Width(), U.Width());
  const int32_t h = std::min(T.Height(), U.Height());
  if (w <= 0 || h <= 0) return;
  a = std::clamp(a, 0, 100);
  const size_t n = 3 * static_cast<size_t>(w);
  for (int32_t y = 0; y < h; ++y) blend_detail::BlendBytes(T.Row(y), U.Row(y), n, a, nullptr, false);
}

TRect BlendBitmapsAndShow(Bitmap& T, const Bitmap& U, int32_t a, Bitmap& shown) {
  a = std::clamp(a, 0, 100);
  const int32_t bw = std::max(std::min(T.Width(), U.Width()), 0);
  const int32_t bh = std::max(std::min(T.Height(), U.Height()), 0);
  const int32_t cw = std::max(std::min(T.Width(), shown.Width()), 0);
  const int32_t ch = std::max(std::min(T.Height(), shown.Height()), 0);
  const size_t fused = 3 * static_cast<size_t>(std::min(bw, cw));
  const bool stream = fused * static_cast<size_t>(std::min(bh, ch)) >= blend_detail::kStreamFromBytes &&
                      a > 0 && a < 100 && blend_detail::UsableBlendPaths().size() > 1;
  for (int32_t y = 0; y < std::max(bh, ch); ++y) {
    uint8_t* out = y < ch ? shown.Row(y) : nullptr;
    if (y < bh) {
      blend_detail::BlendBytes(T.Row(y), U.Row(y), out ? fused : 0, a, out, stream);
      // The rest of the blended part lies outside shown.
      const size_t blended = 3 * static_cast<size_t>(bw);
      const size_t done = out ? fused : 0;
      if (blended > done) {
        blend_detail::BlendBytes(T.Row(y) + done, U.Row(y) + done, blended - done, a, nullptr, false);
      }
    }
    if (out) {
      // T's pixels beyond U are shown as they are.
      const size_t from = y < bh ? fused : 0;
      const size_t to = 3 * static_cast<size_t>(cw);
      if (to > from) std::memcpy(out + from, T.Row(y) + from, to - from);
    }
  }
#ifdef PAVONIX_BLEND_X86
  if (stream) blend_detail::FenceStreamedStores();
#endif
  if (cw <= 0 || ch <= 0) return TRect{};
  return TRect{0, 0, cw, ch};
}

}  // namespace pavonix
