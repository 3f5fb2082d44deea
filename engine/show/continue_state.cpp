/*
 * Turns a ContinueState into its one line of text and back, and picks the point a show goes on
 * from. FormatContinueState writes the tag, the version and the key=value fields, adding the
 * unshown set as hex only in random order. ParseContinueState splits the line with
 * BlankSeparatedFields and checks each field at a fixed position; any deviation gives nothing.
 * ResumeFrom compares the parsed fingerprint with the current package and turns the bit set into a
 * list of slide numbers.
 */
#include "engine/show/continue_state.h"

#include <cinttypes>
#include <cstdio>

#include "engine/system/text_fields.h"

namespace pavonix {
namespace {

constexpr std::string_view kTag = "pavonix-continue";
constexpr char kHex[] = "0123456789abcdef";

// "key=value" with the given key: the value.
std::optional<std::string_view> Keyed(std::string_view field, std::string_view key) {
  // The size check comes first so that field[key.size()] stays in range; with key "last",
  // "last=17" gives "17" and "last=" gives an empty view.
  if (field.size() < key.size() + 1 || field.substr(0, key.size()) != key || field[key.size()] != '=') {
    return std::nullopt;
  }
  return field.substr(key.size() + 1);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  // Only lower-case digits are read, as SetToHex writes them; 'A' to 'F' make the field
  // unreadable.
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string SetToHex(const std::vector<bool>& set) {
  std::string out;
  // Slide i goes to bit i%8 of byte i/8, low bit first, and each byte becomes two digits, high
  // half first: slides 0 and 3 set give value 9, written "09"; 10 slides make two bytes, four
  // digits.
  for (size_t byte = 0; byte * 8 < set.size(); ++byte) {
    unsigned value = 0;
    for (size_t bit = 0; bit < 8 && byte * 8 + bit < set.size(); ++bit) {
      if (set[byte * 8 + bit]) value |= 1u << bit;
    }
    out += kHex[value >> 4];
    out += kHex[value & 15];
  }
  return out;
}

std::optional<std::vector<bool>> HexToSet(std::string_view hex, int32_t slides) {
  // Exactly two digits per ceil(slides/8) bytes are accepted: 40 slides need 5 bytes, 10 digits; 0
  // slides need an empty value.
  const size_t bytes = (static_cast<size_t>(slides) + 7) / 8;
  if (hex.size() != bytes * 2) return std::nullopt;
  std::vector<bool> set(static_cast<size_t>(slides), false);
  for (size_t byte = 0; byte < bytes; ++byte) {
    const int high = HexDigit(hex[byte * 2]), low = HexDigit(hex[byte * 2 + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    const unsigned value = static_cast<unsigned>(high * 16 + low);
    for (size_t bit = 0; bit < 8; ++bit) {
      if ((value & (1u << bit)) == 0) continue;
      const size_t slide = byte * 8 + bit;
      // A set bit at or above the slide count, possible only in the last byte, rejects the whole
      // set instead of being dropped.
      if (slide >= set.size()) return std::nullopt;
      set[slide] = true;
    }
  }
  return set;
}

}  // namespace

std::string FormatContinueState(const ContinueState& s) {
  char head[200];
  // The directory hash is written as 16 zero-padded lower-case hex digits, the exact width the
  // parser demands.
  std::snprintf(head, sizeof head, "%s %d slides=%" PRId32 " size=%" PRId64 " directory=%016" PRIx64
                " order=%s last=%" PRId32,
                kTag.data(), kContinueStateVersion, s.package.slides, s.package.fileSize, s.package.directoryHash,
                s.random ? "random" : "sequential", s.lastShown);
  std::string out = head;
  if (s.random) out += " unshown=" + SetToHex(s.unshown);
  return out;
}

std::optional<ContinueState> ParseContinueState(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  const std::vector<std::string_view> f = BlankSeparatedFields(text);
  // Fields are read by position, so only the key order FormatContinueState writes is accepted.
  if (f.size() < 7 || f[0] != kTag) return std::nullopt;
  int32_t version = 0;
  if (!ReadWholeNumber(f[1], version) || version != kContinueStateVersion) return std::nullopt;
  ContinueState s;
  const auto slides = Keyed(f[2], "slides");
  const auto size = Keyed(f[3], "size");
  const auto directory = Keyed(f[4], "directory");
  const auto order = Keyed(f[5], "order");
  const auto last = Keyed(f[6], "last");
  if (!slides || !size || !directory || !order || !last) return std::nullopt;
  if (!ReadWholeNumber(*slides, s.package.slides) || s.package.slides < 0 || s.package.slides > 65535) return std::nullopt;
  if (!ReadWholeNumber(*size, s.package.fileSize) || s.package.fileSize < 0) return std::nullopt;
  if (directory->size() != 16 || !ReadWholeNumber(*directory, s.package.directoryHash, 16)) return std::nullopt;
  if (*order != "random" && *order != "sequential") return std::nullopt;
  s.random = *order == "random";
  // last must be -1 or a slide of this package; it is checked after slides, which bounds it.
  if (!ReadWholeNumber(*last, s.lastShown) || s.lastShown < -1 || s.lastShown >= s.package.slides) return std::nullopt;
  if (s.random) {
    // Random order needs exactly eight fields and sequential exactly seven; an extra field rejects
    // the line.
    if (f.size() != 8) return std::nullopt;
    const auto unshown = Keyed(f[7], "unshown");
    if (!unshown) return std::nullopt;
    auto set = HexToSet(*unshown, s.package.slides);
    if (!set) return std::nullopt;
    s.unshown = std::move(*set);
  } else if (f.size() != 7) {
    return std::nullopt;
  }
  return s;
}

ContinuePoint ResumeFrom(const std::optional<ContinueState>& saved, const PackageFingerprint& package,
                         bool random) {
  ContinuePoint point;
  // A missing state or one with another fingerprint leaves the defaults: lastShown -1 and no
  // unshown slides.
  if (!saved || !(saved->package == package)) return point;
  point.lastShown = saved->lastShown;
  // The cycle carries over only when both the saved and the current show are random; set bits
  // become slide numbers in ascending order, so bits 2 and 5 give {2, 5}.
  if (random && saved->random) {
    for (size_t i = 0; i < saved->unshown.size(); ++i) {
      if (saved->unshown[i]) point.unshown.push_back(static_cast<int32_t>(i));
    }
  }
  return point;
}

}  // namespace pavonix
