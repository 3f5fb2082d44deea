// The show's real players on a real-time wave device (music_players_test.sh runs
// it against a PulseAudio null sink).
//
//   music_players_probe devices            prints the number of wave devices
//   music_players_probe test DIR MP3 LONG   the checks below; DIR holds the
//                                           hand-shake files with the script,
//                                           LONG is an mp3 of ten seconds or more
//   music_players_probe cpu FILE            plays an mp3 (or a wav) to its end
//                                           and prints the process's processor
//                                           time
//   music_players_probe wavloop DIR N       plays a short wav N times through the
//                                           media player, closing the device as
//                                           soon as each end is notified, as the
//                                           show does between tracks (a stress
//                                           run for a loaded machine)
//   music_players_probe shown FILE          waits until a show window is up and
//                                           its message loop runs (the show has
//                                           started its music, if any, by then),
//                                           then prints "held" when a player
//                                           holds FILE open against writers,
//                                           "free" when not (music_show_test.sh)
//
// Exit code 0 when every check passed, 1 otherwise; each check prints a line.
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/package/file_access.h"
#include "engine/package/mpf_format.h"
#include "engine/package/saver_comm.h"
#include "engine/show/mp3_decoder.h"
#include "engine/windows/media_player_win32.h"
#include "engine/windows/mp3_player_win32.h"
#include "engine/windows/music_win32.h"
#include "tests/wine/e2e_support_win32.h"

namespace pavonix {
namespace {

int failures = 0;

const DWORD startTime = GetTickCount();

void Check(bool ok, const std::string& what) {
  std::printf("%s %6.2f s  %s\n", ok ? "ok  " : "FAIL", (GetTickCount() - startTime) / 1000.0, what.c_str());
  std::fflush(stdout);
  if (!ok) ++failures;
}

// Messages of the probe's window, as they arrive.
std::function<bool(UINT, WPARAM, LPARAM)> onMessage;

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (onMessage && onMessage(message, wParam, lParam)) return 0;
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ProbeWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "PavonixMusicProbe";
  RegisterClassA(&windowClass);
  return CreateWindowExA(0, "PavonixMusicProbe", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance,
                         nullptr);
}

// Runs the message loop until done() or the time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (done()) return true;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) return false;
    // Short waits: some conditions are files that the script makes.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(milliseconds - elapsed, 50), QS_ALLINPUT);
  }
}

void Pump(DWORD milliseconds) {
  PumpUntil([] { return false; }, milliseconds);
}

bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The script's answer to a hand-shake file.
bool AwaitFile(const std::string& path) {
  return PumpUntil([&] { return FileExists(path); }, 30000);
}

void Touch(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A 16-bit mono wav of a fading tone.
std::vector<uint8_t> ToneWav(int rate, int milliseconds) {
  const uint32_t frames = static_cast<uint32_t>(rate) * milliseconds / 1000;
  std::vector<uint8_t> wav(44 + frames * 2);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
  std::memcpy(&wav[0], "RIFF", 4);
  put32(4, static_cast<uint32_t>(wav.size() - 8));
  std::memcpy(&wav[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, static_cast<uint32_t>(rate));
  put32(28, static_cast<uint32_t>(rate) * 2);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(&wav[36], "data", 4);
  put32(40, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    // A square-ish tone is enough: the checks listen to timing, not to music.
    const int16_t v = static_cast<int16_t>(((i / 25) % 2 ? 6000 : -6000) * static_cast<int>(frames - i) / frames);
    put16(44 + i * 2, static_cast<uint16_t>(v));
  }
  return wav;
}

class FileSource final : public Mp3Source {
 public:
  explicit FileSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Read(void* buffer, size_t count) override {
    const size_t n = std::min(count, bytes_.size() - position_);
    if (n > 0) std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return static_cast<int64_t>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : bytes_.size();
    if (base + offset < 0 || base + offset > static_cast<int64_t>(bytes_.size())) return -1;
    return position_ = static_cast<size_t>(base + offset);
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

// The length of an mp3 in milliseconds, by decoding it.
DWORD Mp3Milliseconds(const std::string& path) {
  FileSource source(ReadAll(path));
  Mp3Decoder decoder(source);
  if (!decoder.Open()) return 0;
  std::vector<uint8_t> buffer(65536);
  uint64_t bytes = 0;
  for (Mp3Decoder::Status status = Mp3Decoder::Status::Ok; status == Mp3Decoder::Status::Ok;) {
    bytes += decoder.Decode(buffer.data(), buffer.size(), status);
  }
  return static_cast<DWORD>(bytes / decoder.Format().FrameBytes() * 1000 / decoder.Format().sampleRate);
}

bool HeldAgainstWriters(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return true;
  CloseHandle(h);
  return false;
}

void MediaPlayerPlaysAWav(HWND window, const std::string& dir) {
  const std::string wav = dir + "\\beep.wav";
  WriteAll(wav, ToneWav(22050, 800));
  TMediaPlayer player(window);
  bool notified = false;
  MciNotifyValue value = MciNotifyValue::Failure;
  MciMode mode = MciMode::Unknown;
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != MM_MCINOTIFY) return false;
    if (player.TranslateNotify(wParam, lParam, value)) {
      mode = player.Mode();
      notified = true;
    }
    return true;
  };
  player.SetFileName(wav);
  try {
    player.Open();
    const DWORD start = GetTickCount();
    player.Play();
    Check(PumpUntil([&] { return notified; }, 10000), "media player: the end of the wav is notified");
    const DWORD took = GetTickCount() - start;
    Check(value == MciNotifyValue::Successful, "media player: notify value successful");
    Check(mode == MciMode::Stopped, "media player: mode stopped at the end");
    // Played in real time (no faster than the wav lasts); how much longer it
    // takes depends on the machine, and the wait above is the ceiling.
    std::printf("[ figure ] media player: 0.8 s of wav took %lu ms\n", static_cast<unsigned long>(took));
    Check(took >= 700, "media player: 0.8 s of wav took at least 700 ms");
  } catch (const std::exception& e) {
    Check(false, std::string("media player: ") + e.what());
  }
  player.Close();
  Check(!HeldAgainstWriters(wav), "media player: Close lets go of the file");
  // The wave driver's playing thread may still be on its way out of the driver
  // when the end is notified and the device closed: the driver must stay.
  Check(GetModuleHandleA("mciwave.dll") != nullptr, "media player: the wave driver stays loaded after Close");
  try {
    TMediaPlayer refusing(window);
    refusing.SetFileName(dir + "\\missing.wav");
    refusing.Open();
    Check(false, "media player: a missing file is refused");
  } catch (const EMCIDeviceError& e) {
    Check(true, std::string("media player: a missing file is refused: ") + e.what());
  }
  onMessage = nullptr;
}

void Mp3PlayerPlaysToTheEnd(HWND window, const std::string& mp3) {
  const DWORD length = Mp3Milliseconds(mp3);
  Check(length > 500, "mp3 decodes to " + std::to_string(length) + " ms");
  TMP3Player player(window);
  std::vector<int32_t> reasons;
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != TMP3Player::EndMessage()) return false;
    int32_t reason = -1;
    if (player.TakeEndReport(wParam, lParam, reason)) reasons.push_back(reason);
    return true;
  };
  const DWORD start = GetTickCount();
  player.SetFileName(mp3);
  Check(player.Playing(), "mp3 player: setting the file name starts playing");
  player.Play();  // already playing: nothing happens
  Check(PumpUntil([&] { return !reasons.empty(); }, length + 10000), "mp3 player: the end is reported");
  const DWORD took = GetTickCount() - start;
  Check(reasons.size() == 1 && reasons[0] == kMp3EndedNaturally, "mp3 player: reason 0 at the natural end");
  Check(took + 100 >= length && took < length + 2000,
        "mp3 player: " + std::to_string(length) + " ms of mp3 took " + std::to_string(took) + " ms");
  Check(HeldAgainstWriters(mp3), "mp3 player: the file stays shut to writers after the end");
  Pump(300);
  Check(reasons.size() == 1, "mp3 player: one report only");
  player.SetFileName("");
  Check(!HeldAgainstWriters(mp3), "mp3 player: an empty file name lets go of the file");
  onMessage = nullptr;
}

void Mp3PlayerDestroyedMidTrack(HWND window, const std::string& dir, const std::string& mp3) {
  auto player = std::make_unique<TMP3Player>(window);
  std::string endMessages;
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != TMP3Player::EndMessage()) return false;
    endMessages += " (playback " + std::to_string(wParam) + ", reason " + std::to_string(lParam) + ")";
    return true;
  };
  player->SetFileName(mp3);
  Pump(700);
  Touch(dir + "\\mp3-playing");
  Check(AwaitFile(dir + "\\checked-playing"), "mp3 player: the script saw it playing");
  const DWORD start = GetTickCount();
  player->Destroy();
  const DWORD took = GetTickCount() - start;
  // At once, not at the end of the twelve-second track: the ceiling leaves room
  // for a loaded machine.
  std::printf("[ figure ] mp3 player: Destroy returned after %lu ms\n", static_cast<unsigned long>(took));
  Check(took < 3000, "mp3 player: Destroy returned within 3 s, not at the end of the track");
  Touch(dir + "\\mp3-destroyed");
  Check(AwaitFile(dir + "\\checked-destroyed"), "mp3 player: the script saw it silent");
  player.reset();
  Pump(500);
  Check(endMessages.empty(), "mp3 player: no end report" + endMessages);
  onMessage = nullptr;
}

// A package whose tracks share one sound file plays on from track to track:
// each player lets go of the file before the next track is written over it.
void ShowMusicPlaysTracksThatShareAFile(HWND window, const std::string& dir, const std::string& mp3,
                                        uint16_t kind) {
  const std::string label = kind == 0 ? "show music, two mp3 tracks" : "show music, two wav tracks";
  const std::vector<uint8_t> track = kind == 0 ? ReadAll(mp3) : ToneWav(22050, 600);
  PackageHeader header;
  header.SetSoundCount(2);
  header.SetSoundContinue(1);
  std::vector<uint8_t> package(header.bytes.begin(), header.bytes.end());
  package.resize(SoundEntryPosition(2));
  for (int i = 0; i < 2; ++i) {
    DirectoryEntry entry;
    entry.SetKind(kind);
    entry.SetOffset(static_cast<int32_t>(package.size()));
    entry.SetSize(static_cast<int32_t>(track.size()));
    std::copy(entry.bytes.begin(), entry.bytes.end(), package.begin() + SoundEntryPosition(i));
    package.insert(package.end(), track.begin(), track.end());
  }
  WriteAll(dir + "\\show.mpf", package);
  SaverComm comm(SystemFileAccess());
  Check(comm.OpenPackage(dir + "\\show.scr"), label + ": package opened");
  int writes = 0;
  ShowMusicWin32 music(window, comm.Header(), [&](int32_t i) {
    ++writes;
    return comm.ExtractSoundTrack(i);
  });
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    return music.HandleMessage(message, wParam, lParam, result);
  };
  music.PrepareFirstTrack();
  music.Start();
  const bool third = PumpUntil([&] { return writes >= 3 || music.Music().Ended(); }, 15000);
  Check(third && writes >= 3 && !music.Music().Ended(),
        label + ": a third track follows (" + std::to_string(writes) + " written)");
  music.Stop();
  onMessage = nullptr;
}

int RunTest(const std::string& dir, const std::string& mp3, const std::string& longMp3) {
  const UINT devices = waveOutGetNumDevs();
  Check(devices > 0, "wave output devices: " + std::to_string(devices));
  if (devices == 0) return 1;
  HWND window = MakeWindow();
  MediaPlayerPlaysAWav(window, dir);
  Mp3PlayerPlaysToTheEnd(window, mp3);
  Mp3PlayerDestroyedMidTrack(window, dir, longMp3);
  ShowMusicPlaysTracksThatShareAFile(window, dir, mp3, 0);
  ShowMusicPlaysTracksThatShareAFile(window, dir, mp3, 1);
  DestroyWindow(window);
  return failures == 0 ? 0 : 1;
}

// The show's pattern between wav tracks, many times over: the end of play is
// notified, and the device is closed at once, while the device's own playing
// thread may still be on its way out.
int RunWavLoop(const std::string& dir, int rounds) {
  const std::string wav = dir + "\\loop.wav";
  WriteAll(wav, ToneWav(22050, 60));
  HWND window = MakeWindow();
  TMediaPlayer player(window);
  bool notified = false;
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    MciNotifyValue value;
    if (message != MM_MCINOTIFY) return false;
    if (player.TranslateNotify(wParam, lParam, value) && value == MciNotifyValue::Successful &&
        player.Mode() == MciMode::Stopped) {
      player.Close();
      notified = true;
    }
    return true;
  };
  player.SetFileName(wav);
  int done = 0;
  for (; done < rounds; ++done) {
    notified = false;
    try {
      player.Open();
      player.Play();
    } catch (const std::exception& e) {
      std::printf("round %d: %s\n", done, e.what());
      break;
    }
    if (!PumpUntil([&] { return notified; }, 10000)) {
      std::printf("round %d: no end notified\n", done);
      break;
    }
    if (done % 50 == 0) {
      std::printf("round %d\n", done);
      std::fflush(stdout);
    }
  }
  onMessage = nullptr;
  DestroyWindow(window);
  std::printf("%d rounds\n", done);
  return done == rounds ? 0 : 1;
}

uint64_t ProcessorMilliseconds() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  auto ticks = [](const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  return (ticks(kernel) + ticks(user)) / 10000;
}

// A .wav plays through the media player, for comparison: what the sound path
// costs without any decoding of ours.
int RunCpu(const std::string& file) {
  HWND window = MakeWindow();
  TMP3Player player(window);
  TMediaPlayer media(window);
  bool ended = false;
  onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) {
    int32_t reason = -1;
    MciNotifyValue value;
    if (message == TMP3Player::EndMessage() && player.TakeEndReport(wParam, lParam, reason)) ended = true;
    if (message == MM_MCINOTIFY && media.TranslateNotify(wParam, lParam, value)) ended = true;
    return message == TMP3Player::EndMessage() || message == MM_MCINOTIFY;
  };
  const uint64_t cpuStart = ProcessorMilliseconds();
  const DWORD start = GetTickCount();
  if (MciDeviceType(file) == "waveaudio") {
    media.SetFileName(file);
    media.Open();
    media.Play();
  } else {
    player.SetFileName(file);
  }
  PumpUntil([&] { return ended; }, 600000);
  const DWORD wall = GetTickCount() - start;
  const uint64_t cpu = ProcessorMilliseconds() - cpuStart;
  std::printf("played %lu ms, processor %llu ms, %.2f %% of one core\n", static_cast<unsigned long>(wall),
              static_cast<unsigned long long>(cpu), wall ? 100.0 * cpu / wall : 0.0);
  return ended ? 0 : 1;
}

// The show starts its music right after showing its window and before its
// message loop: once the loop has handled a message posted to the window, the
// music has started, or never will.
int RunShown(const std::string& file) {
  HWND show = nullptr;
  if (!PumpUntil([&] { return (show = FindWindowA("PavonixFullScreen", nullptr)) != nullptr && IsWindowVisible(show); },
                 60000)) {
    std::printf("no show window\n");
    return 1;
  }
  if (!e2e::PostedMessagesHandled(show, std::chrono::milliseconds(10000))) {
    std::printf("the show window does not answer\n");
    return 1;
  }
  std::printf("%s\n", HeldAgainstWriters(file) ? "held" : "free");
  return 0;
}

}  // namespace
}  // namespace pavonix

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "devices") {
    std::printf("%u\n", waveOutGetNumDevs());
    return 0;
  }
  if (mode == "test" && argc == 5) return pavonix::RunTest(argv[2], argv[3], argv[4]);
  if (mode == "cpu" && argc == 3) return pavonix::RunCpu(argv[2]);
  if (mode == "wavloop" && argc == 4) return pavonix::RunWavLoop(argv[2], std::atoi(argv[3]));
  if (mode == "shown" && argc == 3) return pavonix::RunShown(argv[2]);
  std::fprintf(stderr, "usage: music_players_probe devices | test DIR MP3 LONG | cpu FILE | wavloop DIR N | shown FILE\n");
  return 2;
}
