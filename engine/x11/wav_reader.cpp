/*
 * Finds where a WAVE file's samples lie and in what format, reading only its headers through the
 * FileHandle's Seek and Read. ReadWavLayout checks the 12-byte RIFF/WAVE header, then walks the
 * chunks in file order. A "fmt " chunk is checked and turned into a PcmSpec. The first "data"
 * chunk after it ends the walk with the data's offset and the byte count of its whole frames.
 * Every refusal returns nothing and sets problem to a short reason.
 */
#include "engine/x11/wav_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace pavonix::x11 {

// Bytes of one sample of one channel; 0 for a value outside the enum.
int32_t PcmSpec::SampleBytes() const {
  switch (format) {
    case SampleFormat::U8:
      return 1;
    case SampleFormat::S16LE:
      return 2;
    case SampleFormat::S24LE:
      return 3;
    case SampleFormat::S32LE:
    case SampleFormat::Float32LE:
      return 4;
  }
  return 0;
}

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int32_t kMaxChannels = 8;
constexpr int32_t kMaxRate = 768000;

// Little-endian reads: the bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// True only when the seek succeeds and all count bytes come back, so a read cut short at the end
// of the file counts as a failure.
bool ReadAt(FileHandle& file, int64_t at, uint8_t* buffer, size_t count) {
  return file.Seek(at) && file.Read(buffer, count) == count;
}

// Maps a plain format tag and bit depth to a SampleFormat. Any tag other than PCM or float,
// including an extensible chunk whose sub-format is neither, is reported as compressed.
std::optional<SampleFormat> FormatOf(uint16_t tag, uint16_t bits, std::string& problem) {
  if (tag == kFormatPcm) {
    switch (bits) {
      case 8:
        return SampleFormat::U8;
      case 16:
        return SampleFormat::S16LE;
      case 24:
        return SampleFormat::S24LE;
      case 32:
        return SampleFormat::S32LE;
      default:
        problem = "PCM samples of " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
  }
  if (tag == kFormatFloat) {
    if (bits == 32) return SampleFormat::Float32LE;
    problem = "floating-point samples of " + std::to_string(bits) + " bits";
    return std::nullopt;
  }
  problem = "compressed samples (format " + std::to_string(tag) + ")";
  return std::nullopt;
}

}  // namespace

std::optional<WavLayout> ReadWavLayout(FileHandle& file, std::string& problem) {
  const int64_t size = file.Size();
  std::array<uint8_t, 12> riff{};
  if (size < 12 || !ReadAt(file, 0, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
      std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
    problem = "not a RIFF WAVE file";
    return std::nullopt;
  }

  std::optional<PcmSpec> spec;
  int32_t blockAlign = 0;
  int64_t at = 12;
  // Each chunk needs its 8-byte header inside the file: a four-byte id, then a little-endian body
  // length. A header cut off or a failed read ends the walk.
  while (at + 8 <= size) {
    std::array<uint8_t, 8> chunk{};
    if (!ReadAt(file, at, chunk.data(), chunk.size())) break;
    const int64_t bodyAt = at + 8;
    const int64_t bodyBytes = U32(chunk.data() + 4);
    if (std::memcmp(chunk.data(), "fmt ", 4) == 0) {
      std::array<uint8_t, 40> fmt{};
      // At most the first 40 bytes of a longer format chunk are read. A 16-byte chunk fills only
      // the first 16, and the rest of fmt stays zero.
      const size_t want = static_cast<size_t>(std::min<int64_t>(bodyBytes, fmt.size()));
      if (bodyBytes < 16 || !ReadAt(file, bodyAt, fmt.data(), want)) {
        problem = "a format chunk too short";
        return std::nullopt;
      }
      uint16_t tag = U16(fmt.data());
      const int32_t channels = U16(fmt.data() + 2);
      const uint32_t rate = U32(fmt.data() + 4);
      blockAlign = U16(fmt.data() + 12);
      const uint16_t bits = U16(fmt.data() + 14);
      if (tag == kFormatExtensible) {
        // The sub-format's GUID begins with the plain format tag.
        if (bodyBytes < 40) {
          problem = "an extensible format chunk too short";
          return std::nullopt;
        }
        // Offset 24 is where the sub-format's first two bytes lie in the extensible chunk's body.
        tag = U16(fmt.data() + 24);
      }
      const auto format = FormatOf(tag, bits, problem);
      if (!format) return std::nullopt;
      if (channels < 1 || channels > kMaxChannels) {
        problem = std::to_string(channels) + " channels";
        return std::nullopt;
      }
      if (rate < 1 || rate > static_cast<uint32_t>(kMaxRate)) {
        problem = "a sample rate of " + std::to_string(rate) + " Hz";
        return std::nullopt;
      }
      spec = PcmSpec{*format, static_cast<int32_t>(rate), channels};
      // The file's block size must equal the spec's frame size, so that the data below can be cut
      // into frames of blockAlign bytes.
      if (blockAlign != spec->FrameBytes()) {
        problem = "a block size of " + std::to_string(blockAlign) + " bytes for " + std::to_string(channels) +
                  " channels of " + std::to_string(bits) + " bits";
        return std::nullopt;
      }
    } else if (std::memcmp(chunk.data(), "data", 4) == 0) {
      // A later "fmt " chunk replaces spec, so the format seen last before "data" is the one used.
      if (!spec) {
        problem = "samples before their format";
        return std::nullopt;
      }
      WavLayout layout;
      layout.spec = *spec;
      layout.dataOffset = bodyAt;
      // Files written while recording may say more than they hold (or 0xFFFFFFFF).
      const int64_t present = std::min(bodyBytes, size - bodyAt);
      // Example: a header length of 0xFFFFFFFF in a 1000-byte file with data at 44 gives 956 bytes
      // present. With 6-byte frames, 956 % 6 = 2, so 954 bytes are kept.
      layout.dataBytes = present - present % blockAlign;
      return layout;
    }
    // Chunks are padded to an even length.
    at = bodyAt + bodyBytes + (bodyBytes & 1);
  }
  // Reached when the chunks run out without a usable "data" chunk; the reason tells whether a
  // format was seen.
  problem = spec ? "no samples" : "no format chunk";
  return std::nullopt;
}

}  // namespace pavonix::x11
