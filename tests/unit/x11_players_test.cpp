// The X11 module's music players against a sound server in memory: what reaches
// the server, the end reports (on the loop, and none after a close), MIDI tracks
// skipped, and files or servers that cannot play.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/show/music_players.h"
#include "engine/x11/module_music.h"
#include "engine/x11/players.h"

namespace pavonix::x11 {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// A sound server in memory.  pendingUs: what every stream says it still has to
// play (a large value keeps a playback waiting for its end).
class MemoryOutput final : public PcmOutput {
 public:
  struct Stream final : PcmStream {
    MemoryOutput& owner;
    explicit Stream(MemoryOutput& o) : owner(o) {}
    bool Write(const uint8_t* data, size_t bytes) override {
      std::lock_guard<std::mutex> hold(owner.lock);
      owner.written.insert(owner.written.end(), data, data + bytes);
      return true;
    }
    int64_t PendingMicroseconds() override { return owner.pendingUs; }
  };
  std::unique_ptr<PcmStream> Open(const PcmSpec& spec) override {
    std::lock_guard<std::mutex> hold(lock);
    ++opened;
    this->spec = spec;
    if (refuse) return nullptr;
    return std::make_unique<Stream>(*this);
  }
  Bytes Written() {
    std::lock_guard<std::mutex> hold(lock);
    return written;
  }
  std::mutex lock;
  Bytes written;
  PcmSpec spec;
  int opened = 0;
  bool refuse = false;
  std::atomic<int64_t> pendingUs{0};
};

// The main loop, as far as the players see it: posted tasks, run by the test.
struct Loop {
  std::mutex lock;
  std::vector<std::function<void()>> tasks;
  PostToLoop Post() {
    return [this](std::function<void()> task) {
      std::lock_guard<std::mutex> hold(lock);
      tasks.push_back(std::move(task));
    };
  }
  // Runs what has been posted until done() or ms have passed.
  bool RunUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (!done() && Clock::now() < end) {
      std::vector<std::function<void()>> now;
      {
        std::lock_guard<std::mutex> hold(lock);
        now.swap(tasks);
      }
      for (auto& t : now) t();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
};

class PlayersTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pavonix-players-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  std::filesystem::path dir_;
  MemoryOutput output_;
  Loop loop_;
};

// A 16-bit mono WAVE file at 8 kHz holding samples.
Bytes Wav(const Bytes& samples) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
             1,   0,   1,   0,   0x40, 0x1F, 0, 0, 0x80, 0x3E, 0, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
  const uint32_t n = static_cast<uint32_t>(samples.size());
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(n >> (8 * i)));
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

TEST_F(PlayersTest, AWaveTrackReachesTheServerWholeAndReportsItsEnd) {
  Bytes samples(3000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint8_t>(i * 7);
  std::vector<std::pair<MciNotifyValue, bool>> reports;
  FileMediaPlayer player(output_, loop_.Post(), [&](MciNotifyValue v, bool skipped) { reports.emplace_back(v, skipped); });
  player.SetFileName(Write("a.wav", Wav(samples)));
  player.Open();
  player.Play();
  ASSERT_TRUE(loop_.RunUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], std::make_pair(MciNotifyValue::Successful, false));
  EXPECT_EQ(output_.spec, (PcmSpec{SampleFormat::S16LE, 8000, 1}));
  EXPECT_EQ(output_.Written(), samples);
}

TEST_F(PlayersTest, AMidiTrackIsSkippedWithoutASound) {
  std::vector<std::pair<MciNotifyValue, bool>> reports;
  FileMediaPlayer player(output_, loop_.Post(), [&](MciNotifyValue v, bool skipped) { reports.emplace_back(v, skipped); });
  player.SetFileName(Write("b.MID", Bytes{'M', 'T', 'h', 'd'}));
  player.Open();
  player.Play();
  ASSERT_TRUE(loop_.RunUntil([&] { return !reports.empty(); }));
  EXPECT_EQ(reports[0], std::make_pair(MciNotifyValue::Successful, true));
  EXPECT_EQ(output_.opened, 0);
}

TEST_F(PlayersTest, FilesItCannotPlayAreRefusedWithTheReason) {
  FileMediaPlayer player(output_, loop_.Post(), [](MciNotifyValue, bool) {});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Write("c.ogg", Bytes{1, 2, 3}), "no player for '.ogg' files"},
      {Write("d.wav", Bytes{'R', 'I', 'F', 'F'}), "not a RIFF WAVE file"},
      {(dir_ / "missing.wav").string(), "cannot be opened"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    player.SetFileName(path);
    try {
      player.Open();
      ADD_FAILURE() << "opened";
    } catch (const EMCIDeviceError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
}

TEST_F(PlayersTest, ACloseStopsAtOnceAndDropsTheEndReport) {
  // The server says a minute is still queued: the playback waits for its end.
  output_.pendingUs = 60'000'000;
  int reports = 0;
  FileMediaPlayer player(output_, loop_.Post(), [&](MciNotifyValue, bool) { ++reports; });
  player.SetFileName(Write("e.wav", Wav(Bytes(800, 1))));
  player.Open();
  player.Play();
  ASSERT_TRUE(loop_.RunUntil([&] { return output_.Written().size() == 800; }));
  const auto start = Clock::now();
  player.Close();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 200);
  loop_.RunUntil([] { return false; }, 100);
  EXPECT_EQ(reports, 0);
}

TEST_F(PlayersTest, AnMp3TrackIsDecodedToTheServer) {
  std::vector<int32_t> reasons;
  FileMp3Player player(output_, loop_.Post(), [&](int32_t r) { reasons.push_back(r); });
  player.SetFileName(PAVONIX_TEST_DATA "/music/tone-22050-stereo-1s.mp3");
  ASSERT_TRUE(loop_.RunUntil([&] { return !reasons.empty(); }));
  EXPECT_EQ(reasons[0], kMp3EndedNaturally);
  EXPECT_EQ(output_.spec, (PcmSpec{SampleFormat::S16LE, 22050, 2}));
  // One second of stereo 16-bit samples, give or take the decoder's padding.
  EXPECT_NEAR(static_cast<double>(output_.Written().size()), 22050.0 * 4, 22050.0 * 4 * 0.1);
}

TEST_F(PlayersTest, WithoutASoundServerTheTrackFails) {
  output_.refuse = true;
  std::vector<int32_t> reasons;
  FileMp3Player mp3(output_, loop_.Post(), [&](int32_t r) { reasons.push_back(r); });
  mp3.SetFileName(PAVONIX_TEST_DATA "/music/tone-22050-stereo-1s.mp3");
  ASSERT_TRUE(loop_.RunUntil([&] { return !reasons.empty(); }));
  EXPECT_EQ(reasons[0], kMp3PlaybackFailed);

  std::vector<MciNotifyValue> values;
  FileMediaPlayer media(output_, loop_.Post(), [&](MciNotifyValue v, bool) { values.push_back(v); });
  media.SetFileName(Write("f.wav", Wav(Bytes(100, 1))));
  media.Open();
  media.Play();
  ASSERT_TRUE(loop_.RunUntil([&] { return !values.empty(); }));
  EXPECT_EQ(values[0], MciNotifyValue::Failure);
}

}  // namespace
}  // namespace pavonix::x11

namespace pavonix::x11 {
namespace {

// MIDI tracks have nothing to play them: a package of MIDI tracks alone, whose
// music goes on from track to track, is skipped through once and then stops,
// instead of writing and skipping tracks for as long as the show runs.
TEST_F(PlayersTest, MusicOfMidiTracksAloneStopsAfterOneRound) {
  const std::string midi = Write("mpfsound.mid", Bytes{'M', 'T', 'h', 'd'});
  PackageHeader header;
  header.SetSoundCount(3);
  header.SetSoundContinue(1);
  int extracted = 0;
  ModuleMusic music(
      header,
      [&](int32_t) {
        ++extracted;
        return midi;
      },
      output_, loop_.Post());
  music.PrepareFirstTrack();
  music.Start();
  loop_.RunUntil([] { return false; }, 300);
  EXPECT_GE(extracted, 3) << "every track is tried";
  EXPECT_LE(extracted, 4) << "the music goes round and round";
  EXPECT_EQ(output_.opened, 0);
}

}  // namespace
}  // namespace pavonix::x11
