// Reads just enough of a HEIF file's boxes (meta: pitm, iref, iprp, iloc,
// idat) to find the coded streams of its primary image, and just enough of
// each stream's headers to find the picture size it declares.  Everything here
// runs on untrusted bytes: every read is checked against its span, and a part
// that does not fit is passed over.
#include "pictures/heif_coded_size.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace pavonix::pictures {
namespace {

struct Span {
  const uint8_t* data = nullptr;
  size_t size = 0;
  Span Sub(size_t from, size_t length) const {
    if (from > size) return {};
    return {data + from, std::min(length, size - from)};
  }
};

// Big-endian fields read one after another; a read past the end gives 0 and
// clears ok.
class ByteReader {
 public:
  explicit ByteReader(Span s) : s_(s) {}
  uint64_t Read(size_t bytes) {
    if (bytes > s_.size - at_) {
      ok_ = false;
      at_ = s_.size;
      return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | s_.data[at_++];
    return v;
  }
  void Skip(size_t bytes) { bytes > s_.size - at_ ? (ok_ = false, at_ = s_.size) : at_ += bytes; }
  bool ok() const { return ok_; }
  size_t at() const { return at_; }
  size_t left() const { return s_.size - at_; }

 private:
  Span s_;
  size_t at_ = 0;
  bool ok_ = true;
};

// Bits, most significant first.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  uint32_t Read(int n) {  // n <= 32
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (bit_ >= bytes_.size() * 8) {
        ok_ = false;
        return 0;
      }
      v = v << 1 | ((bytes_[bit_ / 8] >> (7 - bit_ % 8)) & 1);
      ++bit_;
    }
    return v;
  }
  void Skip(size_t n) { bit_ + n > bytes_.size() * 8 ? (ok_ = false, bit_ = bytes_.size() * 8) : bit_ += n; }
  // Exp-Golomb ue(v) as HEVC codes it; values past 32 bits are unreadable.
  uint64_t Golomb() {
    int zeros = 0;
    while (Read(1) == 0) {
      if (!ok_ || ++zeros > 31) {
        ok_ = false;
        return 0;
      }
    }
    return (uint64_t{1} << zeros) - 1 + Read(zeros);
  }
  // AV1's uvlc(): 32 or more leading zeros saturate.
  uint64_t Uvlc() {
    int zeros = 0;
    while (Read(1) == 0) {
      if (!ok_) return 0;
      ++zeros;
    }
    if (zeros >= 32) return 0xFFFFFFFFu;
    return (uint64_t{1} << zeros) - 1 + Read(zeros);
  }
  bool ok() const { return ok_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t bit_ = 0;
  bool ok_ = true;
};

struct Box {
  uint32_t type = 0;
  Span payload;
};

constexpr uint32_t FourCc(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
}

// The boxes one after another in span; a box that claims more than is left
// is cut at the end, one that is too small ends the list.
std::vector<Box> Boxes(Span span) {
  std::vector<Box> boxes;
  ByteReader r(span);
  while (r.left() >= 8) {
    const size_t start = r.at();
    uint64_t size = r.Read(4);
    const uint32_t type = static_cast<uint32_t>(r.Read(4));
    if (size == 1) {
      if (r.left() < 8) break;
      size = r.Read(8);
    } else if (size == 0) {
      size = span.size - start;
    }
    const size_t header = r.at() - start;
    if (size < header) break;
    const uint64_t length = std::min<uint64_t>(size - header, r.left());
    boxes.push_back({type, span.Sub(r.at(), static_cast<size_t>(length))});
    r.Skip(static_cast<size_t>(length));
  }
  return boxes;
}

std::optional<Span> FirstBox(const std::vector<Box>& boxes, uint32_t type) {
  for (const Box& b : boxes) {
    if (b.type == type) return b.payload;
  }
  return std::nullopt;
}

struct Reference {
  uint32_t type = 0;
  uint32_t from = 0;
  std::vector<uint32_t> to;
};

struct Extent {
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct Location {
  unsigned method = 0;
  uint64_t base = 0;
  std::vector<Extent> extents;
};

// What the meta box says about the items.
struct Items {
  uint32_t primary = 0;
  bool hasPrimary = false;
  std::vector<Reference> references;
  std::vector<Box> properties;                        // ipco's, in order (ipma counts from 1)
  std::map<uint32_t, std::vector<uint16_t>> assigned;  // item -> property indexes
  std::map<uint32_t, Location> locations;
  Span idat;
};

void ReadReferences(Span iref, Items& items) {
  ByteReader head(iref);
  const auto version = head.Read(1);
  head.Skip(3);
  if (!head.ok()) return;
  const size_t id = version == 0 ? 2 : 4;
  for (const Box& b : Boxes(iref.Sub(4, iref.size))) {
    ByteReader r(b.payload);
    Reference ref{b.type, static_cast<uint32_t>(r.Read(id)), {}};
    const auto count = r.Read(2);
    for (uint64_t i = 0; i < count && r.ok(); ++i) {
      const auto to = static_cast<uint32_t>(r.Read(id));
      if (r.ok()) ref.to.push_back(to);
    }
    if (ref.from != 0 || !ref.to.empty()) items.references.push_back(std::move(ref));
  }
}

void ReadProperties(Span iprp, Items& items) {
  const std::vector<Box> boxes = Boxes(iprp);
  if (const auto ipco = FirstBox(boxes, FourCc("ipco"))) items.properties = Boxes(*ipco);
  const auto ipma = FirstBox(boxes, FourCc("ipma"));
  if (!ipma) return;
  ByteReader r(*ipma);
  const auto version = r.Read(1);
  const auto flags = r.Read(3);
  const auto entries = r.Read(4);
  for (uint64_t e = 0; e < entries && r.ok(); ++e) {
    const auto item = static_cast<uint32_t>(r.Read(version < 1 ? 2 : 4));
    const auto count = r.Read(1);
    std::vector<uint16_t>& list = items.assigned[item];
    for (uint64_t a = 0; a < count && r.ok(); ++a) {
      const auto v = (flags & 1) ? r.Read(2) & 0x7FFF : r.Read(1) & 0x7F;
      if (r.ok() && v != 0) list.push_back(static_cast<uint16_t>(v));
    }
  }
}

void ReadLocations(Span iloc, Items& items) {
  ByteReader r(iloc);
  const auto version = r.Read(1);
  r.Skip(3);
  const auto sizes = r.Read(2);
  const size_t offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15, baseSize = (sizes >> 4) & 15;
  const size_t indexSize = version == 1 || version == 2 ? sizes & 15 : 0;
  for (size_t s : {offsetSize, lengthSize, baseSize, indexSize}) {
    if (s != 0 && s != 4 && s != 8) return;
  }
  if (version > 2) return;
  const auto count = r.Read(version < 2 ? 2 : 4);
  for (uint64_t i = 0; i < count && r.ok(); ++i) {
    const auto item = static_cast<uint32_t>(r.Read(version < 2 ? 2 : 4));
    Location location;
    if (version >= 1) location.method = r.Read(2) & 15;
    r.Skip(2);  // data reference index
    location.base = r.Read(baseSize);
    const auto extents = r.Read(2);
    for (uint64_t x = 0; x < extents && r.ok(); ++x) {
      r.Skip(indexSize);
      Extent extent;
      extent.offset = r.Read(offsetSize);
      extent.length = r.Read(lengthSize);
      if (r.ok()) location.extents.push_back(extent);
    }
    if (r.ok()) items.locations.emplace(item, std::move(location));
  }
}

std::optional<Items> ReadItems(Span file) {
  const std::vector<Box> top = Boxes(file);
  const auto meta = FirstBox(top, FourCc("meta"));
  if (!meta || meta->size < 4) return std::nullopt;
  const std::vector<Box> boxes = Boxes(meta->Sub(4, meta->size));
  Items items;
  if (const auto pitm = FirstBox(boxes, FourCc("pitm"))) {
    ByteReader r(*pitm);
    const auto version = r.Read(1);
    r.Skip(3);
    items.primary = static_cast<uint32_t>(r.Read(version == 0 ? 2 : 4));
    items.hasPrimary = r.ok();
  }
  if (!items.hasPrimary) return std::nullopt;
  if (const auto iref = FirstBox(boxes, FourCc("iref"))) ReadReferences(*iref, items);
  if (const auto iprp = FirstBox(boxes, FourCc("iprp"))) ReadProperties(*iprp, items);
  if (const auto iloc = FirstBox(boxes, FourCc("iloc"))) ReadLocations(*iloc, items);
  if (const auto idat = FirstBox(boxes, FourCc("idat"))) items.idat = *idat;
  return items;
}

std::vector<const Box*> PropertiesOf(const Items& items, uint32_t item) {
  std::vector<const Box*> found;
  const auto it = items.assigned.find(item);
  if (it == items.assigned.end()) return found;
  for (uint16_t index : it->second) {
    if (index <= items.properties.size()) found.push_back(&items.properties[index - 1]);
  }
  return found;
}

bool IsAlpha(const Items& items, uint32_t item) {
  for (const Box* p : PropertiesOf(items, item)) {
    if (p->type != FourCc("auxC") || p->payload.size < 4) continue;
    const Span name = p->payload.Sub(4, p->payload.size);
    const std::string_view type(reinterpret_cast<const char*>(name.data),
                                std::find(name.data, name.data + name.size, 0) - name.data);
    return type == "urn:mpeg:avc:2015:auxid:1" || type == "urn:mpeg:hevc:2015:auxid:1" ||
           type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
  }
  return false;
}

// The primary item, what it is derived from, and their alpha images.
std::vector<uint32_t> DecodedItems(const Items& items) {
  std::multimap<uint32_t, uint32_t> next;  // item -> what decoding it decodes too
  for (const Reference& ref : items.references) {
    if (ref.type == FourCc("dimg")) {
      for (uint32_t to : ref.to) next.emplace(ref.from, to);
    } else if (ref.type == FourCc("auxl") && IsAlpha(items, ref.from)) {
      for (uint32_t to : ref.to) next.emplace(to, ref.from);
    }
  }
  std::set<uint32_t> seen{items.primary};
  std::vector<uint32_t> order{items.primary};
  for (size_t i = 0; i < order.size(); ++i) {
    const auto [first, last] = next.equal_range(order[i]);
    for (auto it = first; it != last; ++it) {
      if (seen.insert(it->second).second) order.push_back(it->second);
    }
  }
  return order;
}

// The work done on the coded data, bounded by the file's size: items of a
// picture never share their bytes, so a file whose items point at the same
// bytes over and over is refused rather than read again and again.
class Budget {
 public:
  explicit Budget(size_t fileSize) : left_(fileSize + 65536) {}
  bool Spend(size_t steps) {
    if (steps > left_) {
      left_ = 0;
      spent_ = true;
      return false;
    }
    left_ -= steps;
    return true;
  }
  bool Spent() const { return spent_; }

 private:
  size_t left_;
  bool spent_ = false;
};

// The item's coded bytes: in place when they are one extent, else joined as
// the decoder gets them.  Empty when they cannot be found (stored in another
// file, or outside the file).
Span ItemData(const Items& items, uint32_t item, Span file, std::vector<uint8_t>& joined, Budget& budget) {
  const auto it = items.locations.find(item);
  if (it == items.locations.end()) return {};
  const Location& location = it->second;
  Span source;
  if (location.method == 0) {
    source = file;
  } else if (location.method == 1) {
    source = items.idat;
  } else {
    return {};
  }
  joined.clear();
  Span last;
  for (const Extent& e : location.extents) {
    if (location.base > source.size || e.offset > source.size - location.base) return {};
    const uint64_t start = location.base + e.offset;
    const uint64_t length = e.length == 0 ? source.size - start : e.length;
    if (length > source.size - start) return {};
    last = source.Sub(static_cast<size_t>(start), static_cast<size_t>(length));
    if (location.extents.size() > 1) {
      if (!budget.Spend(last.size / 16)) return {};
      joined.insert(joined.end(), last.data, last.data + last.size);
    }
  }
  return location.extents.size() > 1 ? Span{joined.data(), joined.size()} : last;
}

// An HEVC NAL unit (two header bytes) without its emulation-prevention bytes.
std::vector<uint8_t> Unescaped(Span nal) {
  std::vector<uint8_t> out;
  out.reserve(nal.size);
  int zeros = 0;
  for (size_t i = 0; i < nal.size; ++i) {
    const uint8_t b = nal.data[i];
    if (zeros >= 2 && b == 3) {
      zeros = 0;
      continue;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    out.push_back(b);
  }
  return out;
}

bool IsSequenceParameterSet(Span nal) { return nal.size >= 2 && ((nal.data[0] >> 1) & 0x3F) == 33; }

// pic_width_in_luma_samples and pic_height_in_luma_samples of an HEVC
// sequence parameter set.
std::optional<CodedSize> SpsSize(Span nal) {
  const std::vector<uint8_t> rbsp = Unescaped(nal);
  BitReader r(rbsp);
  r.Skip(16);  // NAL unit header
  r.Skip(4);   // sps_video_parameter_set_id
  const uint32_t subLayers = r.Read(3);  // sps_max_sub_layers_minus1
  r.Skip(1);
  // profile_tier_level: the general profile (88 bits) and level (8), then
  // for each further sub-layer whether its profile and level follow.
  r.Skip(96);
  bool profile[8] = {}, level[8] = {};
  for (uint32_t i = 0; i < subLayers; ++i) {
    profile[i] = r.Read(1);
    level[i] = r.Read(1);
  }
  if (subLayers > 0) r.Skip(2 * (8 - subLayers));
  for (uint32_t i = 0; i < subLayers; ++i) r.Skip((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  r.Golomb();  // sps_seq_parameter_set_id
  if (r.Golomb() == 3) r.Skip(1);  // chroma_format_idc, separate_colour_plane_flag
  CodedSize size;
  size.width = static_cast<int64_t>(r.Golomb());
  size.height = static_cast<int64_t>(r.Golomb());
  if (!r.ok()) return std::nullopt;
  return size;
}

// max_frame_width_minus_1 + 1 and max_frame_height_minus_1 + 1 of an AV1
// sequence header OBU's payload.
std::optional<CodedSize> SequenceHeaderSize(Span payload) {
  const std::vector<uint8_t> bytes(payload.data, payload.data + payload.size);
  BitReader r(bytes);
  r.Skip(3);  // seq_profile
  r.Skip(1);  // still_picture
  if (r.Read(1)) {  // reduced_still_picture_header
    r.Skip(5);      // seq_level_idx[0]
  } else {
    bool decoderModel = false;
    uint32_t delayBits = 0;
    if (r.Read(1)) {  // timing_info_present_flag
      r.Skip(64);     // num_units_in_display_tick, time_scale
      if (r.Read(1)) r.Uvlc();  // equal_picture_interval, num_ticks_per_picture_minus_1
      decoderModel = r.Read(1);
      if (decoderModel) {
        delayBits = r.Read(5) + 1;  // buffer_delay_length_minus_1
        r.Skip(32 + 5 + 5);
      }
    }
    const bool initialDelay = r.Read(1);
    const uint32_t points = r.Read(5) + 1;
    for (uint32_t i = 0; i < points && r.ok(); ++i) {
      r.Skip(12);  // operating_point_idc
      if (r.Read(5) > 7) r.Skip(1);  // seq_level_idx, seq_tier
      if (decoderModel && r.Read(1)) r.Skip(2 * delayBits + 1);
      if (initialDelay && r.Read(1)) r.Skip(4);
    }
  }
  const int widthBits = static_cast<int>(r.Read(4)) + 1, heightBits = static_cast<int>(r.Read(4)) + 1;
  CodedSize size;
  size.width = int64_t{r.Read(widthBits)} + 1;
  size.height = int64_t{r.Read(heightBits)} + 1;
  if (!r.ok()) return std::nullopt;
  return size;
}

// The sequence headers among AV1 OBUs (the low-overhead format); a stream
// that stops making sense ends the walk.
void AddSequenceHeaders(Span obus, std::vector<CodedSize>& sizes, Budget& budget) {
  ByteReader r(obus);
  while (r.left() > 0 && budget.Spend(1)) {
    const auto header = r.Read(1);
    if (header & 0x80) return;  // forbidden bit
    const unsigned type = (header >> 3) & 15;
    if (header & 4) r.Skip(1);  // extension
    uint64_t length = r.left();
    if (header & 2) {  // has_size_field: leb128
      length = 0;
      for (int i = 0; i < 8; ++i) {
        const auto byte = r.Read(1);
        length |= (byte & 0x7F) << (7 * i);
        if (!(byte & 0x80)) break;
      }
    }
    if (!r.ok() || length > r.left()) return;
    const Span payload = obus.Sub(r.at(), static_cast<size_t>(length));
    if (type == 1 && budget.Spend(payload.size / 16)) {
      if (const auto size = SequenceHeaderSize(payload)) sizes.push_back(*size);
    }
    r.Skip(static_cast<size_t>(length));
  }
}

void AddSps(Span nal, std::vector<CodedSize>& sizes, Budget& budget) {
  if (IsSequenceParameterSet(nal) && budget.Spend(nal.size / 16)) {
    if (const auto size = SpsSize(nal)) sizes.push_back(*size);
  }
}

// The parameter sets an HEVC configuration carries, in arrays of NAL units
// with 16-bit lengths.
void AddConfigurationSps(Span hvcC, std::vector<CodedSize>& sizes, Budget& budget) {
  ByteReader r(hvcC);
  r.Skip(22);
  const auto arrays = r.Read(1);
  for (uint64_t a = 0; a < arrays && r.ok(); ++a) {
    r.Skip(1);
    const auto count = r.Read(2);
    for (uint64_t n = 0; n < count && r.ok() && budget.Spend(1); ++n) {
      const auto length = r.Read(2);
      if (!r.ok() || length > r.left()) return;
      AddSps(hvcC.Sub(r.at(), static_cast<size_t>(length)), sizes, budget);
      r.Skip(static_cast<size_t>(length));
    }
  }
}

// The parameter sets among coded HEVC data: NAL units with 32-bit lengths, as
// the decoder is given them.
void AddDataSps(Span data, std::vector<CodedSize>& sizes, Budget& budget) {
  ByteReader r(data);
  while (r.left() >= 4 && budget.Spend(1)) {
    const auto length = r.Read(4);
    if (length > r.left()) return;
    AddSps(data.Sub(r.at(), static_cast<size_t>(length)), sizes, budget);
    r.Skip(static_cast<size_t>(length));
  }
}

}  // namespace

CodedSizes HeifCodedSizes(const uint8_t* data, size_t size) {
  CodedSizes result;
  const Span file{data, size};
  const std::optional<Items> items = ReadItems(file);
  if (!items) return result;
  Budget budget(size);
  std::set<const Box*> configurations;  // tiles share theirs: each is read once
  std::vector<uint8_t> joined;
  for (uint32_t item : DecodedItems(*items)) {
    if (!budget.Spend(1)) break;
    for (const Box* p : PropertiesOf(*items, item)) {
      const bool hevc = p->type == FourCc("hvcC"), av1 = p->type == FourCc("av1C");
      if (!hevc && !av1) continue;
      if (configurations.insert(p).second) {
        if (hevc) AddConfigurationSps(p->payload, result.sizes, budget);
        if (av1) AddSequenceHeaders(p->payload.Sub(4, p->payload.size), result.sizes, budget);
      }
      const auto location = items->locations.find(item);
      if (location != items->locations.end() && location->second.extents.empty()) result.emptyImage = true;
      const Span coded = ItemData(*items, item, file, joined, budget);
      if (hevc) AddDataSps(coded, result.sizes, budget);
      if (av1) AddSequenceHeaders(coded, result.sizes, budget);
    }
  }
  result.unchecked = budget.Spent();
  return result;
}

}  // namespace pavonix::pictures
