// JPEG behind the decoder interface: the pixels through the slide decoder, so
// that a picture is refused exactly when the show could not show it; the
// header read from the marker segments.
#include <algorithm>
#include <cstring>
#include <map>

#include "engine/package/jpeg_decoder.h"
#include "pictures/colour_profile.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture_formats.h"

namespace pavonix::pictures::formats {
namespace {

constexpr size_t kIccPrefix = 14;  // "ICC_PROFILE\0", sequence number, count

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// A profile too large for one segment is split over several APP2 segments,
// numbered 1 to count.  A chain with parts missing or repeated cannot be used.
bool ReadIccChain(const uint8_t* data, const std::vector<JpegSegment>& segments, std::vector<uint8_t>& icc) {
  std::map<int, const JpegSegment*> parts;
  int count = 0;
  bool seen = false;
  for (const JpegSegment& s : segments) {
    const uint8_t* p = data + s.offset;
    if (s.marker != 0xE2 || s.size < kIccPrefix || std::memcmp(p, "ICC_PROFILE\0", 12) != 0) continue;
    if (seen && p[13] != count) return false;
    seen = true;
    count = p[13];
    if (p[12] == 0 || p[12] > count || !parts.emplace(p[12], &s).second) return false;
  }
  if (!seen) return true;
  if (static_cast<int>(parts.size()) != count) return false;
  for (const auto& [number, s] : parts) {
    icc.insert(icc.end(), data + s->offset + kIccPrefix, data + s->offset + s->size);
  }
  return true;
}

class JpegPicture : public PictureDecoder {
 public:
  JpegPicture(const uint8_t* data, size_t size) : data_(data), size_(size) {
    info_.format = PictureFormat::Jpeg;
    const std::vector<JpegSegment> segments = MarkerSegments(data, size);
    bool exif = false;
    for (const JpegSegment& s : segments) {
      const uint8_t* p = data + s.offset;
      if (IsFrameMarker(s.marker) && s.size >= 5 && info_.size.width == 0) {
        info_.size = {int32_t{p[3]} << 8 | p[4], int32_t{p[1]} << 8 | p[2]};
      } else if (s.marker == 0xE1 && !exif && IsExifPayload(p, s.size)) {
        exif = true;
        info_.exif.assign(p + 6, p + s.size);
      }
    }
    info_.orientation = JpegOrientation(data, size);
    if (!ReadIccChain(data, segments, info_.colour.icc)) {
      info_.colour.icc.clear();
      info_.notes.push_back(kUnusableProfileNote);
    }
  }

  void Decode(Bitmap& bitmap) override {
    JpegDecodeNotes notes;
    DecodeJpegScaled(data_, size_, 1, bitmap, &notes);
    info_.cutShort = notes.endedEarly;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

std::unique_ptr<PictureDecoder> OpenJpeg(const uint8_t* data, size_t size, const std::string&) {
  return std::make_unique<JpegPicture>(data, size);
}

}  // namespace pavonix::pictures::formats
