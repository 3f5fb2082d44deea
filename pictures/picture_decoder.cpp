/*
 * Recognises a picture's format from its first bytes and opens the matching decoder. A picture
 * whose declared size passes the pixel budget is refused before any pixel is decoded. ReadPicture
 * then decodes, optionally converts to sRGB, and turns the pixels upright by the orientation the
 * decoder reported. The formats helpers cut an Exif payload down to its TIFF block and read the
 * orientation back out of it, falling back to 1.
 */
#include "pictures/picture_decoder.h"

#include <cstring>
#include <string_view>

#include "pictures/colour_profile.h"
#include "pictures/exif_orientation.h"
#include "pictures/picture_formats.h"
#include "pictures/picture_orientation.h"

namespace pavonix::pictures {
namespace {

// Compares exactly four bytes for each brand, so every listed name must be four characters long
// and brand must have four readable bytes.
bool HasBrand(const uint8_t* brand, std::initializer_list<std::string_view> brands) {
  for (std::string_view b : brands) {
    if (std::memcmp(brand, b.data(), 4) == 0) return true;
  }
  return false;
}

// HEIF and AVIF share the ISO box format: the file type box (ftyp) names a
// major brand and the compatible ones.
PictureFormat SniffIsoBrands(const uint8_t* data, size_t size) {
  if (size < 16 || std::memcmp(data + 4, "ftyp", 4) != 0) return PictureFormat::Unknown;
  // The box size is big-endian. A box under 16 bytes cannot hold its size, type, major brand and
  // minor version, and one longer than the file is cut to what is there.
  size_t box = (size_t{data[0]} << 24) | (size_t{data[1]} << 16) | (size_t{data[2]} << 8) | data[3];
  if (box < 16) return PictureFormat::Unknown;
  if (box > size) box = size;
  bool avif = HasBrand(data + 8, {"avif", "avis"}), heif = HasBrand(data + 8, {"heic", "heix", "heim", "heis", "hevc",
                                                                              "hevx", "mif1", "msf1", "miaf"});
  // Compatible brands follow from offset 16 in steps of four, and the loop stops before a brand
  // would cross the box's end: a 30-byte box reads brands at 16, 20 and 24 only.
  for (size_t at = 16; at + 4 <= box; at += 4) {
    avif = avif || HasBrand(data + at, {"avif", "avis"});
    heif = heif || HasBrand(data + at, {"heic", "heix", "mif1", "msf1"});
  }
  // A file that is both (an AVIF names mif1 too) is the kind its major brand says,
  // else AVIF when it names that brand at all.
  if (avif && !HasBrand(data + 8, {"heic", "heix", "heim", "heis", "hevc", "hevx"})) return PictureFormat::Avif;
  return heif ? PictureFormat::Heif : PictureFormat::Unknown;
}

}  // namespace

const char* FormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Heif: return "HEIF";
    case PictureFormat::Avif: return "AVIF";
    case PictureFormat::Webp: return "WebP";
    case PictureFormat::Unknown: break;
  }
  return "unknown";
}

PictureFormat SniffPicture(const uint8_t* data, size_t size) {
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return PictureFormat::Jpeg;
  if (size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0) return PictureFormat::Png;
  if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WEBP", 4) == 0) {
    return PictureFormat::Webp;
  }
  return SniffIsoBrands(data, size);
}

std::unique_ptr<PictureDecoder> OpenPicture(const uint8_t* data, size_t size, const std::string& name,
                                            const PictureLimits& limits) {
  const PictureFormat format = SniffPicture(data, size);
  std::unique_ptr<PictureDecoder> decoder;
  switch (format) {
    case PictureFormat::Jpeg: decoder = formats::OpenJpeg(data, size, name); break;
    case PictureFormat::Png: decoder = formats::OpenPng(data, size, name); break;
    case PictureFormat::Heif:
    case PictureFormat::Avif: decoder = formats::OpenHeif(data, size, name, format); break;
    case PictureFormat::Webp: decoder = formats::OpenWebp(data, size, name); break;
    case PictureFormat::Unknown:
      if (size == 0) throw PictureError(name, "the file is empty");
      throw PictureError(name, "not a picture in a known format (JPEG, PNG, HEIF, AVIF or WebP)");
  }
  // The one budget for every format, on the declared size.  A JPEG whose
  // header cannot be read has no size yet: its decoder refuses it.
  const PictureSize s = decoder->Info().size;
  // Negative sides count as zero in the product and are refused by their own test. For example,
  // 4000 x 3000 gives 12000000 pixels, compared with limits.maxPixels.
  const uint64_t pixels = uint64_t(s.width < 0 ? 0 : s.width) * uint64_t(s.height < 0 ? 0 : s.height);
  if (pixels > limits.maxPixels || s.width < 0 || s.height < 0) {
    throw PictureError(name, std::string("the ") + FormatName(format) + " picture is too large: " +
                                 std::to_string(s.width) + " x " + std::to_string(s.height) + " pixels (at most " +
                                 std::to_string(limits.maxPixels) + ")");
  }
  return decoder;
}

Picture ReadPicture(const std::vector<uint8_t>& data, const std::string& name, const ReadOptions& options,
                    const PictureLimits& limits) {
  const std::unique_ptr<PictureDecoder> decoder = OpenPicture(data.data(), data.size(), name, limits);
  Picture picture;
  picture.info = decoder->Info();
  decoder->Decode(picture.pixels);
  if (options.toSrgb) {
    const SrgbConversion conversion(picture.info.colour);
    if (conversion.Unusable()) picture.info.notes.push_back(kUnusableProfileNote);
    conversion.Apply(picture.pixels);
    picture.recoloured = conversion.Changes();
  }
  // Turning runs after the colour conversion, and only when the orientation is not 1, the value
  // that needs no turn.
  if (options.upright && picture.info.orientation != 1) {
    picture.pixels = Upright(picture.pixels, picture.info.orientation);
  }
  return picture;
}

namespace formats {

std::vector<uint8_t> ExifTiffBlock(const uint8_t* data, size_t size) {
  // The Exif identifier is optional here. What remains must start with a little-endian (II*) or
  // big-endian (MM*) TIFF header and be at least 8 bytes long, otherwise the result is empty.
  if (size >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0) {
    data += 6;
    size -= 6;
  }
  if (size < 8 || !((std::memcmp(data, "II*\0", 4) == 0) || std::memcmp(data, "MM\0*", 4) == 0)) return {};
  return std::vector<uint8_t>(data, data + size);
}

int OrientationOfExif(const std::vector<uint8_t>& tiff) {
  if (tiff.empty()) return 1;
  // FindExifOrientation reads a whole Exif payload, so the identifier is put back in front of the
  // TIFF block. A value outside 1 to 8 is treated as 1.
  std::vector<uint8_t> payload{'E', 'x', 'i', 'f', 0, 0};
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  const std::optional<ExifOrientationTag> tag = FindExifOrientation(payload.data(), payload.size());
  return tag && tag->value >= 1 && tag->value <= 8 ? tag->value : 1;
}

}  // namespace formats
}  // namespace pavonix::pictures
