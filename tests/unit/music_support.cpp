/*
 * Builds the fakes for the music tests. MakePackage writes a package header holding the sound
 * settings, a directory of sound entries and each track's payload. FakeShow puts that package into
 * in-memory files, opens it and builds a BackgroundMusic whose environment calls back into the
 * FakeShow: writing a track counts it, and can delete the file to act as a vanished file. The fake
 * players open sound files with read sharing, so a holder without sharing makes their opens fail.
 */
#include "tests/unit/music_support.h"

#include <stdexcept>

#include "engine/package/mpf_format.h"

namespace pavonix::test {
namespace {

const char* const kEngine = "C:\\Saver\\Show.scr";
const char* const kPackage = "C:\\Saver\\Show.mpf";

// The directory's space is reserved first by resizing to the end of the last entry; each payload
// is then appended and its entry written in its slot. For example, track 0's payload "track 0" is
// 7 bytes and starts at SoundEntryPosition(count).
std::vector<uint8_t> MakePackage(const ShowSettings& settings) {
  PackageHeader header;
  header.SetSoundCount(static_cast<uint16_t>(settings.kinds.size()));
  header.SetFirstSoundOnly(settings.firstSoundOnly);
  header.SetSoundContinue(settings.soundContinue);
  header.SetSoundOff(settings.soundOff);
  std::vector<uint8_t> bytes(header.bytes.begin(), header.bytes.end());
  bytes.resize(SoundEntryPosition(static_cast<int64_t>(settings.kinds.size())));
  for (size_t i = 0; i < settings.kinds.size(); ++i) {
    const std::string payload = TrackPayload(static_cast<int32_t>(i));
    DirectoryEntry entry;
    entry.SetKind(settings.kinds[i]);
    // The offset is taken before the insert, so it points at this payload's first byte.
    entry.SetOffset(static_cast<int32_t>(bytes.size()));
    entry.SetSize(static_cast<int32_t>(payload.size()));
    std::copy(entry.bytes.begin(), entry.bytes.end(), bytes.begin() + SoundEntryPosition(static_cast<int64_t>(i)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
  }
  return bytes;
}

// Opens a sound file the way a player does (others may read, nobody may write)
// and gives its content.
std::unique_ptr<FileHandle> OpenSound(MemoryFileAccess& files, const std::string& path, std::string& content) {
  auto file = files.OpenRead(path, FileShare::Read);
  content.clear();
  // When the file cannot be opened, a null handle comes back and content stays empty.
  if (!file) return file;
  content.resize(static_cast<size_t>(file->Size()));
  file->Read(content.data(), content.size());
  return file;
}

}  // namespace

std::string TrackPayload(int32_t track) { return "track " + std::to_string(track); }

void FakeMp3Player::SetFileName(const std::string& fileName) {
  log_.push_back("mp3 file " + fileName);
  // The previous file is released before the new one opens, so the old track no longer holds the
  // file.
  file_.reset();
  playing = false;
  if (fileName.empty()) return;
  file_ = OpenSound(files_, fileName, content);
  // In this fake, setting a file that opens starts it playing at once.
  playing = file_ != nullptr;
}

void FakeMp3Player::Play() {
  log_.push_back("mp3 play");
  if (file_) playing = true;
}

void FakeMp3Player::Destroy() {
  log_.push_back("mp3 destroy");
  file_.reset();
  playing = false;
  destroyed = true;
}

void FakeMediaPlayer::SetFileName(const std::string& fileName) {
  log_.push_back("media file " + fileName);
  fileName_ = fileName;
}

void FakeMediaPlayer::Open() {
  log_.push_back("media open");
  device_.reset();
  playing = false;
  device_ = OpenSound(files_, fileName_, content);
  // A failed open is reported as the MCI error a real device would throw.
  if (!device_) throw EMCIDeviceError("The specified file cannot be played on the specified MCI device.");
}

void FakeMediaPlayer::Play() {
  log_.push_back("media play");
  if (device_) playing = true;
}

void FakeMediaPlayer::Close() {
  log_.push_back("media close");
  device_.reset();
  playing = false;
}

// owned is built by a lambda inside the initializer list; it takes &comm.Header() at once, so comm
// must already be constructed by then.
FakeShow::FakeShow(const ShowSettings& settings)
    : waveDevices(settings.waveDevices),
      random(settings.seed),
      owned([this] {
        MusicEnvironment environment;
        environment.header = &comm.Header();
        environment.extractSoundTrack = [this](int32_t track) {
          std::string path = comm.ExtractSoundTrack(track);
          // Every write-out of a track is counted, including repeats, so tests can check whether a
          // file was reused.
          ++writes[track];
          if (deleteAfterWrite) files.Remove(path);
          return path;
        };
        environment.fileExists = [this](const std::string& path) { return files.Exists(path); };
        environment.waveOutDeviceCount = [this] { return waveDevices; };
        environment.random = &random;
        environment.mp3Player = &mp3;
        environment.mediaPlayer = &media;
        return std::make_unique<BackgroundMusic>(environment);
      }()),
      music(*owned) {
  // The package must be in files before OpenPackage runs; if it is not found, the constructor
  // throws.
  files.SetFile(kPackage, MakePackage(settings));
  if (!comm.OpenPackage(kEngine)) throw std::logic_error("the fake package is missing");
}

// Reports a natural end to whichever player is playing, checking mp3 first, and returns the track
// that ended, or -1 when nothing was playing.
int32_t FakeShow::FinishTrack() {
  const int32_t track = music.CurrentTrack();
  if (mp3.playing) {
    mp3.playing = false;
    music.MP3PlayerEndPlay(kMp3EndedNaturally);
  } else if (media.playing) {
    media.playing = false;
    music.SaverMediaPlayerNotify(MciNotifyValue::Successful, MciMode::Stopped);
  } else {
    return -1;
  }
  return track;
}

std::vector<int32_t> FakeShow::PlayOn(int limit) {
  std::vector<int32_t> played;
  // Stops at limit or at the first moment nothing is playing, so the result can be shorter than
  // limit.
  for (int i = 0; i < limit && AnythingPlaying(); ++i) played.push_back(FinishTrack());
  return played;
}

// Holding the package with no sharing makes every other open of it fail until the holder is
// released.
void FakeShow::HoldPackage() { packageHolder_ = files.OpenRead(kPackage, FileShare::None); }

}  // namespace pavonix::test
