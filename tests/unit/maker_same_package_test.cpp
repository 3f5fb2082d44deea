// The Maker and `mpftool pack` give byte-identical packages for the same
// inputs and options: the Maker's plan, run through the authoring library,
// against the real mpftool program given the options a user would type.
// Natively only, like the other tests that run mpftool.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "authoring/pack.h"
#include "engine/package/std_file_access.h"
#include "maker/maker_document.h"
#include "pictures/png_io.h"
#include "tests/unit/maker_support.h"
#include "tests/unit/tools_mpftool_support.h"

namespace pavonix::maker {
namespace {

using test::Bytes;

// SetUp runs once for the test below, so every case in its loop reads the same folder, and
// anything a case writes there stays for the cases after it.
class SamePackage : public test::MpfToolRun {
 protected:
  void SetUp() override {
    test::CameraExif sideways;
    // EXIF orientation 6 leaves the picture lying on its side, so the cases that keep or turn
    // pictures upright give different pixels for it.
    sideways.orientation = 6;
    sideways.dateTimeOriginal = "2024:07:01 12:00:00";
    // At 2600x1700 this picture is larger than every target below, so each fitting case has to
    // scale it down; the 320x240 one is smaller than all of them.
    Put("big-sideways.jpg", test::CameraJpeg(2600, 1700, {40, 90, 200}, sideways));
    test::CameraExif upsideDown;
    upsideDown.orientation = 3;
    Put("small-upside-down.jpg", test::CameraJpeg(320, 240, {200, 40, 90}, upsideDown));
    Put("plain.jpg", test::PlainJpeg(640, 480, {10, 200, 10}));
    // Two portraits that follow each other in the list share a slide under pair.
    Put("portrait-a.jpg", test::PlainJpeg(300, 500, {220, 180, 40}));
    Put("portrait-b.jpg", test::PlainJpeg(320, 480, {40, 180, 220}));
    // The PNG goes through the picture library's writer rather than Put, so the Maker and mpftool
    // both read a real PNG.
    Bitmap flat(300, 200);
    flat.Fill({90, 90, 250});
    pictures::WritePng(Path("flat.png").string(), flat);
    // The two sound files are only a few bytes beginning like an ID3 tag and a RIFF file; both
    // packers take them whole as bytes, so nothing needs to decode them.
    Put("tune.mp3", Bytes{'I', 'D', '3', 1, 2, 3});
    Put("beep.wav", Bytes{'R', 'I', 'F', 'F', 9, 9});
    // The file starts like a JPEG and then stops, so it cannot be read as a picture; the Maker
    // marks it and the mpftool command line leaves it out.
    Put("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 1});
    // A caption file: the Maker's caption text when none is typed, as mpftool's.
    // The one beside plain.jpg gives way to the caption typed in the Maker.
    Put("flat.txt", Bytes{'B', 'l', 'u', 'e'});
    // This file is named after plain.jpg plus .txt, so it belongs to plain.jpg; the last case
    // overwrites it just before mpftool runs.
    Put("plain.jpg.txt", Bytes{'F', 'r', 'o', 'm', ' ', 'a', ' ', 'f', 'i', 'l', 'e'});
  }
};

// Each case builds maker.mpf from a MakerDocument and mpftool.mpf from the mpftool program, then
// requires the two files to be equal byte for byte.
TEST_F(SamePackage, TheMakersPackageIsMpftoolsByteForByte) {
  struct Case {
    const char* label;
    // The settings function changes only what differs from the document's defaults, and options is
    // what a user would type to get the same show.
    std::function<void(ShowSettings&)> settings;
    std::vector<std::string> options;
    // The captions typed in the Maker, by slide, and the caption files that
    // mpftool reads instead, written after the Maker's build.
    std::map<size_t, std::string> typed = {};
    std::map<std::string, std::string> captionFilesForMpftool = {};
  };
  // The same 107-character mask goes to the Maker's setting and to --effects, so both sides get
  // identical text.
  const std::string mask = "1010110" + std::string(100, '1');
  const Case cases[] = {
      {"fitted to full HD",
       [](ShowSettings& s) { s.target = TargetScreen::FullHd; },
       {"--fit", "1920x1080", "--around", "blur", "--motion", "gentle"}},
      {"this PC's screen, quality 70",
       [](ShowSettings& s) {
         s.target = TargetScreen::ThisPc;
         s.thisPc = {1024, 768};
         s.quality = 70;
       },
       {"--fit", "1024x768", "--around", "blur", "--quality", "70", "--motion", "gentle"}},
      {"kept, turned upright",
       [](ShowSettings& s) { s.target = TargetScreen::Keep; },
       {"--upright", "--motion", "gentle"}},
      {"kept as they are, every header setting changed",
       [&](ShowSettings& s) {
         s.target = TargetScreen::Keep;
         s.upright = false;
         s.interval = 12;
         s.randomOrder = true;
         s.soundOn = false;
         s.ignoreMouseMove = true;
         s.firstSoundOnly = true;
         s.soundContinue = false;
         s.effectMask = mask;
       },
       {"--interval", "12", "--order", "random", "--sound", "off", "--ignore-mouse-move", "--effects", mask,
        "--first-sound-only", "--no-sound-continue", "--motion", "gentle"}},
      {"the same slide on every monitor, no continue",
       [](ShowSettings& s) {
         s.target = TargetScreen::Keep;
         s.upright = false;
         // The false here stands for "--continue off" on the mpftool side; unlike the other cases,
         // this one gives mpftool "--motion off".
         s.options = {MonitorsMode::Same, false};
       },
       {"--monitors", "same", "--continue", "off", "--motion", "off"}},
      {"the Maker's own layout, blurred, with the date taken",
       [](ShowSettings& s) {
         s.target = TargetScreen::ThisPc;
         s.thisPc = {800, 600};
         s.caption = authoring::CaptionKind::Date;
       },
       {"--fit", "800x600", "--around", "blur", "--caption", "date", "--motion", "gentle"}},
      {"fill, with the file name",
       [](ShowSettings& s) {
         s.target = TargetScreen::FullHd;
         s.around = pictures::Around::Fill;
         s.fillLoss = 30;
         s.caption = authoring::CaptionKind::Name;
       },
       {"--fit", "1920x1080", "--around", "fill", "--fill-loss", "30", "--caption", "name", "--motion", "gentle"}},
      {"two portraits side by side",
       [](ShowSettings& s) {
         s.target = TargetScreen::ThisPc;
         s.thisPc = {1024, 768};
         // Pair only has an effect when the pictures are fitted to a screen, so this case sets
         // ThisPc rather than Keep.
         s.around = pictures::Around::Pair;
       },
       {"--fit", "1024x768", "--around", "pair", "--motion", "gentle"}},
      {"the caption text: typed in the Maker, from the caption files for mpftool",
       [](ShowSettings& s) {
         s.target = TargetScreen::FullHd;
         s.caption = authoring::CaptionKind::Text;
       },
       {"--fit", "1920x1080", "--around", "blur", "--caption", "text", "--motion", "gentle"},
       {{0, "Typed in the Maker"}},
       {{"plain.jpg.txt", "Typed in the Maker"}}},
  };
  for (const Case& c : cases) {
    // Each case starts from a new document, so no setting or caption carries over from the case
    // before.
    MakerDocument d;
    // The broken picture is marked by the list's reading and left out.
    d.Add({Path("plain.jpg").string(), Path("tune.mp3").string(), Path("big-sideways.jpg").string(),
           Path("broken.jpg").string(), Path("small-upside-down.jpg").string(), Path("beep.wav").string(),
           Path("flat.png").string(), Path("portrait-a.jpg").string(), Path("portrait-b.jpg").string()});
    // Slides() holds only the pictures, in the order Add got them, so index 2 is broken.jpg and
    // index 0 is plain.jpg, the slide the typed caption goes to.
    d.SetProblem(d.Slides()[2].id, "a damaged JPEG picture");
    c.settings(d.Settings());
    for (const auto& [slide, text] : c.typed) d.SetCaption(d.Slides()[slide].id, text);
    const BuildPlan plan = d.Plan(Path("maker.mpf").string());
    StdFileAccess files;
    const authoring::PackResult made = authoring::Pack(files, plan.request);
    // Six pictures are left once broken.jpg is out; when pair is in effect the two portraits,
    // which come one after the other, share a slide, giving 5.
    const bool paired = d.Settings().around == pictures::Around::Pair && d.Settings().target != TargetScreen::Keep;
    EXPECT_EQ(made.slides, paired ? 5u : 6u) << c.label;

    // These files are written after Pack has run, so the Maker's build never sees them; mpftool
    // then reads the typed text from plain.jpg.txt instead.
    for (const auto& [name, text] : c.captionFilesForMpftool) Put(name, Bytes(text.begin(), text.end()));
    // mpftool writes to a name of its own, so maker.mpf is still there to compare against.
    std::vector<std::string> args = {"pack", "mpftool.mpf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // mpftool gets the sounds first, then the pictures in the Maker's order, without broken.jpg.
    for (const char* f : {"tune.mp3", "beep.wav", "plain.jpg", "big-sideways.jpg", "small-upside-down.jpg",
                          "flat.png", "portrait-a.jpg", "portrait-b.jpg"}) {
      args.push_back(f);
    }
    const test::Result r = Run(args);
    ASSERT_EQ(r.exit, 0) << c.label << ": " << r.err;
    const Bytes maker = test::ReadBytes(Path("maker.mpf"));
    const Bytes mpftool = test::ReadBytes(Path("mpftool.mpf"));
    // With this size floor in place, two empty or equally cut-off outputs cannot pass the equality
    // check below.
    ASSERT_GT(maker.size(), 155u) << c.label;
    EXPECT_TRUE(maker == mpftool) << c.label << ": " << maker.size() << " bytes against " << mpftool.size();
  }
}

}  // namespace
}  // namespace pavonix::maker

#endif  // _WIN32
