// mpftool pack: makes a package from pictures and sound files.
//
// Layout: header, sound entries, slide entries, then the payloads back to back
// in directory order; reserved bytes are zero.  Inputs are checked for type,
// size and readability first; then the sounds are copied and the pictures
// decoded (and converted where asked) on every core and written in order, so
// memory holds only the few pictures in work.  The directory is written last,
// once every payload's size is known.  The package goes to a temporary file
// beside OUT that is renamed over it at the end, so OUT is either the old file
// or the whole new one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/package/package_io.h"
#include "engine/package/std_file_access.h"
#include "tools/common/cli.h"
#include "tools/common/picture_orientation.h"
#include "tools/mpftool/commands.h"
#include "tools/mpftool/ordered_work.h"
#include "tools/mpftool/slide_prep.h"

namespace pavonix::mpftool {
namespace {

constexpr const char* kHelp =
    "Usage: mpftool pack OUT.mpf [options] FILE...\n"
    "Makes the package OUT.mpf.  Each FILE ending in .jpg, .jpeg or .png becomes the\n"
    "next slide; .mp3, .wav, .mid and .rmi files become the next sound track.\n"
    "JPEG pictures go in unchanged unless an option below asks otherwise; PNG\n"
    "pictures are encoded as JPEG, transparency shown on black.\n"
    "\n"
    "Options:\n"
    "  --interval N          seconds each slide stays, 0 to 65535 (default 5)\n"
    "  --order sequential|random   slide order (default sequential)\n"
    "  --sound on|off        background music (default on)\n"
    "  --ignore-mouse-move   moving the mouse does not end the show\n"
    "  --effects MASK        up to 128 characters, one per transition effect;\n"
    "                        '0' disables an effect (default 126 times '1')\n"
    "  --first-sound-only    always play the first sound track\n"
    "  --no-sound-continue   stop the music after one track\n"
    "  --fit WxH             scale pictures larger than W x H down to fit, keeping\n"
    "                        their proportions (the show does not scale slides:\n"
    "                        use the screen's size, for example 1920x1080);\n"
    "                        implies --upright\n"
    "  --upright             store photos upright whose EXIF orientation says they\n"
    "                        were taken sideways or mirrored (without loss where\n"
    "                        the picture's size allows)\n"
    "  --quality Q           JPEG quality 1 to 100 of pictures encoded anew\n"
    "                        (default 90)\n";

constexpr int64_t kPackageLimit = int64_t{1} << 31;  // offsets and sizes are signed 32-bit
constexpr size_t kMaxPerKind = 65535;
// Pictures larger than this show only their middle even on a 4K screen.
constexpr tools::PictureSize kLargeScreen{3840, 2160};

enum class InputKind { Sound, Jpeg, Png };

struct Input {
  std::string path;
  InputKind kind = InputKind::Sound;
  uint16_t soundKind = 0;
  int64_t size = 0;
};

struct Options {
  PackageHeader header;
  std::vector<Input> inputs;
  std::string out;
  SlideOptions slides;
};

// The kind of a sound file, or -1 for a JPEG picture, -3 for a PNG one, or -2
// for anything else.
int KindOf(const std::string& path) {
  if (cli::HasExtension(path, ".jpg") || cli::HasExtension(path, ".jpeg")) return -1;
  if (cli::HasExtension(path, ".png")) return -3;
  const char* const sounds[] = {".mp3", ".wav", ".mid", ".rmi"};
  for (int kind = 0; kind < 4; ++kind) {
    if (cli::HasExtension(path, sounds[kind])) return kind;
  }
  return -2;
}

tools::PictureSize ParseBox(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw cli::UsageError("--fit: '" + text + "' is not WxH, for example 1920x1080");
  const auto w = cli::ParseInteger("--fit width", std::string_view(text).substr(0, x), 1, 65535);
  const auto h = cli::ParseInteger("--fit height", std::string_view(text).substr(x + 1), 1, 65535);
  return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

Options Parse(const Args& args) {
  Options o;
  PackageHeader& h = o.header;
  h.SetInterval(5);
  h.SetSoundContinue(1);
  std::string mask(126, '1');
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (filesOnly || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      if (o.out.empty()) {
        o.out = a;
      } else {
        o.inputs.push_back({a});
      }
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "--interval") {
      h.SetInterval(static_cast<uint16_t>(cli::ParseInteger(a, cli::OptionValue(args, i), 0, 65535)));
    } else if (a == "--order") {
      const std::string v = cli::OptionValue(args, i);
      if (v != "sequential" && v != "random") throw cli::UsageError("--order takes sequential or random");
      h.SetRandomOrder(v == "random" ? 1 : 0);
    } else if (a == "--sound") {
      const std::string v = cli::OptionValue(args, i);
      if (v != "on" && v != "off") throw cli::UsageError("--sound takes on or off");
      h.SetSoundOff(v == "off" ? 1 : 0);
    } else if (a == "--ignore-mouse-move") {
      h.SetIgnoreMouseMove(1);
    } else if (a == "--effects") {
      const std::string v = cli::OptionValue(args, i);
      if (v.size() > kEffectMaskCapacity) throw cli::UsageError("--effects takes at most 128 characters");
      mask = v;
    } else if (a == "--first-sound-only") {
      h.SetFirstSoundOnly(1);
    } else if (a == "--no-sound-continue") {
      h.SetSoundContinue(0);
    } else if (a == "--fit") {
      o.slides.fit = ParseBox(cli::OptionValue(args, i));
      o.slides.upright = true;
    } else if (a == "--upright") {
      o.slides.upright = true;
    } else if (a == "--quality") {
      o.slides.quality = static_cast<int>(cli::ParseInteger(a, cli::OptionValue(args, i), 1, 100));
    } else {
      throw cli::UsageError("pack: unknown option " + a);
    }
  }
  // Set once, so that no character of an earlier mask stays behind the count.
  h.SetEffectMask(mask);
  if (o.out.empty()) throw cli::UsageError("pack needs an output package");
  if (o.inputs.empty()) throw cli::UsageError("pack needs at least one picture or sound file");
  return o;
}

// Every input is of a known type, can be opened and is small enough.
void CheckInputs(FileAccess& files, Options& o) {
  // Types and counts first: they need no file opened.
  size_t slides = 0, sounds = 0;
  for (Input& in : o.inputs) {
    const int kind = KindOf(in.path);
    if (kind == -2) {
      throw cli::ToolError(in.path + ": unknown file type (expected .jpg, .jpeg, .png, .mp3, .wav, .mid or .rmi)");
    }
    in.kind = kind == -1 ? InputKind::Jpeg : kind == -3 ? InputKind::Png : InputKind::Sound;
    in.soundKind = kind >= 0 ? static_cast<uint16_t>(kind) : 0;
    const bool slide = in.kind != InputKind::Sound;
    if (++(slide ? slides : sounds) > kMaxPerKind) {
      throw cli::ToolError(in.path + ": more than 65535 " + (slide ? "slides" : "sound tracks"));
    }
  }
  o.header.SetImageCount(static_cast<uint16_t>(slides));
  o.header.SetSoundCount(static_cast<uint16_t>(sounds));

  for (Input& in : o.inputs) {
    const auto file = files.OpenRead(in.path, FileShare::Read);
    if (!file) throw cli::ToolError(in.path + ": cannot open the file");
    in.size = file->Size();
    if (in.size < 0) throw cli::ToolError(in.path + ": cannot read the file");
    if (in.size >= kPackageLimit) throw cli::ToolError(in.path + ": too large for a package");
  }
}

// Removes the temporary file unless the package made it to its place.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(std::filesystem::path(path_), ignored);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void Keep() { kept_ = true; }

 private:
  std::string path_;
  bool kept_ = false;
};

// "n of N: name" on one terminal line, rewritten in place; nothing when the
// output goes to a file or a pipe.
class Progress {
 public:
  explicit Progress(size_t total) : total_(total), shown_(total > 0 && cli::StdoutIsTerminal()) {}
  // An error message must not land behind the last progress line.
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Show(size_t done, const std::string& name) {
    if (!shown_) return;
    std::string line = "packing slide " + std::to_string(done) + " of " + std::to_string(total_) + ": " + name;
    if (line.size() > 79) line = line.substr(0, 76) + "...";
    Print(line);
  }
  void Clear() {
    if (shown_ && width_ > 0) Print("");
  }

 private:
  void Print(const std::string& line) {
    // Blanks over what is left of a longer line before: consoles without
    // escape sequences understand only the carriage return.
    const size_t pad = width_ > line.size() ? width_ - line.size() : 0;
    std::printf("\r%s%s\r%s", line.c_str(), std::string(pad, ' ').c_str(), line.c_str());
    std::fflush(stdout);
    width_ = line.size();
  }
  size_t total_;
  bool shown_;
  size_t width_ = 0;
};

// What became of the slides, for the report and the advice at the end.
struct Tally {
  size_t large = 0, sideways = 0;
  size_t scaled = 0, turned = 0, reencoded = 0, fromPng = 0;
};

class PackageWriter {
 public:
  PackageWriter(FileAccess& files, const Options& o, const std::string& temporary, size_t entries)
      : o_(o), entries_(entries) {
    file_ = files.Create(temporary);
    if (!file_) throw cli::ToolError(o.out + ": cannot create " + temporary);
    at_ = static_cast<int64_t>(kHeaderSize + kEntrySize * entries);
    // The directory is known only at the end; its place is kept with zeros.
    const std::vector<uint8_t> zeros(static_cast<size_t>(at_), 0);
    Write(zeros.data(), zeros.size());
  }

  void CopyFile(FileAccess& files, const Input& in, uint16_t kind) {
    const auto source = files.OpenRead(in.path, FileShare::Read);
    if (!source || source->Size() != in.size) throw cli::ToolError(in.path + ": changed while packing");
    Begin(kind, in.size);
    std::vector<uint8_t> piece(kCopyPieceSize);
    for (int64_t left = in.size; left > 0;) {
      const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(piece.size())));
      if (source->Read(piece.data(), n) != n) throw cli::ToolError(in.path + ": cannot read the file");
      Write(piece.data(), n);
      left -= static_cast<int64_t>(n);
    }
  }

  void WriteBytes(const std::vector<uint8_t>& bytes) {
    Begin(0, static_cast<int64_t>(bytes.size()));
    Write(bytes.data(), bytes.size());
  }

  int64_t Finish() {
    std::vector<uint8_t> head(o_.header.bytes.begin(), o_.header.bytes.end());
    for (const DirectoryEntry& e : directory_) head.insert(head.end(), e.bytes.begin(), e.bytes.end());
    if (!file_->Seek(0)) throw cli::ToolError(o_.out + ": cannot write the package");
    Write(head.data(), head.size());
    if (directory_.size() != entries_ || file_->Size() != at_) {
      throw cli::ToolError(o_.out + ": cannot write the package");
    }
    file_.reset();
    return at_;
  }

 private:
  void Begin(uint16_t kind, int64_t size) {
    if (at_ + size >= kPackageLimit) {
      throw cli::ToolError(o_.out + ": the package would take more than " + std::to_string(kPackageLimit - 1) +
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
    if (file_->Write(data, size) != size) throw cli::ToolError(o_.out + ": cannot write the package (disk full?)");
  }

  const Options& o_;
  size_t entries_;
  std::unique_ptr<FileHandle> file_;
  std::vector<DirectoryEntry> directory_;
  int64_t at_ = 0;
};

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\:");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void WritePackage(FileAccess& files, const Options& o, Tally& tally, int64_t& total) {
  std::vector<const Input*> sounds, slides;
  for (const Input& in : o.inputs) (in.kind == InputKind::Sound ? sounds : slides).push_back(&in);

  TemporaryFile temporary(o.out + ".mpftool-tmp");
  PackageWriter writer(files, o, temporary.path(), o.inputs.size());
  for (const Input* in : sounds) writer.CopyFile(files, *in, in->soundKind);

  // Two results in work or waiting per thread keep every core busy while the
  // writer catches up, and bound memory to a few pictures.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  Progress progress(slides.size());
  RunInOrder<PreparedSlide>(
      slides.size(), threads, 2 * size_t{threads},
      [&](size_t i) { return PrepareSlide(files, slides[i]->path, slides[i]->kind == InputKind::Png, o.slides); },
      [&](size_t i, PreparedSlide& slide) {
        using Change = PreparedSlide::Change;
        if (slide.change == Change::None) {
          writer.CopyFile(files, *slides[i], 0);
        } else {
          writer.WriteBytes(slide.bytes);
        }
        // As the show will see it: turned only when asked to.
        const bool turned = o.slides.upright && tools::SwapsSides(slide.orientation);
        const int32_t w = turned ? slide.size.height : slide.size.width;
        const int32_t h = turned ? slide.size.width : slide.size.height;
        tally.large += w > kLargeScreen.width || h > kLargeScreen.height;
        tally.sideways += slide.orientation != 1;
        tally.scaled += slide.change == Change::Scaled;
        tally.turned += slide.change == Change::Turned;
        tally.reencoded += slide.change == Change::Reencoded;
        tally.fromPng += slide.change == Change::FromPng;
        progress.Show(i + 1, BaseName(slides[i]->path));
      });
  progress.Clear();
  total = writer.Finish();

  std::error_code ec;
  std::filesystem::rename(std::filesystem::path(temporary.path()), std::filesystem::path(o.out), ec);
  if (ec) throw cli::ToolError(o.out + ": cannot replace the file: " + ec.message());
  temporary.Keep();
}

std::string Pictures(size_t n) { return Counted(n, "picture", "pictures"); }

void Report(const Options& o, const Tally& t, int64_t total) {
  std::printf("%s: %s, %s, %lld bytes\n", o.out.c_str(), Counted(o.header.ImageCount(), "slide", "slides").c_str(),
              Counted(o.header.SoundCount(), "sound track", "sound tracks").c_str(), static_cast<long long>(total));
  std::vector<std::string> changes;
  if (t.scaled) {
    changes.push_back(Pictures(t.scaled) + " scaled down to fit " + std::to_string(o.slides.fit->width) + "x" +
                      std::to_string(o.slides.fit->height));
  }
  if (t.turned) changes.push_back(Pictures(t.turned) + " turned upright without loss");
  if (t.reencoded) changes.push_back(Pictures(t.reencoded) + " turned upright and encoded anew");
  if (t.fromPng) changes.push_back(Counted(t.fromPng, "PNG picture", "PNG pictures") + " encoded as JPEG");
  if (!changes.empty()) {
    std::string line;
    for (const std::string& c : changes) line += (line.empty() ? "" : ", ") + c;
    std::printf("%s: %s\n", o.out.c_str(), line.c_str());
  }
  // Advice only: the package is made as asked either way.
  const size_t slides = o.header.ImageCount();
  if (!o.slides.fit && t.large) {
    std::fprintf(stderr,
                 "mpftool: note: %zu of %s larger than 3840x2160; the screensaver shows slides at their\n"
                 "own size, so only their middle is seen.  --fit WxH (for example --fit 1920x1080)\n"
                 "scales them down to the screen.\n",
                 t.large, (Pictures(slides) + (t.large == 1 ? " is" : " are")).c_str());
  }
  if (!o.slides.upright && t.sideways) {
    std::fprintf(stderr,
                 "mpftool: note: %zu of %s stored sideways or mirrored (EXIF orientation), and the\n"
                 "screensaver shows them as stored.  --upright turns them upright.\n",
                 t.sideways, (Pictures(slides) + (t.sideways == 1 ? " is" : " are")).c_str());
  }
}

}  // namespace

int Pack(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  Options o = Parse(args);
  StdFileAccess files;
  CheckInputs(files, o);

  // Pictures change size only when they are converted; when none can be, the
  // size is known now and a package too large is refused before any work.
  const bool png =
      std::any_of(o.inputs.begin(), o.inputs.end(), [](const Input& in) { return in.kind == InputKind::Png; });
  const bool mayConvert = o.slides.fit || o.slides.upright || png;
  if (!mayConvert) {
    int64_t total = static_cast<int64_t>(kHeaderSize + kEntrySize * o.inputs.size());
    for (const Input& in : o.inputs) total += in.size;
    if (total >= kPackageLimit) {
      throw cli::ToolError(o.out + ": the package would take " + std::to_string(total) +
                           " bytes; a package must stay below 2147483648 bytes");
    }
  }
  Tally tally;
  int64_t total = 0;
  WritePackage(files, o, tally, total);
  Report(o, tally, total);
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
