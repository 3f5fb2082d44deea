#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/show/mp3_decoder.h"

namespace pavonix {
namespace {

// tone-22050-stereo-1s.mp3: one second at 22050 Hz, 440 Hz on the left and
// 660 Hz on the right, made from a generated 16-bit wav with Debian's lame 3.100:
//   lame --quiet -V 6 --resample 22.05 tone.wav tone-22050-stereo-1s.mp3
// (VBR, so that lame writes the Xing/LAME header that gapless decoding reads).
constexpr int kRate = 22050;
constexpr int kEncodedFrames = 22050;

std::vector<uint8_t> Fixture() {
  std::ifstream in(std::string(PAVONIX_TEST_DATA) + "/music/tone-22050-stereo-1s.mp3", std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class MemorySource final : public Mp3Source {
 public:
  explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, size_t count) override {
    if (failAt_ >= 0 && position_ >= failAt_) return -1;
    const size_t n = std::min(count, bytes_.size() - static_cast<size_t>(position_));
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += static_cast<int64_t>(n);
    return static_cast<int64_t>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : static_cast<int64_t>(bytes_.size());
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(bytes_.size())) return -1;
    return position_ = target;
  }
  // Reads fail once the position reaches offset.
  void FailAt(int64_t offset) { failAt_ = offset; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t position_ = 0;
  int64_t failAt_ = -1;
};

struct Decoded {
  bool opened = false;
  PcmFormat format;
  std::vector<int16_t> samples;
  Mp3Decoder::Status last = Mp3Decoder::Status::Ok;
};

// Decodes everything, in pieces of an odd size to check that only whole sample
// frames come out.  failAt: reads fail from there on once the decoder is open.
Decoded DecodeAll(MemorySource& source, int64_t failAt = -1) {
  Decoded result;
  Mp3Decoder decoder(source);
  result.opened = decoder.Open();
  if (!result.opened) return result;
  source.FailAt(failAt);
  result.format = decoder.Format();
  std::vector<uint8_t> buffer(4099);
  for (int calls = 0; calls < 100000 && result.last == Mp3Decoder::Status::Ok; ++calls) {
    const size_t n = decoder.Decode(buffer.data(), buffer.size(), result.last);
    EXPECT_EQ(n % result.format.FrameBytes(), 0u);
    const size_t old = result.samples.size();
    result.samples.resize(old + n / 2);
    std::memcpy(result.samples.data() + old, buffer.data(), n);
  }
  return result;
}

// Sign changes of one channel: twice the frequency per second of tone.
int ZeroCrossings(const std::vector<int16_t>& samples, int channel, int channels) {
  int crossings = 0;
  for (size_t i = channel + channels; i < samples.size(); i += channels) {
    if ((samples[i - channels] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings;
}

TEST(Mp3Decoder, GivesBackExactlyTheEncodedSamples) {
  const std::vector<uint8_t> mp3 = Fixture();
  ASSERT_FALSE(mp3.empty());
  MemorySource source(mp3);
  const Decoded d = DecodeAll(source);
  ASSERT_TRUE(d.opened);
  EXPECT_EQ(d.format.sampleRate, kRate);
  EXPECT_EQ(d.format.channels, 2);
  EXPECT_EQ(d.last, Mp3Decoder::Status::End);
  // Gapless decoding cuts the encoder's delay and padding.
  EXPECT_EQ(d.samples.size() / 2, static_cast<size_t>(kEncodedFrames));
  // The tones come back: 440 Hz left and 660 Hz right, give or take the edges.
  EXPECT_NEAR(ZeroCrossings(d.samples, 0, 2), 880, 10);
  EXPECT_NEAR(ZeroCrossings(d.samples, 1, 2), 1320, 10);
}

TEST(Mp3Decoder, RefusesWhatHoldsNoMp3) {
  const std::vector<std::vector<uint8_t>> cases = {
      {},
      std::vector<uint8_t>(5000, 0),
      [] {
        std::vector<uint8_t> wav(3000, 0x11);
        std::memcpy(wav.data(), "RIFF\x00\x10\x00\x00WAVEfmt ", 16);
        return wav;
      }(),
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    MemorySource source(cases[i]);
    EXPECT_FALSE(DecodeAll(source).opened) << "case " << i;
  }
}

TEST(Mp3Decoder, ACutFileEndsEarlyAndAFailingReadFails) {
  const std::vector<uint8_t> mp3 = Fixture();
  std::vector<uint8_t> half(mp3.begin(), mp3.begin() + mp3.size() / 2);
  MemorySource cut(half);
  const Decoded shortened = DecodeAll(cut);
  ASSERT_TRUE(shortened.opened);
  EXPECT_EQ(shortened.last, Mp3Decoder::Status::End);
  EXPECT_GT(shortened.samples.size(), 0u);
  EXPECT_LT(shortened.samples.size() / 2, static_cast<size_t>(kEncodedFrames));

  MemorySource failing(mp3);
  const Decoded failed = DecodeAll(failing, static_cast<int64_t>(mp3.size() / 2));
  ASSERT_TRUE(failed.opened);
  EXPECT_EQ(failed.last, Mp3Decoder::Status::Failed);
}

}  // namespace
}  // namespace pavonix
