/*
 * Reads the TIFF header, directories and 12-byte entries of Exif data in its own byte order.
 * TiffOf checks the header, DirectoryAt trims the entry count to what fits in the data, FindEntry
 * returns entry positions, and EntryNumber and EntryDate interpret the values held there.
 */
#include "pictures/exif_tiff.h"

namespace pavonix::pictures {
namespace {

constexpr uint16_t kExifPointer = 0x8769;
constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<ExifTiff> TiffOf(const uint8_t* data, size_t size) {
  // Eight bytes cover the byte order, the 42 and the offset of IFD0.
  if (size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) return std::nullopt;
  const ExifTiff tiff{data, size, data[0] == 'M'};
  if (tiff.U16(2) != 42) return std::nullopt;
  return tiff;
}

std::optional<TiffDirectory> DirectoryAt(const ExifTiff& t, uint64_t offset) {
  // An offset inside the 8-byte header, or one that leaves no room for the 2-byte count, gives no
  // directory.
  if (offset < 8 || offset + 2 > t.size) return std::nullopt;
  TiffDirectory d;
  d.first = static_cast<size_t>(offset) + 2;
  d.count = t.U16(static_cast<size_t>(offset));
  // A count is at most 65535, so even a lying one costs little: the entries
  // that lie beyond the data are simply not read.
  const uint64_t end = d.first + 12 * uint64_t{d.count};
  // For example, size 100 with first at 10 and count 10 gives end 130, so the count becomes (100 -
  // 10) / 12 = 7.
  if (end > t.size) d.count = static_cast<size_t>((t.size - d.first) / 12);
  // When the entries were trimmed, end lies past the data and next stays empty.
  if (end + 4 <= t.size) d.next = t.U32(static_cast<size_t>(end));
  return d;
}

std::optional<TiffDirectory> FirstDirectory(const ExifTiff& t) { return DirectoryAt(t, t.U32(4)); }

std::optional<TiffDirectory> ExifDirectory(const ExifTiff& t, const TiffDirectory& ifd0) {
  const std::optional<size_t> e = FindEntry(t, ifd0, kExifPointer);
  const std::optional<uint32_t> at = e ? EntryNumber(t, *e) : std::nullopt;
  return at ? DirectoryAt(t, *at) : std::nullopt;
}

std::optional<size_t> FindEntry(const ExifTiff& t, const TiffDirectory& d, uint16_t tag) {
  for (size_t i = 0; i < d.count; ++i) {
    const size_t e = d.first + 12 * i;
    if (t.U16(e) == tag) return e;
  }
  return std::nullopt;
}

std::optional<uint32_t> EntryNumber(const ExifTiff& t, size_t e) {
  const uint32_t type = t.U16(e + 2);
  // A count of 0 holds no value. A LONG fills the 4-byte value field, and a SHORT fills its first
  // two bytes.
  if (t.U32(e + 4) < 1) return std::nullopt;
  if (type == kTypeLong) return t.U32(e + 8);
  if (type == kTypeShort) return t.U16(e + 8);
  return std::nullopt;
}

std::string EntryDate(const ExifTiff& t, size_t e) {
  // 19 characters and the closing zero: always stored apart from the entry.
  if (t.U16(e + 2) != kTypeAscii || t.U32(e + 4) < 19) return {};
  // Held in 64 bits so that at + 19 cannot wrap.
  const uint64_t at = t.U32(e + 8);
  if (at + 19 > t.size) return {};
  const uint8_t* p = t.data + at;
  static const char kForm[] = "dddd:dd:dd dd:dd:dd";
  for (size_t i = 0; i < 19; ++i) {
    if (kForm[i] == 'd' ? !IsDigit(p[i]) : p[i] != static_cast<uint8_t>(kForm[i])) return {};
  }
  const std::string date(reinterpret_cast<const char*>(p), 19);
  // A year of 0000 is treated as no date.
  return date.compare(0, 4, "0000") == 0 ? std::string() : date;
}

}  // namespace pavonix::pictures
