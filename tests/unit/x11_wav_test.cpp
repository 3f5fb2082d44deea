// The X11 module's WAVE reader: which files it takes, where their samples lie, and
// the reasons it gives for the ones it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/package/memory_file_access.h"
#include "engine/x11/wav_reader.h"

namespace pavonix::x11 {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low 16 bits of v little-endian, low byte first; the casts drop higher bits, so
// Put16(b, 0x1234) appends 0x34 then 0x12.
void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// A 32-bit little-endian value written as two 16-bit halves, low half first.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Copies exactly four characters and no terminator, so every tag passed must be four characters
// long.
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// The defaults describe 16-bit stereo PCM at 44100 Hz with 16 sample bytes; each case overrides
// only the fields it varies.
struct WavPlan {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int32_t blockAlign = -1;  // -1: channels * bits / 8
  uint16_t subTag = 0;      // with tag 0xFFFE: the sub-format
  size_t dataBytes = 16;
  int64_t declaredData = -1;  // what the data chunk says, -1: dataBytes
  Bytes before;               // chunks between "WAVE" and "fmt "
  bool dataFirst = false;
};

Bytes MakeWav(const WavPlan& p) {
  Bytes fmt;
  Put16(fmt, p.tag);
  Put16(fmt, p.channels);
  Put32(fmt, p.rate);
  // Unless blockAlign is given, the frame size is derived: 2 channels of 16 bits give 2 * 16 / 8 =
  // 4 bytes.
  const uint32_t align = p.blockAlign >= 0 ? static_cast<uint32_t>(p.blockAlign) : p.channels * p.bits / 8u;
  Put32(fmt, p.rate * align);
  Put16(fmt, align);
  Put16(fmt, p.bits);
  // Only tag 0xFFFE gets the extension, which makes the format body 40 bytes instead of 16.
  if (p.tag == 0xFFFE) {
    // The extension length 22 counts what follows: valid bits (2), channel mask (4) and the
    // 16-byte sub-format field.
    Put16(fmt, 22);
    Put16(fmt, p.bits);
    Put32(fmt, 3);
    // subTag fills the first two bytes of the sub-format field, and the 14 fixed bytes below
    // complete it.
    Put16(fmt, p.subTag);
    const uint8_t guidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), guidRest, guidRest + sizeof guidRest);
  }
  Bytes fmtChunk, dataChunk;
  PutTag(fmtChunk, "fmt ");
  Put32(fmtChunk, static_cast<uint32_t>(fmt.size()));
  fmtChunk.insert(fmtChunk.end(), fmt.begin(), fmt.end());
  PutTag(dataChunk, "data");
  // declaredData lets the chunk claim a size other than the bytes written, for the open-size and
  // cut-short cases.
  Put32(dataChunk, static_cast<uint32_t>(p.declaredData >= 0 ? p.declaredData : static_cast<int64_t>(p.dataBytes)));
  // The sample bytes count up from 0, so where the data starts shows in the bytes themselves.
  for (size_t i = 0; i < p.dataBytes; ++i) dataChunk.push_back(static_cast<uint8_t>(i));

  Bytes body;
  PutTag(body, "WAVE");
  body.insert(body.end(), p.before.begin(), p.before.end());
  // dataFirst puts the samples ahead of "fmt ", which the reader must refuse.
  if (p.dataFirst) body.insert(body.end(), dataChunk.begin(), dataChunk.end());
  body.insert(body.end(), fmtChunk.begin(), fmtChunk.end());
  if (!p.dataFirst) body.insert(body.end(), dataChunk.begin(), dataChunk.end());
  Bytes file;
  PutTag(file, "RIFF");
  // The RIFF size counts everything after it, "WAVE" included. The 12-byte RIFF header, the 8 + 16
  // byte format chunk and the 8-byte data header put the samples at 44; an extensible body of 40
  // puts them at 68.
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

// Serves the bytes as an in-memory file so the reader runs on its file interface; problem carries
// the reason when the result is empty.
std::optional<WavLayout> Read(const Bytes& bytes, std::string& problem) {
  MemoryFileAccess files;
  files.SetFile("/t.wav", bytes);
  auto file = files.OpenRead("/t.wav", FileShare::Read);
  return ReadWavLayout(*file, problem);
}

TEST(WavReader, TakesThePcmAndFloatFormats) {
  // An odd-sized chunk before the format, padded to an even length.
  Bytes odd;
  // A 3-byte payload plus one pad byte makes a 12-byte chunk, moving the samples from 44 to 56.
  PutTag(odd, "LIST");
  Put32(odd, 3);
  odd.insert(odd.end(), {'a', 'b', 'c', 0});
  struct Case {
    const char* label;
    WavPlan plan;
    PcmSpec spec;
    int64_t dataOffset;
    int64_t dataBytes;
  };
  const Case cases[] = {
      {"16-bit stereo", {}, {SampleFormat::S16LE, 44100, 2}, 44, 16},
      {"8-bit mono", {.channels = 1, .rate = 8000, .bits = 8, .dataBytes = 5}, {SampleFormat::U8, 8000, 1}, 44, 5},
      {"24-bit", {.bits = 24, .dataBytes = 12}, {SampleFormat::S24LE, 44100, 2}, 44, 12},
      {"32-bit", {.rate = 48000, .bits = 32}, {SampleFormat::S32LE, 48000, 2}, 44, 16},
      {"float", {.tag = 3, .bits = 32}, {SampleFormat::Float32LE, 44100, 2}, 44, 16},
      {"extensible PCM", {.tag = 0xFFFE, .subTag = 1}, {SampleFormat::S16LE, 44100, 2}, 68, 16},
      {"extensible float", {.tag = 0xFFFE, .bits = 32, .subTag = 3}, {SampleFormat::Float32LE, 44100, 2}, 68, 16},
      {"a padded chunk first", {.before = odd}, {SampleFormat::S16LE, 44100, 2}, 56, 16},
      // Recorders leave the size open: the whole frames that are there play.
      {"size left open", {.dataBytes = 18, .declaredData = 0xFFFFFFFF}, {SampleFormat::S16LE, 44100, 2}, 44, 16},
      {"cut short", {.dataBytes = 10, .declaredData = 4000}, {SampleFormat::S16LE, 44100, 2}, 44, 8},
  };
  // For the last two cases: 18 bytes hold four whole 4-byte frames, so 16 play; 10 bytes present
  // of a declared 4000 hold two, so 8 play.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string problem;
    const auto layout = Read(MakeWav(c.plan), problem);
    ASSERT_TRUE(layout.has_value()) << problem;
    EXPECT_EQ(layout->spec, c.spec);
    EXPECT_EQ(layout->dataOffset, c.dataOffset);
    EXPECT_EQ(layout->dataBytes, c.dataBytes);
  }
}

TEST(WavReader, RefusesWithAReason) {
  struct Case {
    const char* label;
    Bytes file;
    const char* problem;
  };
  Bytes notWave = MakeWav({});
  // Byte 8 is where "WAVE" stands, so the file stays RIFF but names another form.
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  // A RIFF size of 4 covers only "WAVE", so no chunk follows.
  const Bytes header = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
  // ADPCM's derived block size would be 2 * 4 / 8 = 1, so it is given as 2048; 12-bit PCM's would
  // be 3 and is given as 4.
  const Case cases[] = {
      {"empty", {}, "not a RIFF WAVE file"},
      {"another RIFF", notWave, "not a RIFF WAVE file"},
      {"nothing after the header", header, "no format chunk"},
      {"ADPCM", MakeWav({.tag = 2, .bits = 4, .blockAlign = 2048}), "compressed samples (format 2)"},
      {"extensible mu-law", MakeWav({.tag = 0xFFFE, .bits = 8, .subTag = 7}), "compressed samples (format 7)"},
      {"12-bit PCM", MakeWav({.bits = 12, .blockAlign = 4}), "PCM samples of 12 bits"},
      {"64-bit float", MakeWav({.tag = 3, .bits = 64}), "floating-point samples of 64 bits"},
      {"no channels", MakeWav({.channels = 0}), "0 channels"},
      {"nine channels", MakeWav({.channels = 9}), "9 channels"},
      {"no rate", MakeWav({.rate = 0}), "a sample rate of 0 Hz"},
      {"a wrong block size", MakeWav({.blockAlign = 3}), "a block size of 3 bytes for 2 channels of 16 bits"},
      {"samples first", MakeWav({.dataFirst = true}), "samples before their format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string problem;
    EXPECT_FALSE(Read(c.file, problem).has_value());
    EXPECT_EQ(problem, c.problem);
  }
  // A format chunk but no samples.
  Bytes noData = MakeWav({.dataBytes = 0});
  // With dataBytes 0 the data chunk is only its 8-byte header; cutting those bytes leaves a format
  // chunk and no data chunk.
  noData.resize(noData.size() - 8);
  std::string problem;
  EXPECT_FALSE(Read(noData, problem).has_value());
  EXPECT_EQ(problem, "no samples");
}

}  // namespace
}  // namespace pavonix::x11
