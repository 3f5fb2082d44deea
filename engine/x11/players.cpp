/*
 * Plays one PcmSource on a thread of its own in Playback, which writes it to a PcmStream in 50 ms
 * chunks and then waits for the server to drain before reporting how it ended. FileMp3Player feeds
 * it an MP3 decoder reading a stdio file, and FileMediaPlayer feeds it a WAVE file's data, or
 * reports a skipped MIDI track without a playback. The end callback posts to the loop; each player
 * numbers its playbacks, drops reports whose number is stale, and clears a shared pointer to
 * itself so that late reports find no player.
 */
#include "engine/x11/players.h"

#include <chrono>
#include <vector>

#include "engine/package/std_file_access.h"
#include "engine/show/mp3_decoder.h"
#include "engine/show/music.h"
#include "engine/x11/wav_reader.h"

namespace pavonix::x11 {
namespace {

// 50 ms a write: the thread notices a stop within about that, while the server
// keeps a few writes queued (pulse_output.cpp) against a busy moment.
constexpr int32_t kChunkMilliseconds = 50;
// What remains queued at the end counts as played once it is this short.
constexpr int64_t kPlayedMicroseconds = 5000;
// The server's word on what is queued is trusted for this much longer than the
// track's last write could take; a server that never says "played" cannot hold
// the music back for ever.
constexpr int64_t kDrainGraceMicroseconds = 1000000;
// The drain is polled this often, or sooner when less than this is pending.
constexpr auto kDrainPoll = std::chrono::milliseconds(10);

class FileMp3Source final : public PcmSource, private Mp3Source {
 public:
  // The decoder pulls its bytes through this object's private Read and Seek; file_ is declared
  // first, so it is set before the decoder is built. The player owns and closes the file.
  explicit FileMp3Source(std::FILE* file) : file_(file), decoder_(*this) {}
  bool Open(PcmSpec& spec) override {
    // Rewinding first makes each Play of the same file start at its beginning.
    if (fseeko(file_, 0, SEEK_SET) != 0 || !decoder_.Open()) return false;
    spec = PcmSpec{SampleFormat::S16LE, decoder_.Format().sampleRate, decoder_.Format().channels};
    return true;
  }
  size_t Read(uint8_t* buffer, size_t size, Status& status) override {
    Mp3Decoder::Status s = Mp3Decoder::Status::Ok;
    const size_t n = decoder_.Decode(buffer, size, s);
    status = s == Mp3Decoder::Status::Ok ? Status::Ok : s == Mp3Decoder::Status::End ? Status::End : Status::Failed;
    return n;
  }

 private:
  int64_t Read(void* buffer, size_t count) override {
    const size_t n = std::fread(buffer, 1, count, file_);
    // Returns -1 only for a read error with nothing read, and 0 at end of file.
    return n == 0 && std::ferror(file_) ? -1 : static_cast<int64_t>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
    return static_cast<int64_t>(ftello(file_));
  }

  std::FILE* file_;
  Mp3Decoder decoder_;
};

class WavSource final : public PcmSource {
 public:
  WavSource(FileHandle& file, const WavLayout& layout) : file_(file), layout_(layout) {}
  bool Open(PcmSpec& spec) override {
    spec = layout_.spec;
    // left_ counts the data chunk's bytes not yet read; the handle belongs to the player.
    left_ = layout_.dataBytes;
    return file_.Seek(layout_.dataOffset);
  }
  size_t Read(uint8_t* buffer, size_t size, Status& status) override {
    const size_t frame = static_cast<size_t>(layout_.spec.FrameBytes());
    size_t want = std::min<size_t>(size, static_cast<size_t>(left_));
    // Only whole frames are read: with 4-byte frames and 10 bytes left, 8 are read. Run has
    // already refused a frame size of zero.
    want -= want % frame;
    const size_t got = file_.Read(buffer, want);
    left_ -= static_cast<int64_t>(got);
    // A short read fails; less than a frame left ends the track, so a partial frame at the end is
    // never played.
    status = got < want ? Status::Failed : left_ < static_cast<int64_t>(frame) ? Status::End : Status::Ok;
    return got - got % frame;
  }

 private:
  FileHandle& file_;
  WavLayout layout_;
  int64_t left_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------
// Playback

Playback::Playback(PcmOutput& output, std::unique_ptr<PcmSource> source, std::function<void(PlaybackEnd)> onEnd)
    : output_(output), source_(std::move(source)) {
  thread_ = std::thread([this, onEnd = std::move(onEnd)] {
    const PlaybackEnd end = Run();
    // finished_ is set before onEnd, so a report that reaches the loop already sees the playback
    // finished.
    finished_ = true;
    if (onEnd) onEnd(end);
  });
}

Playback::~Playback() {
  // Run checks stop_ between chunks and while draining, so the join waits for the current Read or
  // Write and for onEnd.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

PlaybackEnd Playback::Run() {
  PcmSpec spec;
  if (!source_->Open(spec) || spec.FrameBytes() <= 0 || spec.rate <= 0) return PlaybackEnd::Failed;
  // The stream goes when this returns, silencing what it still holds.
  const std::unique_ptr<PcmStream> stream = output_.Open(spec);
  if (!stream) return PlaybackEnd::Failed;

  // At 44100 Hz this is 2205 frames, or 8820 bytes for 16-bit stereo; max(frames, 1) keeps a rate
  // under 20 Hz from giving an empty chunk.
  const size_t frames = static_cast<size_t>(spec.rate) * kChunkMilliseconds / 1000;
  std::vector<uint8_t> chunk(std::max<size_t>(frames, 1) * static_cast<size_t>(spec.FrameBytes()));
  bool anySound = false;
  for (;;) {
    if (stop_) return PlaybackEnd::Stopped;
    PcmSource::Status status = PcmSource::Status::Ok;
    const size_t bytes = source_->Read(chunk.data(), chunk.size(), status);
    // Bytes that arrive together with End or Failed are still written first.
    if (bytes > 0) {
      if (!stream->Write(chunk.data(), bytes)) return PlaybackEnd::Failed;
      anySound = true;
    }
    if (status == PcmSource::Status::Failed) return PlaybackEnd::Failed;
    if (status == PcmSource::Status::End) break;
  }
  // A file without a single sound is no track that ended: reporting a natural end
  // would have the show replay it over and over.
  if (!anySound) return PlaybackEnd::Failed;

  // The end is reported once the last write has been heard, not when it was queued.
  const auto started = std::chrono::steady_clock::now();
  const int64_t first = stream->PendingMicroseconds();
  // A server answering -1 gets only the grace as its limit, and -1 also ends the wait at once.
  const auto limit = std::chrono::microseconds(std::max<int64_t>(first, 0) + kDrainGraceMicroseconds);
  for (;;) {
    if (stop_) return PlaybackEnd::Stopped;
    const int64_t pending = stream->PendingMicroseconds();
    if (pending <= kPlayedMicroseconds || std::chrono::steady_clock::now() - started >= limit) break;
    // The sleep is never longer than what remains: with 8000 µs pending, it is 8 ms.
    std::this_thread::sleep_for(std::min<std::chrono::microseconds>(kDrainPoll, std::chrono::microseconds(pending)));
  }
  return PlaybackEnd::Played;
}

// ---------------------------------------------------------------------------------
// FileMp3Player

FileMp3Player::FileMp3Player(PcmOutput& output, PostToLoop post, std::function<void(int32_t)> onEndPlay)
    : output_(output),
      post_(std::move(post)),
      onEndPlay_(std::move(onEndPlay)),
      self_(std::make_shared<FileMp3Player*>(this)) {}

FileMp3Player::~FileMp3Player() { Destroy(); }

void FileMp3Player::StopPlayback() { playback_.reset(); }

void FileMp3Player::SetFileName(const std::string& fileName) {
  if (destroyed_) return;
  StopPlayback();
  // With an empty name no new generation follows, so a playback still running when it was stopped
  // reports kMp3StoppedByCall to onEndPlay_.
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (fileName.empty()) return;
  file_ = std::fopen(fileName.c_str(), "rbe");
  if (file_ == nullptr) {
    // A fresh generation drops earlier reports; the failure itself still arrives later, through
    // the loop.
    Report(++generation_, kMp3PlaybackFailed);
    return;
  }
  Play();
}

void FileMp3Player::Play() {
  if (destroyed_ || file_ == nullptr || Playing()) return;
  // A finished playback is still held here; resetting it joins its thread before the next one
  // starts.
  StopPlayback();
  const uint32_t generation = ++generation_;
  // Each playback gets a new source over the same FILE, and the source rewinds it.
  playback_ = std::make_unique<Playback>(output_, std::make_unique<FileMp3Source>(file_), [this, generation](PlaybackEnd end) {
    Report(generation, end == PlaybackEnd::Played    ? kMp3EndedNaturally
                       : end == PlaybackEnd::Stopped ? kMp3StoppedByCall
                                                     : kMp3PlaybackFailed);
  });
}

void FileMp3Player::Destroy() {
  if (destroyed_) return;
  // From here on, destroyed_ makes later calls and queued reports do nothing, and clearing *self_
  // leaves reports posted afterwards with no player.
  destroyed_ = true;
  StopPlayback();
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  *self_ = nullptr;
}

void FileMp3Player::Report(uint32_t generation, int32_t reason) {
  // Runs on the playback's thread (or the loop's, for a file that cannot be
  // opened): the report itself is handed to the loop.
  std::weak_ptr<FileMp3Player*> self = self_;
  post_([self, generation, reason] {
    const auto alive = self.lock();
    FileMp3Player* player = alive ? *alive : nullptr;
    // Reports from an earlier playback, or posted after Destroy or teardown, are dropped.
    if (player == nullptr || player->destroyed_ || generation != player->generation_) return;
    if (player->onEndPlay_) player->onEndPlay_(reason);
  });
}

// ---------------------------------------------------------------------------------
// FileMediaPlayer

FileMediaPlayer::FileMediaPlayer(PcmOutput& output, PostToLoop post,
                                 std::function<void(MciNotifyValue, bool)> onNotify)
    : output_(output),
      post_(std::move(post)),
      onNotify_(std::move(onNotify)),
      self_(std::make_shared<FileMediaPlayer*>(this)) {}

FileMediaPlayer::~FileMediaPlayer() {
  Close();
  *self_ = nullptr;
}

void FileMediaPlayer::Open() {
  Close();
  const std::string extension = LowerCaseExtension(fileName_);
  // A MIDI track opens without a file; any extension but .wav is refused before the file is
  // touched.
  if (extension == ".mid" || extension == ".rmi") {
    kind_ = Kind::Midi;
    return;
  }
  if (extension != ".wav") throw EMCIDeviceError(fileName_ + ": no player for '" + extension + "' files");
  static StdFileAccess files;
  file_ = files.OpenRead(fileName_, FileShare::Read);
  if (!file_) throw EMCIDeviceError(fileName_ + ": cannot be opened");
  std::string problem;
  // The header is checked now so that Open can throw; the layout is read again at each Play.
  if (!ReadWavLayout(*file_, problem)) {
    file_.reset();
    throw EMCIDeviceError(fileName_ + ": " + problem);
  }
  kind_ = Kind::Wave;
}

void FileMediaPlayer::Play() {
  if (kind_ == Kind::None) throw EMCIDeviceError("no file is open");
  // Resetting joins the previous playback; its Stopped end sends no report.
  playback_.reset();
  const uint32_t generation = ++generation_;
  if (kind_ == Kind::Midi) {
    // The skipped end is posted, so it arrives on the loop after Play returns.
    Report(generation, MciNotifyValue::Successful, true);
    return;
  }
  std::string problem;
  const auto layout = ReadWavLayout(*file_, problem);
  if (!layout) throw EMCIDeviceError(fileName_ + ": " + problem);
  playback_ = std::make_unique<Playback>(output_, std::make_unique<WavSource>(*file_, *layout),
                                         [this, generation](PlaybackEnd end) {
                                           if (end == PlaybackEnd::Stopped) return;
                                           Report(generation,
                                                  end == PlaybackEnd::Played ? MciNotifyValue::Successful
                                                                             : MciNotifyValue::Failure,
                                                  false);
                                         });
}

void FileMediaPlayer::Close() {
  // Reports of what played before are dropped from now on.
  ++generation_;
  // The reset comes after the increment, so a report the stopping thread posts carries the old
  // number.
  playback_.reset();
  file_.reset();
  kind_ = Kind::None;
}

void FileMediaPlayer::Report(uint32_t generation, MciNotifyValue value, bool skipped) {
  std::weak_ptr<FileMediaPlayer*> self = self_;
  post_([self, generation, value, skipped] {
    const auto alive = self.lock();
    FileMediaPlayer* player = alive ? *alive : nullptr;
    // No destroyed flag is needed: Close's new generation and the cleared self pointer drop stale
    // reports.
    if (player == nullptr || generation != player->generation_) return;
    if (player->onNotify_) player->onNotify_(value, skipped);
  });
}

}  // namespace pavonix::x11
