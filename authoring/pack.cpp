#include "authoring/pack.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "authoring/authoring_error.h"
#include "authoring/file_work.h"
#include "authoring/ordered_work.h"
#include "engine/package/jpeg_decoder.h"
#include "engine/package/package_io.h"

namespace pavonix::authoring {
namespace {

constexpr int64_t kPackageLimit = int64_t{1} << 31;  // offsets and sizes are signed 32-bit
constexpr size_t kMaxPerKind = 65535;

// An input that passed the checks, with its place in the request.
struct Input {
  size_t index = 0;
  std::string path;
  InputKind kind = InputKind::Unknown;
  uint16_t soundKind = 0;
  int64_t size = 0;
};

// A problem of one input rather than of the package: under LeaveOut the input
// is left out and the job goes on.
class InputProblem : public AuthoringError {
 public:
  using AuthoringError::AuthoringError;
};

class Checker {
 public:
  Checker(const PackRequest& request, PackResult& result) : request_(request), result_(result) {}

  // Stop raises the problem at once; LeaveOut records it.
  void Refuse(size_t index, const std::string& reason) {
    if (request_.onRefusal == OnRefusal::Stop) throw AuthoringError(request_.inputs[index], reason);
    result_.inputs[index].outcome = InputOutcome::Refused;
    result_.inputs[index].reason = reason;
  }
  bool Refused(size_t index) const { return result_.inputs[index].outcome == InputOutcome::Refused; }

 private:
  const PackRequest& request_;
  PackResult& result_;
};

// Every input is of a known type, can be opened and is small enough.
std::vector<Input> CheckInputs(FileAccess& files, const PackRequest& request, PackResult& result) {
  Checker checker(request, result);
  // Types and counts first: they need no file opened.
  size_t slides = 0, sounds = 0;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    const InputKind kind = KindOfInput(request.inputs[i]);
    result.inputs[i].kind = kind;
    if (kind == InputKind::Unknown) {
      checker.Refuse(i, "unknown file type (expected .jpg, .jpeg, .png, .mp3, .wav, .mid or .rmi)");
      continue;
    }
    const bool slide = kind != InputKind::Sound;
    if (++(slide ? slides : sounds) > kMaxPerKind) {
      --(slide ? slides : sounds);
      checker.Refuse(i, std::string("more than 65535 ") + (slide ? "slides" : "sound tracks"));
    }
  }

  std::vector<Input> accepted;
  for (size_t i = 0; i < request.inputs.size(); ++i) {
    if (checker.Refused(i)) continue;
    Input in;
    in.index = i;
    in.path = request.inputs[i];
    in.kind = result.inputs[i].kind;
    in.soundKind = in.kind == InputKind::Sound ? SoundKindOf(in.path) : 0;
    const auto file = files.OpenRead(in.path, FileShare::Read);
    if (!file) {
      checker.Refuse(i, "cannot open the file");
      continue;
    }
    in.size = file->Size();
    if (in.size < 0) {
      checker.Refuse(i, "cannot read the file");
    } else if (in.size >= kPackageLimit) {
      checker.Refuse(i, "too large for a package");
    } else {
      accepted.push_back(std::move(in));
    }
  }
  return accepted;
}

class PackageWriter {
 public:
  PackageWriter(FileAccess& files, const std::string& out, const std::string& temporary, size_t entries)
      : files_(files), out_(out), temporary_(temporary), entries_(entries) {
    file_ = files.Create(temporary);
    if (!file_) throw AuthoringError(out, "cannot create " + temporary);
    at_ = static_cast<int64_t>(kHeaderSize + kEntrySize * entries);
    // The directory is known only at the end; its place is kept with zeros.
    const std::vector<uint8_t> zeros(static_cast<size_t>(at_), 0);
    Write(zeros.data(), zeros.size());
  }

  // The input's file as the next payload.  A problem reading it leaves the
  // package as it was before the call.
  void CopyFile(const Input& in, uint16_t kind) {
    const auto source = files_.OpenRead(in.path, FileShare::Read);
    if (!source || source->Size() != in.size) throw InputProblem(in.path, "changed while packing");
    const int64_t start = at_;
    Begin(kind, in.size);
    try {
      std::vector<uint8_t> piece(kCopyPieceSize);
      for (int64_t left = in.size; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
        if (source->Read(piece.data(), n) != n) throw InputProblem(in.path, "cannot read the file");
        Write(piece.data(), n);
        left -= static_cast<int64_t>(n);
      }
    } catch (const InputProblem&) {
      directory_.pop_back();
      at_ = start;
      rewound_ = true;
      if (!file_->Seek(start)) throw AuthoringError(out_, "cannot write the package");
      throw;
    }
  }

  void WriteBytes(const std::vector<uint8_t>& bytes) {
    Begin(0, static_cast<int64_t>(bytes.size()));
    Write(bytes.data(), bytes.size());
  }

  size_t Entries() const { return directory_.size(); }

  // Writes the header and the directory.  Returns the file that holds the
  // package: the temporary file, or, when inputs were left out, a second one
  // without the room their entries would have taken.
  std::string Finish(const PackageHeader& header, std::optional<TemporaryFile>& compacted) {
    if (directory_.size() == entries_ && !rewound_) {
      WriteHead(*file_, header, 0);
      if (!file_->Seek(0) || file_->Size() != at_) throw AuthoringError(out_, "cannot write the package");
      file_.reset();
      return temporary_;
    }
    // Payloads move forward by the room of the entries left out.
    const int64_t payloads = static_cast<int64_t>(kHeaderSize + kEntrySize * entries_);
    const int64_t shift = static_cast<int64_t>(kEntrySize * (entries_ - directory_.size()));
    for (DirectoryEntry& e : directory_) e.SetOffset(static_cast<int32_t>(e.Offset() - shift));
    compacted.emplace(temporary_ + "2");
    const auto target = files_.Create(compacted->Path());
    if (!target) throw AuthoringError(out_, "cannot create " + compacted->Path());
    WriteHead(*target, header, 0);
    if (!file_->Seek(payloads)) throw AuthoringError(out_, "cannot write the package");
    std::vector<uint8_t> piece(kCopyPieceSize);
    for (int64_t left = at_ - payloads; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
      if (file_->Read(piece.data(), n) != n) throw AuthoringError(out_, "cannot write the package");
      if (target->Write(piece.data(), n) != n) {
        throw AuthoringError(out_, "cannot write the package (disk full?)");
      }
      left -= static_cast<int64_t>(n);
    }
    at_ -= shift;
    if (target->Size() != at_) throw AuthoringError(out_, "cannot write the package");
    file_.reset();
    return compacted->Path();
  }

  int64_t Size() const { return at_; }

 private:
  void WriteHead(FileHandle& file, const PackageHeader& header, int64_t position) {
    std::vector<uint8_t> head(header.bytes.begin(), header.bytes.end());
    for (const DirectoryEntry& e : directory_) head.insert(head.end(), e.bytes.begin(), e.bytes.end());
    if (!file.Seek(position)) throw AuthoringError(out_, "cannot write the package");
    if (file.Write(head.data(), head.size()) != head.size()) {
      throw AuthoringError(out_, "cannot write the package (disk full?)");
    }
  }
  void Begin(uint16_t kind, int64_t size) {
    if (at_ + size >= kPackageLimit) {
      throw AuthoringError(out_, "the package would take more than " + std::to_string(kPackageLimit - 1) +
                                     " bytes; a package must stay below 2147483648 bytes");
    }
    DirectoryEntry e;
    e.SetKind(kind);
    e.SetOffset(static_cast<int32_t>(at_));
    e.SetSize(static_cast<int32_t>(size));
    directory_.push_back(e);
    at_ += size;
  }
  void Write(const void* data, size_t size) {
    if (file_->Write(data, size) != size) throw AuthoringError(out_, "cannot write the package (disk full?)");
  }

  FileAccess& files_;
  const std::string& out_;
  std::string temporary_;
  size_t entries_;
  std::unique_ptr<FileHandle> file_;
  std::vector<DirectoryEntry> directory_;
  int64_t at_ = 0;
  bool rewound_ = false;
};

InputOutcome OutcomeOf(PreparedSlide::Change change) {
  switch (change) {
    case PreparedSlide::Change::None: return InputOutcome::Kept;
    case PreparedSlide::Change::Turned: return InputOutcome::Turned;
    case PreparedSlide::Change::Reencoded: return InputOutcome::Reencoded;
    case PreparedSlide::Change::Scaled: return InputOutcome::Scaled;
    case PreparedSlide::Change::FromPng: return InputOutcome::FromPng;
    case PreparedSlide::Change::Converted: return InputOutcome::Converted;
    case PreparedSlide::Change::Composed: return InputOutcome::Composed;
  }
  return InputOutcome::Kept;
}

// One slide to make: one picture, or two side by side.
struct SlideJob {
  const Input* first = nullptr;
  const Input* second = nullptr;
};

// A slide prepared on a worker, or why it cannot be.  For a pair, second holds
// the second picture's facts (the slide is first's), or why it was refused
// while the first went in alone.
struct SlideWork {
  PreparedSlide slide;
  std::optional<std::string> refusal;
  std::optional<PreparedSlide> second;
  std::optional<std::string> secondRefusal;
};

// Two portrait photos in a row share a slide, where the options ask for pairs
// on a landscape screen.  The shapes come from the files' headers, so every
// job is known before any picture is decoded.
std::vector<SlideJob> SlideJobs(FileAccess& files, const std::vector<const Input*>& slides,
                                const SlideOptions& options, const CancelQuestion& cancelled) {
  std::vector<SlideJob> jobs;
  const bool pairs = options.fit && options.around == pictures::Around::Pair && pictures::PairsFit(*options.fit);
  std::vector<bool> portrait(slides.size(), false);
  if (pairs) {
    for (size_t i = 0; i < slides.size(); ++i) {
      ThrowIfCancelled(cancelled);
      const auto seen = SeenSize(files, slides[i]->path, options);
      portrait[i] = seen && pictures::IsPortrait(*seen);
    }
  }
  for (size_t i = 0; i < slides.size(); ++i) {
    if (portrait[i] && i + 1 < slides.size() && portrait[i + 1]) {
      jobs.push_back({slides[i], slides[i + 1]});
      ++i;
    } else {
      jobs.push_back({slides[i], nullptr});
    }
  }
  return jobs;
}

// Prepares a job's slide.  A pair whose one picture cannot be used gives the
// other its own slide.
SlideWork Prepare(FileAccess& files, const SlideJob& job, const SlideOptions& options, bool leaveOut) {
  SlideWork work;
  auto alone = [&](const Input& in, std::optional<std::string>& refusal) {
    try {
      return PrepareSlide(files, in.path, options);
    } catch (const AuthoringError& e) {
      if (!leaveOut) throw;
      refusal = e.Reason();
      return PreparedSlide{};
    }
  };
  if (!job.second) {
    work.slide = alone(*job.first, work.refusal);
    return work;
  }
  try {
    PreparedPair pair = PreparePair(files, job.first->path, job.second->path, options);
    work.slide = std::move(pair.first);
    work.second = std::move(pair.second);
    return work;
  } catch (const AuthoringError& e) {
    if (!leaveOut) throw;
    // Which one failed decides which one goes alone; each is tried again on its own.
    const bool firstFailed = e.Subject() == job.first->path;
    if (firstFailed) {
      work.refusal = e.Reason();
      work.second = alone(*job.second, work.secondRefusal);
    } else {
      work.slide = alone(*job.first, work.refusal);
      work.secondRefusal = e.Reason();
    }
  }
  return work;
}

// The facts of a prepared picture in its result.
void Record(InputResult& r, const PreparedSlide& slide) {
  r.size = slide.size;
  r.orientation = slide.orientation;
  r.outcome = OutcomeOf(slide.change);
  r.recoloured = slide.recoloured;
  r.arrangement = slide.arrangement;
  r.caption = slide.caption;
  r.notes = slide.notes;
}

}  // namespace

InputKind KindOfInput(std::string_view path) {
  if (HasExtension(path, ".jpg") || HasExtension(path, ".jpeg")) return InputKind::Jpeg;
  if (HasExtension(path, ".png")) return InputKind::Png;
  for (const char* picture : {".heic", ".heif", ".avif", ".webp"}) {
    if (HasExtension(path, picture)) return InputKind::Picture;
  }
  for (const char* sound : {".mp3", ".wav", ".mid", ".rmi"}) {
    if (HasExtension(path, sound)) return InputKind::Sound;
  }
  return InputKind::Unknown;
}

bool IsPictureKind(InputKind kind) {
  return kind == InputKind::Jpeg || kind == InputKind::Png || kind == InputKind::Picture;
}

uint16_t SoundKindOf(std::string_view path) {
  const char* const sounds[] = {".mp3", ".wav", ".mid", ".rmi"};
  for (uint16_t kind = 0; kind < 4; ++kind) {
    if (HasExtension(path, sounds[kind])) return kind;
  }
  return 0;
}

PackResult Pack(FileAccess& files, const PackRequest& request, const PackProgress& progress) {
  PackResult result;
  result.inputs.resize(request.inputs.size());
  const std::vector<Input> inputs = CheckInputs(files, request, result);
  ThrowIfCancelled(progress.cancelled);

  // Pictures change size only when they are converted; when none can be, the
  // size is known now and a package too large is refused before any work.
  const bool png = std::any_of(inputs.begin(), inputs.end(), [](const Input& in) {
    return in.kind == InputKind::Png || in.kind == InputKind::Picture;
  });
  if (!(request.slides.fit || request.slides.upright || png || Composes(request.slides))) {
    int64_t total = static_cast<int64_t>(kHeaderSize + kEntrySize * inputs.size());
    for (const Input& in : inputs) total += in.size;
    if (total >= kPackageLimit) {
      throw AuthoringError(request.out, "the package would take " + std::to_string(total) +
                                            " bytes; a package must stay below 2147483648 bytes");
    }
  }

  std::vector<const Input*> sounds, slides;
  for (const Input& in : inputs) (in.kind == InputKind::Sound ? sounds : slides).push_back(&in);

  TemporaryFile temporary(request.out + request.temporarySuffix);
  PackageWriter writer(files, request.out, temporary.Path(), inputs.size());
  const bool leaveOut = request.onRefusal == OnRefusal::LeaveOut;
  auto refuse = [&](const Input& in, const std::string& reason) {
    result.inputs[in.index].outcome = InputOutcome::Refused;
    result.inputs[in.index].reason = reason;
  };

  for (const Input* in : sounds) {
    ThrowIfCancelled(progress.cancelled);
    try {
      writer.CopyFile(*in, in->soundKind);
      ++result.sounds;
    } catch (const InputProblem& e) {
      if (!leaveOut) throw;
      refuse(*in, e.Reason());
    }
  }

  const std::vector<SlideJob> jobs = SlideJobs(files, slides, request.slides, progress.cancelled);
  // Two results in work or waiting per thread keep every core busy while the
  // writer catches up, and bound memory to a few pictures.
  const unsigned threads =
      request.threads != 0 ? request.threads : std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  RunInOrder<SlideWork>(
      jobs.size(), threads, 2 * size_t{threads},
      [&](size_t i) {
        ThrowIfCancelled(progress.cancelled);
        // A decode in work stops as soon as the job is cancelled.
        std::optional<JpegCancelScope> scope;
        if (progress.cancelled) scope.emplace(progress.cancelled);
        return Prepare(files, jobs[i], request.slides, leaveOut);
      },
      [&](size_t i, SlideWork& work) {
        ThrowIfCancelled(progress.cancelled);
        const SlideJob& job = jobs[i];
        // A pair whose first picture was refused: the second has the slide.
        const bool secondAlone = job.second && work.refusal && work.second && !work.secondRefusal;
        const Input& in = secondAlone ? *job.second : *job.first;
        PreparedSlide& slide = secondAlone ? *work.second : work.slide;
        if (secondAlone) refuse(*job.first, *work.refusal);
        if (job.second && work.secondRefusal) refuse(*job.second, *work.secondRefusal);
        if (!secondAlone && work.refusal) {
          refuse(in, *work.refusal);
        } else {
          try {
            if (slide.change == PreparedSlide::Change::None) {
              writer.CopyFile(in, 0);
            } else {
              writer.WriteBytes(slide.bytes);
            }
            Record(result.inputs[in.index], slide);
            const bool paired = job.second && !work.refusal && !work.secondRefusal;
            if (paired) {
              Record(result.inputs[job.second->index], *work.second);
              result.inputs[job.first->index].partner = job.second->index;
              result.inputs[job.second->index].partner = job.first->index;
            }
            ++result.slides;
          } catch (const InputProblem& e) {
            if (!leaveOut) throw;
            refuse(in, e.Reason());
            if (job.second && !work.refusal && !work.secondRefusal) refuse(*job.second, e.Reason());
          }
        }
        if (progress.slideWritten) progress.slideWritten(i + 1, jobs.size(), in.path);
      });
  ThrowIfCancelled(progress.cancelled);
  if (result.slides < request.leastSlides) throw AuthoringError(request.out, "none of the pictures can be read");

  PackageHeader header = request.header;
  header.SetImageCount(static_cast<uint16_t>(result.slides));
  header.SetSoundCount(static_cast<uint16_t>(result.sounds));
  WritePackageOptions(header, request.options);
  std::optional<TemporaryFile> compacted;
  const std::string finished = writer.Finish(header, compacted);
  result.bytes = writer.Size();
  MoveIntoPlace(finished, request.out);
  (compacted ? *compacted : temporary).Keep();
  return result;
}

}  // namespace pavonix::authoring
