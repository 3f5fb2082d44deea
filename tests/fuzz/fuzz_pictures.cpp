// The input is a picture file of any format handed to the Maker or to
// mpftool pack (the format is told by its content).  Whatever the bytes, the
// decoder either refuses with an error naming the file (the JPEG decoder with
// the slide decoder's own errors) or gives a picture of the size its header
// declared; no allocation is ever larger than the pixel budget allows,
// whatever a header claims; a picture it gives goes through the colour and
// orientation steps that every slide takes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/errors.h"
#include "pictures/colour_profile.h"
#include "pictures/picture_decoder.h"
#include "pictures/picture_orientation.h"

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));

namespace {

// A small budget keeps every run quick; the check is the same at any budget.
constexpr uint64_t kBudget = uint64_t{1} << 20;
// The decoders' working buffers (deep samples with alpha take 8 bytes a pixel,
// plus planes) stay within a few times the picture; below some megabytes, what
// the libraries take whatever the size.
constexpr uint64_t kMostBytesPerPixel = 32;
constexpr uint64_t kLibrariesOwn = uint64_t{32} << 20;

size_t largestAllocation = 0;
bool watching = false;

void WatchMalloc(const volatile void*, size_t size) {
  if (watching && size > largestAllocation) largestAllocation = size;
}
void IgnoreFree(const volatile void*) {}

}  // namespace

// libheif 1.15's AV1 decoder glue leaves the data it handed to dav1d behind
// when dav1d refuses it (40 bytes a broken AVIF; strukturag/libheif#1753):
// the library's fault, not one the decoder could mend from outside.
extern "C" const char* __lsan_default_suppressions() { return "leak:dav1d_data_create\nleak:libdav1d.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(WatchMalloc, IgnoreFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pavonix;
  pictures::PictureLimits limits;
  limits.maxPixels = kBudget;
  Bitmap pixels;
  pictures::PictureInfo info;
  largestAllocation = 0;
  watching = true;
  try {
    const std::unique_ptr<pictures::PictureDecoder> decoder = pictures::OpenPicture(data, size, "in", limits);
    info = decoder->Info();
    const uint64_t declared = uint64_t(info.size.width) * uint64_t(info.size.height);
    if (declared > kBudget || info.orientation < 1 || info.orientation > 8) std::abort();
    decoder->Decode(pixels);
  } catch (const pictures::PictureError& e) {
    if (e.Subject() != "in" || e.Reason().empty()) std::abort();
  } catch (const EPavonixError&) {
    // The slide decoder's refusal of a JPEG, as the show would refuse it.
  }
  watching = false;
  if (largestAllocation > kLibrariesOwn + kMostBytesPerPixel * kBudget) std::abort();
  if (pixels.IsEmpty()) return 0;
  // A JPEG whose frame header lies behind the first scan has no size until decoded.
  if (info.format != pictures::PictureFormat::Jpeg || info.size.width != 0) {
    if (pixels.Width() != info.size.width || pixels.Height() != info.size.height) std::abort();
  }
  const pictures::SrgbConversion colour(info.colour);
  if (colour.Changes() && colour.Unusable()) std::abort();
  colour.Apply(pixels);
  if (pixels.Width() * int64_t{pixels.Height()} <= 64 * 64) {
    const Bitmap upright = pictures::Upright(pixels, info.orientation);
    const bool swaps = pictures::SwapsSides(info.orientation);
    if (upright.Width() != (swaps ? pixels.Height() : pixels.Width())) std::abort();
  }
  return 0;
}
