// The picture sizes that the coded streams of a HEIF or AVIF file declare,
// read from the file's bytes before any decoder sees them.
//
// A decoder allocates its frames at the size its stream declares (an HEVC
// sequence parameter set, an AV1 sequence header), not at the size the file's
// boxes declare, so a few hundred bytes can make it ask for gigabytes.  These
// are the sizes to check first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pavonix::pictures {

struct CodedSize {
  int64_t width = 0;
  int64_t height = 0;
};

struct CodedSizes {
  std::vector<CodedSize> sizes;
  // The file's items point at the same coded bytes over and over, more than
  // any picture does, and were not all read.
  bool unchecked = false;
  // An image to be decoded is located in the file with no bytes at all (no
  // extent): its decoder would be handed nothing.
  bool emptyImage = false;
};

// Every size declared by the streams that decoding the primary image feeds to
// a decoder: the primary item itself, the images it is derived from ('dimg':
// the tiles of a grid, recursively), and their alpha images ('auxl' with an
// alpha type).  Each HEVC parameter set of the item's configuration (hvcC) and
// coded data counts, and each AV1 sequence header of its configuration (av1C)
// and coded data.  Parts that cannot be read are passed over: the library that
// decodes the file reports them.  Thumbnails and depth maps are not decoded
// with the primary image and are left out.
CodedSizes HeifCodedSizes(const uint8_t* data, size_t size);

}  // namespace pavonix::pictures
