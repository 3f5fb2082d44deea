// JPEG slides into 24-bit bitmaps, through libjpeg with its default settings at
// full size.
//
// Every colour space libjpeg reads gives true colours: greyscale, YCbCr, RGB,
// CMYK and YCCK, with Adobe's inverted CMYK told apart by its marker.  Corrupt
// data that libjpeg only warns about is decoded as libjpeg does by default,
// silently.  Payloads come from packages nobody checked, so the decoder refuses
// before allocating what a hostile header asks for (more pixels than allowed, or
// far more than its data can describe), and bounds libjpeg's own memory and the
// number of progressive scans it will read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "engine/graphics/bitmap.h"

namespace pavonix {

struct JpegLimits {
  // Largest picture, in pixels: 2^28 holds photos of 250 megapixels (768 MiB as
  // a bitmap) and stops a 20-byte header from asking for 12 GiB.
  uint64_t maxPixels = uint64_t{1} << 28;
  // libjpeg's own allocations for whole-image buffers (progressive and
  // multi-scan pictures keep every coefficient): enough for a 2^28-pixel
  // 4:2:0 progressive photo.
  long maxDecoderMemory = 1L << 30;
  // Real progressive files have about ten scans; thousands of tiny scans are an
  // attack on decoding time.
  int maxScans = 500;
};

// Decodes a whole JPEG file held in memory into bitmap (top-down, B, G, R).
// Raises EJPEG with libjpeg's message code ("JPEG error #%d") when libjpeg
// rejects the data, or EJPEG with a plain message when a limit is exceeded, the
// data is far too small for the declared size, or memory runs out; EAbort when
// the thread's JpegCancelScope asks it to stop.  The bitmap changes only on
// success.  An empty bitmap is decoded into directly, so a caller that empties
// its bitmap (SetSize(0, 0)) before each decode reuses its memory and never holds
// two pictures at once.
void DecodeJpeg(const uint8_t* data, size_t size, Bitmap& bitmap, const JpegLimits& limits = {});

// What a decode found out besides the picture.
struct JpegDecodeNotes {
  int32_t width = 0;   // of the whole picture, whatever the scale
  int32_t height = 0;
  // The data ended before the picture did: libjpeg filled the rest with grey
  // and only warned.
  bool endedEarly = false;
};

// The picture at 1/denominator of its size (denominator 1, 2, 4 or 8; each side
// rounded up), through libjpeg's scaled decoding, which skips most of the work
// of a full decode: for thumbnails.  The checks, limits and errors are
// DecodeJpeg's, taken on the picture's whole size, so a picture refused here is
// refused there.  notes, when given, is filled on success.
void DecodeJpegScaled(const uint8_t* data, size_t size, int denominator, Bitmap& bitmap,
                      JpegDecodeNotes* notes = nullptr, const JpegLimits& limits = {});

// While a scope lives, decodes on its thread ask cancelled() at every row and every
// piece of input, and give up with EAbort once it answers true: a window that
// closes does not wait for a large picture to finish.  Scopes nest; the innermost
// counts.  cancelled runs on the decoding thread and must not throw.
class JpegCancelScope {
 public:
  explicit JpegCancelScope(std::function<bool()> cancelled);
  ~JpegCancelScope();
  JpegCancelScope(const JpegCancelScope&) = delete;
  JpegCancelScope& operator=(const JpegCancelScope&) = delete;

 private:
  std::function<bool()> cancelled_;
  const std::function<bool()>* outer_;
};

}  // namespace pavonix
