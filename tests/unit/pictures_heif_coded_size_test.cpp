// The coded sizes of a HEIF file's primary image, read before any decoder
// sees the streams: from the reference encoders' files (tests/data/pictures),
// and from small files built here for what those encoders never write (HEVC
// sub-layers, escaped bytes, AV1 timing and decoder models, alpha next to
// depth and thumbnails, items that share their bytes over and over).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pictures/heif_coded_size.h"

namespace pavonix::pictures {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(PAVONIX_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  Bytes bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) ADD_FAILURE() << "cannot read the fixture " << name;
  return bytes;
}

std::vector<std::string> Sizes(const Bytes& file) {
  std::vector<std::string> out;
  for (const CodedSize& s : HeifCodedSizes(file.data(), file.size()).sizes) {
    out.push_back(std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  return out;
}

TEST(HeifCodedSize, OfTheReferenceEncodersFiles) {
  struct Case {
    const char* file;
    std::vector<std::string> sizes;
  };
  const Case cases[] = {
      {"quadrants.heic", {"64x64"}},  // a grid of one tile; the stream is coded in whole blocks
      {"dated.heic", {"64x64"}},      // its Exif item is no image
      {"grid-2x2.heic", {"512x512", "512x512", "512x512", "512x512"}},
      {"quadrants.avif", {"64x48"}},
      {"quadrants-12bit.avif", {"64x48"}},
      {"coded-huge.heic", {"16000x12000"}},
      {"coded-huge.avif", {"8192x8192"}},
      {"alpha-coded-huge.avif", {"64x48", "8000x8000"}},  // the alpha image's
  };
  for (const Case& c : cases) {
    const Bytes file = Fixture(c.file);
    EXPECT_EQ(Sizes(file), c.sizes) << c.file;
    EXPECT_FALSE(HeifCodedSizes(file.data(), file.size()).unchecked) << c.file;
  }
}

// Every cut of a file is read without reading past it (the sanitizers watch).
TEST(HeifCodedSize, CutFilesAreReadWithinTheirBytes) {
  for (const char* name : {"grid-2x2.heic", "quadrants.avif", "alpha-coded-huge.avif"}) {
    const Bytes file = Fixture(name);
    for (size_t n = 0; n < file.size(); ++n) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
      HeifCodedSizes(cut.data(), cut.size());
    }
  }
}

// --- files built here

class BitWriter {
 public:
  void Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) bits_.push_back(i < 64 ? (value >> i) & 1 : 0);
  }
  void Golomb(uint64_t value) {
    int n = 0;
    while ((value + 1) >> (n + 1)) ++n;
    Put(0, n);
    Put(value + 1, n + 1);
  }
  Bytes Finish() {  // stop bit, then aligned
    bits_.push_back(1);
    while (bits_.size() % 8) bits_.push_back(0);
    Bytes out;
    for (size_t i = 0; i < bits_.size(); i += 8) {
      uint8_t b = 0;
      for (size_t j = 0; j < 8; ++j) b = static_cast<uint8_t>(b << 1 | bits_[i + j]);
      out.push_back(b);
    }
    return out;
  }

 private:
  std::vector<int> bits_;
};

void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
Bytes Be(uint64_t v, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return out;
}
Bytes Box(const char* type, const Bytes& payload) {
  Bytes out = Be(payload.size() + 8, 4);
  out.insert(out.end(), type, type + 4);
  Append(out, payload);
  return out;
}
Bytes FullBox(const char* type, uint8_t version, const Bytes& payload) {
  Bytes body = {version, 0, 0, 0};
  Append(body, payload);
  return Box(type, body);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) Append(out, p);
  return out;
}

// An HEVC sequence parameter set, its emulation-prevention bytes put in: the
// profile is all zero bits, so they are needed.
Bytes Sps(uint64_t width, uint64_t height, unsigned subLayers = 0, unsigned chroma = 1) {
  BitWriter w;
  w.Put(0x4201, 16);
  w.Put(0, 4);
  w.Put(subLayers, 3);
  w.Put(1, 1);
  w.Put(0, 88);
  w.Put(90, 8);
  for (unsigned i = 0; i < subLayers; ++i) w.Put(i % 2 ? 1 : 3, 2);  // profile and level, or level only
  if (subLayers > 0) w.Put(0, 2 * (8 - subLayers));
  for (unsigned i = 0; i < subLayers; ++i) w.Put(0, i % 2 ? 8 : 96);
  w.Golomb(0);
  w.Golomb(chroma);
  if (chroma == 3) w.Put(1, 1);
  w.Golomb(width);
  w.Golomb(height);
  w.Golomb(0);
  Bytes escaped;
  int zeros = 0;
  for (uint8_t b : w.Finish()) {
    if (zeros >= 2 && b <= 3) {
      escaped.push_back(3);
      zeros = 0;
    }
    zeros = b == 0 ? zeros + 1 : 0;
    escaped.push_back(b);
  }
  return escaped;
}

Bytes HvcC(const std::vector<Bytes>& nals) {
  Bytes body(21, 0);
  body.push_back(3);  // 4-byte lengths
  body.push_back(nals.empty() ? 0 : 1);
  if (!nals.empty()) {
    body.push_back(33);
    Append(body, Be(nals.size(), 2));
    for (const Bytes& n : nals) Append(body, Cat({Be(n.size(), 2), n}));
  }
  return Box("hvcC", body);
}

// An AV1 sequence header OBU with timing, a decoder model and two operating
// points, one of them of a level with a tier bit.
Bytes SequenceHeader(uint32_t width, uint32_t height) {
  BitWriter w;
  w.Put(0, 3 + 1 + 1);
  w.Put(1, 1);        // timing_info_present_flag
  w.Put(1, 32);
  w.Put(25, 32);
  w.Put(1, 1);        // equal_picture_interval
  w.Put(0b00110, 5);  // uvlc 5
  w.Put(1, 1);        // decoder_model_info_present_flag
  w.Put(9, 5);        // 10-bit buffer delays
  w.Put(1, 32);
  w.Put(4, 5);
  w.Put(4, 5);
  w.Put(1, 1);  // initial_display_delay_present_flag
  w.Put(1, 5);  // two operating points
  for (unsigned level : {9u, 4u}) {
    w.Put(0x101, 12);
    w.Put(level, 5);
    if (level > 7) w.Put(1, 1);
    w.Put(1, 1);
    w.Put(0x3FF, 10);
    w.Put(0x155, 10);
    w.Put(0, 1);
    w.Put(1, 1);
    w.Put(9, 4);
  }
  w.Put(15, 4);
  w.Put(13, 4);
  w.Put(width - 1, 16);
  w.Put(height - 1, 14);
  const Bytes payload = w.Finish();
  return Cat({{0x0A, static_cast<uint8_t>(payload.size())}, payload});
}

Bytes Av1C(const Bytes& obus) { return Box("av1C", Cat({{0x81, 0, 0, 0}, obus})); }

struct Item {
  uint16_t id;
  std::vector<uint8_t> properties;  // 1-based into the property list
  Bytes data;                       // coded bytes, kept in idat
};

struct Reference {
  const char* type;
  uint16_t from;
  std::vector<uint16_t> to;
};

// A file of a meta box only (pitm, iref, iprp, iloc, idat), primary item 1.
Bytes HeifFile(const std::vector<Bytes>& properties, const std::vector<Item>& items,
               const std::vector<Reference>& references) {
  Bytes refs;
  for (const Reference& r : references) {
    Bytes body = Cat({Be(r.from, 2), Be(r.to.size(), 2)});
    for (uint16_t t : r.to) Append(body, Be(t, 2));
    Append(refs, Box(r.type, body));
  }
  Bytes ipco, ipma = Be(items.size(), 4), iloc = {0x44, 0x00}, idat;
  for (const Bytes& p : properties) Append(ipco, p);
  Append(iloc, Be(items.size(), 2));
  for (const Item& i : items) {
    Append(ipma, Be(i.id, 2));
    ipma.push_back(static_cast<uint8_t>(i.properties.size()));
    for (uint8_t p : i.properties) ipma.push_back(p);
    Append(iloc, Cat({Be(i.id, 2), {0, 1}, {0, 0}, {0, 1}, Be(idat.size(), 4), Be(i.data.size(), 4)}));
    Append(idat, i.data);
  }
  return FullBox("meta", 0,
                 Cat({FullBox("pitm", 0, Be(1, 2)), FullBox("iref", 0, refs),
                      Box("iprp", Cat({Box("ipco", ipco), FullBox("ipma", 0, ipma)})), FullBox("iloc", 1, iloc),
                      Box("idat", idat)}));
}

Bytes Nal(const Bytes& nal) { return Cat({Be(nal.size(), 4), nal}); }
Bytes AuxC(const std::string& type) { return FullBox("auxC", 0, Bytes(type.begin(), type.end() + 1)); }

TEST(HeifCodedSize, OfStreamsTheEncodersHereNeverWrite) {
  struct Case {
    const char* label;
    Bytes file;
    std::vector<std::string> sizes;
  };
  const Bytes slice = Nal({0x26, 0x01, 0xAF});
  const Case cases[] = {
      {"three sub-layers", HeifFile({HvcC({Sps(5000, 3000, 3)})}, {{1, {1}, slice}}, {}), {"5000x3000"}},
      {"seven sub-layers", HeifFile({HvcC({Sps(70, 4100, 7)})}, {{1, {1}, slice}}, {}), {"70x4100"}},
      {"separate colour planes", HeifFile({HvcC({Sps(640, 480, 0, 3)})}, {{1, {1}, slice}}, {}), {"640x480"}},
      {"a parameter set in the coded data too",
       HeifFile({HvcC({Sps(64, 64)})}, {{1, {1}, Cat({Nal(Sps(30000, 20000, 1)), slice})}}, {}),
       {"64x64", "30000x20000"}},
      {"AV1 headers in the configuration and the data",
       HeifFile({Av1C(SequenceHeader(640, 480))}, {{1, {1}, Cat({{0x12, 0}, SequenceHeader(9000, 5000)})}}, {}),
       {"640x480", "9000x5000"}},
      {"a grid's tiles and its alpha, not its depth map or thumbnail",
       HeifFile({HvcC({Sps(512, 512)}), HvcC({Sps(1024, 768)}), HvcC({Sps(2048, 1536)}), HvcC({Sps(4096, 3072)}),
                 AuxC("urn:mpeg:hevc:2015:auxid:1"), AuxC("urn:mpeg:hevc:2015:auxid:2")},
                {{1, {}, {}}, {2, {1}, slice}, {3, {1}, slice}, {4, {2, 5}, slice}, {5, {3, 6}, slice},
                 {6, {4}, slice}},
                {{"dimg", 1, {2, 3}}, {"auxl", 4, {1}}, {"auxl", 5, {1}}, {"thmb", 6, {1}}}),
       {"512x512", "1024x768"}},  // the tiles share their configuration
      {"images derived from each other in a circle",
       HeifFile({HvcC({Sps(100, 100)})}, {{1, {1}, slice}, {2, {1}, slice}}, {{"dimg", 1, {2}}, {"dimg", 2, {1}}}),
       {"100x100"}},
      {"a parameter set cut short", HeifFile({HvcC({Bytes{0x42, 0x01, 0x01, 0x00}})}, {{1, {1}, slice}}, {}), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sizes(c.file), c.sizes) << c.label;
    EXPECT_FALSE(HeifCodedSizes(c.file.data(), c.file.size()).unchecked) << c.label;
  }
}

// Tiles that all point at the same long run of NAL units would be read again
// and again; past what any picture needs, the file is given up on.
TEST(HeifCodedSize, ItemsThatShareTheirBytesOverAndOverAreNotAllRead) {
  const Bytes run(40000, 0);  // 10000 empty NAL units
  std::vector<Item> items{{1, {}, {}}};
  Reference grid{"dimg", 1, {}};
  for (uint16_t id = 2; id < 200; ++id) {
    items.push_back({id, {1}, id == 2 ? run : Bytes{}});
    grid.to.push_back(id);
  }
  Bytes file = HeifFile({HvcC({Sps(64, 64)})}, items, {grid});
  // Every tile's data is the run: rewrite the lengths in iloc (the items after the
  // first were given none).
  const Bytes emptyExtent = Cat({Be(40000, 4), Be(0, 4)});
  for (auto at = std::search(file.begin(), file.end(), emptyExtent.begin(), emptyExtent.end()); at != file.end();
       at = std::search(at, file.end(), emptyExtent.begin(), emptyExtent.end())) {
    const Bytes shared = Cat({Be(0, 4), Be(40000, 4)});
    at = std::copy(shared.begin(), shared.end(), at);
  }
  const CodedSizes read = HeifCodedSizes(file.data(), file.size());
  EXPECT_TRUE(read.unchecked);
  EXPECT_EQ(Sizes(HeifFile({HvcC({Sps(64, 64)})}, {{1, {1}, run}}, {})), std::vector<std::string>{"64x64"});
}

}  // namespace
}  // namespace pavonix::pictures
