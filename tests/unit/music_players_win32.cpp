#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/windows/media_player_win32.h"
#include "engine/windows/mp3_player_win32.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

TEST(MediaPlayerDevice, FollowsTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Saver\\mpfsound.wav", "waveaudio"}, {"C:\\Saver\\mpfsound.WAV", "waveaudio"},
      {"C:\\Saver\\mpfsound.mid", "sequencer"}, {"C:\\Saver\\mpfsound.Rmi", "sequencer"},
      {"C:\\Saver\\mpfsound.mp3", ""},          {"C:\\My.Saver\\mpfsound", ""},
  };
  for (const auto& [file, type] : cases) EXPECT_EQ(MciDeviceType(file), type) << file;
}

// The MP3 player's failures end its playback with a reason other than 0, so
// that the show does not take them for a track that was played to its end.
class Mp3PlayerFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }

  // The reasons of the end reports of one playback: waits for the first with a
  // generous ceiling, then takes whatever else is queued behind it.  The player
  // posts its report as the last thing a playback does, so a second report of
  // the same playback would already be there.
  std::vector<int32_t> Reports(TMP3Player& player) {
    std::vector<int32_t> reasons;
    const DWORD start = GetTickCount();
    while (reasons.empty() && GetTickCount() - start < 10000) {
      TakeQueued(player, reasons);
      if (reasons.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    std::printf("[ figure ] first end report after %lu ms\n", static_cast<unsigned long>(GetTickCount() - start));
    TakeQueued(player, reasons);
    return reasons;
  }
  // The reasons of the end reports already in the window's queue.
  void TakeQueued(TMP3Player& player, std::vector<int32_t>& reasons) {
    MSG message;
    while (PeekMessageA(&message, window_, 0, 0, PM_REMOVE)) {
      int32_t reason = -1;
      if (message.message == TMP3Player::EndMessage() && player.TakeEndReport(message.wParam, message.lParam, reason)) {
        reasons.push_back(reason);
      }
    }
  }

  std::string Write(const std::string& name, const std::vector<char>& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  HWND window_ = nullptr;
  test::TempDir dir_;
};

TEST_F(Mp3PlayerFailures, AMissingFileOrOneWithoutSound) {
  TMP3Player player(window_);
  player.SetFileName((dir_ / "missing.mp3").string());
  EXPECT_EQ(Reports(player), std::vector<int32_t>{kMp3PlaybackFailed});
  player.SetFileName(Write("zeros.mp3", std::vector<char>(4000, 0)));
  EXPECT_EQ(Reports(player), std::vector<int32_t>{kMp3PlaybackFailed});
}

TEST_F(Mp3PlayerFailures, NoWaveDevice) {
  if (waveOutGetNumDevs() != 0) {
    // The Wine test prefix has no wave device: where CI runs, one there means a
    // changed machine, and this case must not pass unseen.
    if (std::getenv("CI") != nullptr) FAIL() << "a wave device where CI runs: this case cannot run";
    GTEST_SKIP() << "this machine has a wave device";
  }
  std::ifstream in(std::string(PAVONIX_TEST_DATA) + "/music/tone-22050-stereo-1s.mp3", std::ios::binary);
  TMP3Player player(window_);
  player.SetFileName(Write("tone.mp3", std::vector<char>(std::istreambuf_iterator<char>(in), {})));
  EXPECT_EQ(Reports(player), std::vector<int32_t>{kMp3PlaybackFailed});
}

TEST_F(Mp3PlayerFailures, NothingIsReportedAfterDestroy) {
  TMP3Player player(window_);
  player.SetFileName((dir_ / "missing.mp3").string());
  player.Destroy();
  // Destroy has stopped the playback: whatever it posted is queued by now.
  std::vector<int32_t> reasons;
  TakeQueued(player, reasons);
  EXPECT_TRUE(reasons.empty());
}

}  // namespace
}  // namespace pavonix
