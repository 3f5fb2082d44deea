// mpftool pack: makes a package from pictures and sound files, through the
// authoring library (authoring/pack.h), which the Maker runs too.  Here: the
// options, the progress line on a terminal and the report at the end.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "authoring/pack.h"
#include "engine/package/std_file_access.h"
#include "pictures/picture_orientation.h"
#include "pictures/slide_layout.h"
#include "tools/common/cli.h"
#include "tools/mpftool/commands.h"

namespace pavonix::mpftool {
namespace {

constexpr const char* kHelp =
    "Usage: mpftool pack OUT.mpf [options] FILE...\n"
    "Makes the package OUT.mpf.  Each FILE ending in .jpg, .jpeg, .png, .heic, .heif,\n"
    ".avif or .webp becomes the next slide; .mp3, .wav, .mid and .rmi files become the\n"
    "next sound track.  JPEG pictures go in unchanged unless an option below asks\n"
    "otherwise or their colour profile is not sRGB (their colours are then converted\n"
    "into sRGB); pictures of the other formats are encoded as JPEG, transparency\n"
    "shown on black, an animation by its first frame.\n"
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
    "  --monitors each|same|primary   every monitor shows slides of its own, every\n"
    "                        monitor the same slide, or the primary alone with the\n"
    "                        others black (default each)\n"
    "  --continue on|off     each show goes on where the last one stopped\n"
    "                        (default on)\n"
    "  --motion off|gentle   in the pause between transitions the slide stands\n"
    "                        still, or drifts one way with a slow zoom (default\n"
    "                        off)\n"
    "  --fit WxH             scale pictures larger than W x H down to fit, keeping\n"
    "                        their proportions (the show does not scale slides:\n"
    "                        use the screen's size, for example 1920x1080);\n"
    "                        implies --upright\n"
    "  --upright             store photos upright whose EXIF orientation says they\n"
    "                        were taken sideways or mirrored (without loss where\n"
    "                        the picture's size allows)\n"
    "  --quality Q           JPEG quality 1 to 100 of pictures encoded anew\n"
    "                        (default 90)\n"
    "  --around black|blur|fill|pair   what goes around a photo whose shape differs\n"
    "                        from the screen (needs --fit, the screen's size):\n"
    "                        black: the photo alone, the show puts black around it\n"
    "                        (default); blur: the whole photo on a blurred copy of\n"
    "                        itself; fill: cropped to fill the screen where at most\n"
    "                        --fill-loss of it is lost, else blur; pair: two portrait\n"
    "                        photos in a row share a slide side by side, others blur\n"
    "  --fill-loss PERCENT   the share of a photo that fill may cut off, 0 to 100\n"
    "                        (default 12)\n"
    "  --caption none|date|name|text   written in the lower right corner of each\n"
    "                        slide: the date the photo was taken (Exif), its file\n"
    "                        name without the extension, or the first line of the\n"
    "                        UTF-8 text file beside it (photo.jpg.txt or photo.txt)\n"
    "                        (default none)\n";

// Pictures larger than this show only their middle even on a 4K screen.
constexpr pictures::PictureSize kLargeScreen{3840, 2160};

using authoring::InputOutcome;
using authoring::SlideOptions;

// Parse fills this. header carries the fields stored in the package header, options holds the
// engine's options starting from kNewPackageOptions, and slides says what happens to pictures. The
// image and sound counts in header are set only in Pack, after packing.
struct Options {
  PackageHeader header;
  PackageOptions options = kNewPackageOptions;
  std::vector<std::string> inputs;
  std::string out;
  SlideOptions slides;
};

// Exact lowercase words only; anything else is bad usage that lists the four choices.
pictures::Around ParseAround(const std::string& v) {
  if (v == "black") return pictures::Around::Black;
  if (v == "blur") return pictures::Around::Blur;
  if (v == "fill") return pictures::Around::Fill;
  if (v == "pair") return pictures::Around::Pair;
  throw cli::UsageError("--around takes black, blur, fill or pair");
}

authoring::CaptionKind ParseCaption(const std::string& v) {
  if (v == "none") return authoring::CaptionKind::None;
  if (v == "date") return authoring::CaptionKind::Date;
  if (v == "name") return authoring::CaptionKind::Name;
  if (v == "text") return authoring::CaptionKind::Text;
  throw cli::UsageError("--caption takes none, date, name or text");
}

// The first x or X splits width from height: "1920x1080" puts x at 4, giving width 1920 and height
// 1080. "1920x" fails because the height needs a number, and each side must lie in 1 to 65535, so
// "0x0" is refused.
pictures::PictureSize ParseBox(const std::string& text) {
  const size_t x = text.find_first_of("xX");
  if (x == std::string::npos) throw cli::UsageError("--fit: '" + text + "' is not WxH, for example 1920x1080");
  const auto w = cli::ParseInteger("--fit width", std::string_view(text).substr(0, x), 1, 65535);
  const auto h = cli::ParseInteger("--fit height", std::string_view(text).substr(x + 1), 1, 65535);
  return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

// Defaults are set before the loop so that options can override them: interval 5, sound continue
// on, and a mask of 126 '1' characters.
Options Parse(const Args& args) {
  Options o;
  PackageHeader& h = o.header;
  h.SetInterval(5);
  h.SetSoundContinue(1);
  std::string mask(126, '1');
  bool filesOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Anything that does not start with two dashes, and everything after a bare "--", is a file.
    // The first becomes the output and the rest the inputs, so "-" or "-x" is taken as a file
    // name.
    if (filesOnly || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      if (o.out.empty()) {
        o.out = a;
      } else {
        o.inputs.push_back(a);
      }
    } else if (a == "--") {
      filesOnly = true;
    } else if (a == "--interval") {
      // The range 0 to 65535 makes the cast to uint16_t lossless.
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
      // Only the length of the mask is checked here.
      if (v.size() > kEffectMaskCapacity) throw cli::UsageError("--effects takes at most 128 characters");
      mask = v;
    } else if (a == "--first-sound-only") {
      h.SetFirstSoundOnly(1);
    } else if (a == "--no-sound-continue") {
      h.SetSoundContinue(0);
    } else if (a == "--monitors") {
      o.options.monitors = ParseMonitors(cli::OptionValue(args, i));
    } else if (a == "--continue") {
      o.options.continueShow = ParseOnOff(a, cli::OptionValue(args, i));
    } else if (a == "--motion") {
      o.options.motion = ParseMotion(cli::OptionValue(args, i));
    } else if (a == "--fit") {
      // --fit turns on upright as well. A later --upright changes nothing, and no option turns
      // upright off again.
      o.slides.fit = ParseBox(cli::OptionValue(args, i));
      o.slides.upright = true;
    } else if (a == "--upright") {
      o.slides.upright = true;
    } else if (a == "--quality") {
      o.slides.quality = static_cast<int>(cli::ParseInteger(a, cli::OptionValue(args, i), 1, 100));
    } else if (a == "--around") {
      o.slides.around = ParseAround(cli::OptionValue(args, i));
    } else if (a == "--fill-loss") {
      o.slides.fillLoss = static_cast<int32_t>(cli::ParseInteger(a, cli::OptionValue(args, i), 0, 100));
    } else if (a == "--caption") {
      o.slides.caption = ParseCaption(cli::OptionValue(args, i));
    } else {
      throw cli::UsageError("pack: unknown option " + a);
    }
  }
  // Checked after the loop, so --around and --fit may come in either order.
  if (o.slides.around != pictures::Around::Black && !o.slides.fit) {
    throw cli::UsageError("--around needs --fit WxH: the slides are composed at the screen's size");
  }
  // Set once, so that no character of an earlier mask stays behind the count.
  h.SetEffectMask(mask);
  if (o.out.empty()) throw cli::UsageError("pack needs an output package");
  if (o.inputs.empty()) throw cli::UsageError("pack needs at least one picture or sound file");
  return o;
}

// "n of N: name" on one terminal line, rewritten in place; nothing when the
// output goes to a file or a pipe.
class Progress {
 public:
  // Decided once: with nothing to count, or with stdout not a terminal, Show and Clear do nothing
  // for the object's whole life.
  explicit Progress(size_t total) : total_(total), shown_(total > 0 && cli::StdoutIsTerminal()) {}
  // An error message must not land behind the last progress line.
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Show(size_t done, const std::string& name) {
    if (!shown_) return;
    std::string line = "packing slide " + std::to_string(done) + " of " + std::to_string(total_) + ": " + name;
    // Keeps the line within 79 columns: an 85-character line becomes its first 76 characters plus
    // "...", 79 in all. It then does not wrap on an 80-column console, and the carriage return
    // still reaches its start.
    if (line.size() > 79) line = line.substr(0, 76) + "...";
    Print(line);
  }
  void Clear() {
    // Prints an empty line padded with blanks, which wipes the last progress line. width_ is 0
    // afterwards, so a second Clear, such as the destructor's, prints nothing.
    if (shown_ && width_ > 0) Print("");
  }

 private:
  void Print(const std::string& line) {
    // Blanks over what is left of a longer line before: consoles without
    // escape sequences understand only the carriage return.
    const size_t pad = width_ > line.size() ? width_ - line.size() : 0;
    // The line is written again after the carriage return so that the cursor ends after its text,
    // not after the blanks. For example, a 30-character line after a 50-character one gets 20
    // blanks.
    std::printf("\r%s%s\r%s", line.c_str(), std::string(pad, ' ').c_str(), line.c_str());
    std::fflush(stdout);
    // Remembered so that the next, possibly shorter, line knows how much to blank.
    width_ = line.size();
  }
  size_t total_;
  bool shown_;
  size_t width_ = 0;
};

// What became of the slides, for the report and the advice at the end.
struct Tally {
  // Counts of slides: large and sideways feed the advice in Report, and the rest feed its list of
  // changes.
  size_t large = 0, sideways = 0;
  size_t scaled = 0, turned = 0, reencoded = 0, fromPng = 0, converted = 0, recoloured = 0;
  size_t blurred = 0, filled = 0, paired = 0, captioned = 0;
};

// Sound inputs are skipped. Each slide adds 0 or 1 to each counter, since a bool converts to one
// of these.
Tally Count(const Options& o, const authoring::PackResult& result) {
  Tally tally;
  for (const authoring::InputResult& r : result.inputs) {
    if (r.kind == authoring::InputKind::Sound) continue;
    // As the show will see it: turned only when asked to.
    const bool turned = o.slides.upright && pictures::SwapsSides(r.orientation);
    const int32_t w = turned ? r.size.height : r.size.width;
    const int32_t h = turned ? r.size.width : r.size.height;
    tally.large += w > kLargeScreen.width || h > kLargeScreen.height;
    // Any EXIF orientation but 1, the normal one, counts as sideways or mirrored, whether or not
    // the picture was turned.
    tally.sideways += r.orientation != 1;
    tally.scaled += r.outcome == InputOutcome::Scaled;
    tally.turned += r.outcome == InputOutcome::Turned;
    // Only a re-encoding that turned a picture upright is counted here. A Reencoded outcome with
    // orientation 1, or without --upright, stays out of the report.
    tally.reencoded += r.outcome == InputOutcome::Reencoded && r.orientation != 1 && o.slides.upright;
    tally.fromPng += r.outcome == InputOutcome::FromPng;
    tally.converted += r.outcome == InputOutcome::Converted;
    tally.recoloured += r.recoloured && r.outcome != InputOutcome::Refused;
    // Arrangement and caption are read only for Composed slides; other outcomes add nothing to
    // these four counters.
    if (r.outcome == InputOutcome::Composed) {
      tally.blurred += r.arrangement == pictures::Arrangement::Blurred;
      tally.filled += r.arrangement == pictures::Arrangement::Filled;
      tally.paired += r.arrangement == pictures::Arrangement::Paired;
      tally.captioned += !r.caption.empty();
    }
  }
  return tally;
}

std::string Pictures(size_t n) { return Counted(n, "picture", "pictures"); }

void Report(const Options& o, const Tally& t, int64_t total) {
  // The counts come from the header, which Pack sets from the result just before calling this.
  // total is the byte count of the package made.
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
  if (t.converted) {
    changes.push_back(Counted(t.converted, "HEIF, AVIF or WebP picture", "HEIF, AVIF or WebP pictures") +
                      " encoded as JPEG");
  }
  if (t.recoloured) changes.push_back("the colours of " + Pictures(t.recoloured) + " converted into sRGB");
  if (t.blurred) changes.push_back(Pictures(t.blurred) + " on a blurred backdrop");
  if (t.filled) changes.push_back(Pictures(t.filled) + " cropped to fill the screen");
  // Two pictures share each paired slide, so 4 paired pictures read as "on 2 slides"; the division
  // rounds down.
  if (t.paired) changes.push_back(Pictures(t.paired) + " side by side on " + Counted(t.paired / 2, "slide", "slides"));
  if (t.captioned) changes.push_back(Pictures(t.captioned) + " captioned");
  if (!changes.empty()) {
    std::string line;
    // All changes go on one line after the package name, joined by commas, and only when there is
    // at least one.
    for (const std::string& c : changes) line += (line.empty() ? "" : ", ") + c;
    std::printf("%s: %s\n", o.out.c_str(), line.c_str());
  }
  // Advice only: the package is made as asked either way.
  const size_t slides = o.header.ImageCount();
  // Each note is given only when the option that would help was not used: --fit for large
  // pictures, --upright for sideways ones. Both go to stderr, with the count out of all slides.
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

// Parse runs before anything is read or written, so bad usage writes nothing. The package itself
// is made by authoring::Pack.
int Pack(const Args& args) {
  if (HelpRequested(args, kHelp)) return cli::kExitOk;
  Options o = Parse(args);
  authoring::PackRequest request;
  request.header = o.header;
  request.options = o.options;
  request.inputs = o.inputs;
  request.slides = o.slides;
  request.out = o.out;
  // The same temporary suffix that bundle uses.
  request.temporarySuffix = ".mpftool-tmp";

  StdFileAccess files;
  // The progress line needs the number of slides, known once the inputs are checked.
  std::unique_ptr<Progress> progress;
  authoring::PackProgress callbacks;
  callbacks.slideWritten = [&](size_t done, size_t total, const std::string& path) {
    // Made on the first call, since total is known only then; later calls reuse it.
    if (!progress) progress = std::make_unique<Progress>(total);
    // Only the base name is shown, to keep the line short.
    progress->Show(done, authoring::BaseName(path));
  };
  const authoring::PackResult result = authoring::Pack(files, request, callbacks);
  // Clears the line before any note is written, so that notes start at the beginning of a line.
  if (progress) progress->Clear();
  // Notes are paired with their input by position: result.inputs[i] belongs to o.inputs[i].
  for (size_t i = 0; i < result.inputs.size(); ++i) {
    for (const std::string& note : result.inputs[i].notes) {
      std::fprintf(stderr, "mpftool: note: %s: %s\n", o.inputs[i].c_str(), note.c_str());
    }
  }
  // The counts of what was actually packed go into o.header only now, for Report, which reads them
  // from the header.
  o.header.SetImageCount(static_cast<uint16_t>(result.slides));
  o.header.SetSoundCount(static_cast<uint16_t>(result.sounds));
  Report(o, Count(o, result), result.bytes);
  // Notes and advice leave the exit code at 0.
  return cli::kExitOk;
}

}  // namespace pavonix::mpftool
