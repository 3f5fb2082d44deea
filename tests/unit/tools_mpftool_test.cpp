// mpftool, run as the program it is: packages byte for byte, exit codes and
// messages.  Natively only; under Wine the Windows build is compared with the
// native one by the package Wine test.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/package/mpf_format.h"
#include "engine/package/package_options.h"
#include "tests/unit/package_support.h"
#include "tests/unit/tools_mpftool_support.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

using test::ReadBytes;
using test::Result;

// Only gives the mpftool tests their own suite name; every helper comes from MpfToolRun.
class MpfTool : public test::MpfToolRun {};

// Encodes a width x height JPEG of the given kind through MakeJpeg, plain YCbCr unless told
// otherwise.
Bytes Jpeg(int width, int height, test::JpegKind kind = test::JpegKind::YCbCr) {
  test::JpegPlan plan;
  plan.width = width;
  plan.height = height;
  plan.kind = kind;
  return test::MakeJpeg(plan);
}

// The header pack writes when given no options, apart from the image count: the defaults case of
// PackOptionsSetTheHeader compares it byte for byte after SetImageCount(1).
PackageHeader DefaultHeader() {
  PackageHeader h;
  h.SetInterval(5);
  h.SetEffectMask(std::string(126, '1'));
  h.SetSoundContinue(1);
  WritePackageOptions(h, {MonitorsMode::Each, true, MotionMode::Off});
  return h;
}

TEST_F(MpfTool, PackLaysOutSoundsThenSlidesByteForByte) {
  const Bytes a = Jpeg(20, 10), b = Jpeg(8, 8, test::JpegKind::AdobeCmyk);
  // f.mp3 has 70000 bytes, more than 16 bits can count, so a size written short would show in the
  // byte comparison; g.wav stays empty.
  const Bytes wav = {'R', 'I', 'F', 'F', 1}, mid = {'M', 'T', 'h', 'd'}, rmi = {'R', 'M', 'I'}, mp3 = Bytes(70000, 0x33);
  Put("a.jpg", a);
  Put("b.JPEG", b);
  Put("c.wav", wav);
  Put("d.Mid", mid);
  Put("e.rmi", rmi);
  Put("f.mp3", mp3);
  Put("g.wav", {});

  // Pictures and sounds are given interleaved, yet the package must hold all sounds first and then
  // all slides, each group in command-line order; extensions count in any letter case, as b.JPEG
  // and d.Mid show.
  const Result r = Run({"pack", "out.mpf", "a.jpg", "c.wav", "b.JPEG", "d.Mid", "e.rmi", "f.mp3", "g.wav"});
  ASSERT_EQ(r.exit, 0) << r.err;
  test::PackagePlan expected;
  expected.header = DefaultHeader();
  // The expected kinds follow the extension: wav 1, mid 2, rmi 3, mp3 0, and the empty g.wav is
  // still a track of kind 1.
  expected.sounds = {{1, wav}, {2, mid}, {3, rmi}, {0, mp3}, {1, {}}};
  expected.slides = {a, b};
  EXPECT_EQ(ReadBytes(Path("out.mpf")), test::MakePackage(expected));
  // After success no out.mpf.mpftool-tmp may remain beside the package.
  EXPECT_FALSE(fs::exists(Path("out.mpf.mpftool-tmp")));

  // What pack makes, an empty track included, passes check.
  const Result c = Run({"check", "out.mpf"});
  ASSERT_EQ(c.exit, 0) << c.err;
  const Result x = Run({"extract", "out.mpf", "ex"});
  ASSERT_EQ(x.exit, 0) << x.err;
  // extract names files by group and a four-digit index, slides as .jpg and sounds by their kind,
  // and each must come back with exactly the bytes packed.
  const std::pair<const char*, Bytes> files[] = {{"slide-0000.jpg", a}, {"slide-0001.jpg", b},
                                                 {"sound-0000.wav", wav}, {"sound-0001.mid", mid},
                                                 {"sound-0002.rmi", rmi}, {"sound-0003.mp3", mp3},
                                                 {"sound-0004.wav", {}}};
  for (const auto& [name, bytes] : files) {
    EXPECT_TRUE(fs::is_regular_file(Path("ex") / name)) << name;
    EXPECT_EQ(ReadBytes(Path("ex") / name), bytes) << name;
  }

  // Packing again replaces the package whole.
  ASSERT_EQ(Run({"pack", "out.mpf", "b.JPEG"}).exit, 0);
  // Now no sounds and one slide, so anything left over from the first, longer package would show
  // as extra bytes.
  expected.sounds.clear();
  expected.slides = {b};
  EXPECT_EQ(ReadBytes(Path("out.mpf")), test::MakePackage(expected));
}

TEST_F(MpfTool, PackOptionsSetTheHeader) {
  Put("a.jpg", Jpeg(8, 8));
  struct Case {
    const char* label;
    std::vector<std::string> options;
    std::function<void(PackageHeader&)> expect;
  };
  // Each case packs a.jpg with its options and only the header is compared; expect applies to
  // DefaultHeader what the options should change, so an empty expect means the options must leave
  // the defaults as they are.
  const Case cases[] = {
      {"defaults", {}, [](PackageHeader&) {}},
      {"interval 300", {"--interval", "300"}, [](PackageHeader& h) { h.SetInterval(300); }},
      {"interval 0", {"--interval", "0"}, [](PackageHeader& h) { h.SetInterval(0); }},
      {"random order", {"--order", "random"}, [](PackageHeader& h) { h.SetRandomOrder(1); }},
      {"sound off", {"--sound", "off"}, [](PackageHeader& h) { h.SetSoundOff(1); }},
      {"ignore mouse move", {"--ignore-mouse-move"}, [](PackageHeader& h) { h.SetIgnoreMouseMove(1); }},
      {"first sound only", {"--first-sound-only"}, [](PackageHeader& h) { h.SetFirstSoundOnly(1); }},
      {"no sound continue", {"--no-sound-continue"}, [](PackageHeader& h) { h.SetSoundContinue(0); }},
      {"effects 101", {"--effects", "101"},
       [](PackageHeader& h) {
         // Nothing of the default mask stays behind the three counted characters.
         for (size_t i = 0; i < kEffectMaskCapacity; ++i) h.bytes[header_offset::EffectMask + i] = 0;
         h.SetEffectMask("101");
       }},
      {"effects of 128 characters", {"--effects", std::string(128, 'x')},
       [](PackageHeader& h) { h.SetEffectMask(std::string(128, 'x')); }},
      {"options after the files", {"--", "a.jpg"}, [](PackageHeader&) {}},
      {"monitors same", {"--monitors", "same"},
       [](PackageHeader& h) { WritePackageOptions(h, {MonitorsMode::Same, true, MotionMode::Off}); }},
      {"primary, no continue, no motion", {"--monitors", "primary", "--continue", "off", "--motion", "off"},
       [](PackageHeader& h) { WritePackageOptions(h, {MonitorsMode::Primary, false, MotionMode::Off}); }},
      {"continue on", {"--continue", "on"}, [](PackageHeader&) {}},
      {"motion off", {"--motion", "off"}, [](PackageHeader&) {}},
      {"motion gentle", {"--motion", "gentle"},
       [](PackageHeader& h) { WritePackageOptions(h, {MonitorsMode::Each, true, MotionMode::Gentle}); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "out.mpf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // When the options begin with --, a.jpg is already among them as the word after it, so it is
    // not added a second time.
    if (c.options.empty() || c.options[0] != "--") args.push_back("a.jpg");
    const Result r = Run(args);
    ASSERT_EQ(r.exit, 0) << c.label << ": " << r.err;
    PackageHeader expected = DefaultHeader();
    c.expect(expected);
    // pack counts the one picture into the header, so the expected header needs that count too.
    expected.SetImageCount(1);
    const Bytes got = ReadBytes(Path("out.mpf"));
    // A shorter file would make got[i] read past its end, so its size is asserted before the byte
    // loop.
    ASSERT_GE(got.size(), kHeaderSize) << c.label;
    // Compared byte by byte rather than as whole arrays, so a failure names the offset that
    // differs.
    for (size_t i = 0; i < kHeaderSize; ++i) {
      EXPECT_EQ(got[i], expected.bytes[i]) << c.label << ": header byte " << i;
    }
  }
}

// Every refused command must keep the older out.mpf byte for byte and leave no temporary file
// beside it.
TEST_F(MpfTool, RefusesBadInputsAndLeavesNoPartialPackage) {
  Put("good.jpg", Jpeg(8, 8));
  // A few bytes the JPEG decoder rejects, as the case for a picture the decoder rejects expects.
  Put("broken.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xDB, 0, 2});
  Put("notes.txt", Bytes{'x'});
  Put("a.wav", Bytes{'R'});
  const Bytes old = {'o', 'l', 'd'};

  struct Case {
    const char* label;
    std::vector<std::string> args;
    int exit;
    std::string message;  // a part of stderr
  };
  const Case cases[] = {
      {"unknown extension", {"pack", "out.mpf", "good.jpg", "notes.txt"}, 1, "notes.txt: unknown file type"},
      {"missing input", {"pack", "out.mpf", "gone.jpg"}, 1, "gone.jpg: cannot open the file"},
      {"picture the decoder rejects", {"pack", "out.mpf", "broken.jpg"}, 1,
       "broken.jpg: not a picture the engine can show: JPEG error #"},
      {"folder as input", {"pack", "out.mpf", "sub.mp3"}, 1, "sub.mp3: cannot open the file"},
      {"no inputs", {"pack", "out.mpf"}, 2, "pack needs at least one picture or sound file"},
      {"interval too large", {"pack", "out.mpf", "--interval", "65536", "good.jpg"}, 2,
       "--interval must be between 0 and 65535"},
      {"interval not a number", {"pack", "out.mpf", "--interval", "5s", "good.jpg"}, 2, "not a whole number"},
      {"bad order", {"pack", "out.mpf", "--order", "shuffled", "good.jpg"}, 2, "--order takes sequential or random"},
      {"bad sound", {"pack", "out.mpf", "--sound", "loud", "good.jpg"}, 2, "--sound takes on or off"},
      {"mask too long", {"pack", "out.mpf", "--effects", std::string(129, '1'), "good.jpg"}, 2,
       "--effects takes at most 128 characters"},
      {"option without value", {"pack", "out.mpf", "good.jpg", "--interval"}, 2, "--interval needs a value"},
      {"unknown option", {"pack", "out.mpf", "--fast", "good.jpg"}, 2, "unknown option --fast"},
      {"no command", {}, 2, "no command given"},
      {"unknown command", {"unpack"}, 2, "unknown command 'unpack'"},
      {"info of a missing file", {"info", "gone.mpf"}, 1, "gone.mpf: cannot open the file"},
      {"info with two files", {"info", "a.mpf", "b.mpf"}, 2, "info takes one package"},
      {"set without a change", {"set", "out.mpf"}, 2, "set needs --interval, --order, --sound, --monitors, --continue or --motion"},
      {"set with a bad monitors", {"set", "out.mpf", "--monitors", "all"}, 2, "--monitors takes each, same or primary"},
      {"pack with a bad motion", {"pack", "out.mpf", "--motion", "fast", "a.jpg"}, 2, "--motion takes off or gentle"},
      {"pack with a bad continue", {"pack", "out.mpf", "--continue", "yes", "a.jpg"}, 2, "--continue takes on or off"},
      {"set of a missing file", {"set", "gone.mpf", "--interval", "3"}, 1, "gone.mpf: cannot open the file"},
      {"extract without a folder", {"extract", "out.mpf"}, 2, "extract needs a package and a folder"},
      {"check without a package", {"check"}, 2, "check takes one package"},
  };
  // sub.mp3 is made a folder, so the folder-as-input case finds a name with a sound extension that
  // cannot be opened as a file.
  fs::create_directory(Path("sub.mp3"));
  for (const Case& c : cases) {
    // out.mpf is rewritten as old before every case, so each case starts from the same file and
    // any case that wrote to it is caught at once.
    Put("out.mpf", old);
    const Result r = Run(c.args);
    EXPECT_EQ(r.exit, c.exit) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": expected '" << c.message << "' in: " << r.err;
    // A usage refusal must print one line of reason: the first newline in stderr must be the one
    // that starts the Try line; when stderr holds neither, both finds give npos and the check
    // passes.
    if (c.exit == 2) {
      EXPECT_EQ(r.err.find('\n'), r.err.find("\nTry")) << c.label << ": one line of reason: " << r.err;
    }
    EXPECT_EQ(ReadBytes(Path("out.mpf")), old) << c.label;
    EXPECT_FALSE(fs::exists(Path("out.mpf.mpftool-tmp"))) << c.label;
  }
}

TEST_F(MpfTool, RefusesPackagesBeyondTheFormatsLimits) {
  Put("a.wav", Bytes{'R'});
  // Sparse files: sizes near 2^31 cost no disk.
  const uint64_t big = (uint64_t{1} << 30) + (uint64_t{1} << 29);
  Put("big.mp3", {});
  fs::resize_file(Path("big.mp3"), big);
  Put("huge.mp3", {});
  fs::resize_file(Path("huge.mp3"), uint64_t{1} << 31);
  // With a.wav, the header and two entries: exactly 2^31 bytes.
  Put("fits.mp3", {});
  // 2^31 minus the 155-byte header, two 18-byte entries (36) and the one byte of a.wav, so with
  // a.wav the package is exactly 2^31 bytes, which the second case expects to be refused.
  fs::resize_file(Path("fits.mp3"), (uint64_t{1} << 31) - 155 - 36 - 1);

  struct Case {
    const char* label;
    std::vector<std::string> files;
    std::string shellWords;
    std::string message;
  };
  // The first case expects 2 * big + 155 + 36 = 3221225663 bytes in the message; the last lists no
  // files and lets the shell expand 65536 copies of a.wav, one more than the 65535 tracks allowed.
  const Case cases[] = {
      {"3 GiB together", {"big.mp3", "big.mp3"}, "",
       "out.mpf: the package would take " + std::to_string(2 * big + 155 + 36) + " bytes"},
      {"exactly 2^31 bytes", {"fits.mp3", "a.wav"}, "", "out.mpf: the package would take 2147483648 bytes"},
      {"one input of 2^31 bytes", {"huge.mp3"}, "", "huge.mp3: too large for a package"},
      {"65536 sound tracks", {}, "$(yes a.wav | head -n 65536)", "a.wav: more than 65535 sound tracks"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"pack", "out.mpf"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const Result r = Run(args, c.shellWords);
    EXPECT_EQ(r.exit, 1) << c.label;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
    // A package beyond the limits must not be written at all, not even partly.
    EXPECT_FALSE(fs::exists(Path("out.mpf"))) << c.label;
    EXPECT_FALSE(fs::exists(Path("out.mpf.mpftool-tmp"))) << c.label;
  }
}

TEST_F(MpfTool, SetChangesOnlyTheSettingsBytes) {
  test::PackagePlan plan;
  plan.header = DefaultHeader();
  // XOR with 0xA5 + i gives every header byte an unusual value, so a write to any byte outside a
  // case's listed changes breaks the comparison; the sound count is then set back to 0, since the
  // package holds only one slide.
  for (size_t i = 0; i < kHeaderSize; ++i) plan.header.bytes[i] ^= static_cast<uint8_t>(0xA5 + i);
  plan.header.SetSoundCount(0);
  plan.slides = {Jpeg(8, 8)};
  const Bytes before = test::MakePackage(plan);
  struct Case {
    const char* label;
    std::vector<std::string> options;
    std::vector<std::pair<size_t, uint8_t>> changes;
  };
  // Interval 300 is 0x012C, stored low byte first as 0x2C at 19 and 0x01 at 20; the order takes
  // bytes 13 and 14, and the sound setting byte 154.
  const Case cases[] = {
      {"interval 300", {"--interval", "300"}, {{19, 0x2C}, {20, 0x01}}},
      {"random", {"--order", "random"}, {{13, 1}, {14, 0}}},
      {"sequential", {"--order", "sequential"}, {{13, 0}, {14, 0}}},
      {"sound off", {"--sound", "off"}, {{154, 1}}},
      {"all three", {"--sound", "on", "--interval", "0", "--order", "random"},
       {{154, 0}, {19, 0}, {20, 0}, {13, 1}, {14, 0}}},
  };
  for (const Case& c : cases) {
    // Each case starts from before again, so changes never add up across cases.
    Put("p.mpf", before);
    std::vector<std::string> args = {"set", "p.mpf"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Run(args);
    ASSERT_EQ(r.exit, 0) << c.label << ": " << r.err;
    Bytes expected = before;
    for (const auto& [offset, value] : c.changes) expected[offset] = value;
    EXPECT_EQ(ReadBytes(Path("p.mpf")), expected) << c.label;
  }
  // A file shorter than a header is refused rather than lengthened.
  Put("short.mpf", Bytes(100, 1));
  // Exit 1, and the short file keeps its 100 bytes.
  EXPECT_EQ(Run({"set", "short.mpf", "--interval", "3"}).exit, 1);
  EXPECT_EQ(ReadBytes(Path("short.mpf")), Bytes(100, 1));
}

TEST_F(MpfTool, SetsShowsAndChecksTheOptions) {
  test::PackagePlan plan;
  plan.header = DefaultHeader();
  // Another writer's bytes in every reserved byte: no options.
  for (size_t i : {0, 1, 2, 3, 4, 5, 10, 11, 15, 16, 17, 18, 152, 153}) plan.header.bytes[i] = 0xC3;
  plan.slides = {Jpeg(8, 8)};
  const Bytes foreign = test::MakePackage(plan);
  Put("p.mpf", foreign);
  EXPECT_NE(Run({"info", "p.mpf"}).out.find("Options          none (Monitors primary, Continue off, Motion off)"),
            std::string::npos);
  ASSERT_EQ(Run({"check", "p.mpf"}).exit, 0);

  // Setting one option marks the header; the other takes the value of a package
  // without options, and nothing but the reserved bytes changes.
  Result r = Run({"set", "p.mpf", "--monitors", "each"});
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_NE(r.out.find("Monitors each, Continue off, Motion off"), std::string::npos) << r.out;
  Bytes expected = foreign;
  {
    PackageHeader h;
    std::copy(foreign.begin(), foreign.begin() + kHeaderSize, h.bytes.begin());
    // The expected file is foreign with only the header bytes that WritePackageOptions changes for
    // Monitors each with Continue off; everything after the header stays as it was.
    ASSERT_TRUE(WritePackageOptions(h, {MonitorsMode::Each, false}));
    std::copy(h.bytes.begin(), h.bytes.end(), expected.begin());
  }
  EXPECT_EQ(ReadBytes(Path("p.mpf")), expected);

  // Later changes keep what they do not name.
  ASSERT_EQ(Run({"set", "p.mpf", "--continue", "on"}).exit, 0);
  ASSERT_EQ(Run({"set", "p.mpf", "--interval", "9"}).exit, 0);
  // After three separate set calls, the JSON info must show the mark valid, version 1 and all
  // values, with the Continue set by one call kept through the next.
  r = Run({"info", "p.mpf", "--json"});
  EXPECT_NE(r.out.find("\"Options\": {\"mark\": \"valid\", \"version\": 1, \"Monitors\": \"each\", \"Continue\": \"on\", "
                       "\"Motion\": \"off\"}"),
            std::string::npos)
      << r.out;
  ASSERT_EQ(Run({"set", "p.mpf", "--motion", "gentle"}).exit, 0);
  EXPECT_NE(Run({"info", "p.mpf"}).out.find("Options          version 1: Monitors each, Continue on, Motion gentle"),
            std::string::npos);
  // An unknown motion value is a usage error, exit 2; check must still pass afterwards, so the
  // refused set left the file readable.
  EXPECT_EQ(Run({"set", "p.mpf", "--motion", "wild"}).exit, 2);
  ASSERT_EQ(Run({"check", "p.mpf"}).exit, 0);

  // A version this tool does not know: check says so, set leaves it alone.
  Bytes newer = ReadBytes(Path("p.mpf"));
  // Byte 4 holds the options version: 2 is one this tool does not know, so check fails, set
  // refuses with exit 1 and leaves the file unchanged, and info ignores the options.
  newer[4] = 2;
  Put("p.mpf", newer);
  const Result check = Run({"check", "p.mpf"});
  EXPECT_EQ(check.exit, 1);
  EXPECT_NE(check.err.find("options of version 2, which this version does not know"), std::string::npos)
      << check.err;
  const Result set = Run({"set", "p.mpf", "--monitors", "same"});
  EXPECT_EQ(set.exit, 1);
  EXPECT_NE(set.err.find("version 2, which this mpftool does not know"), std::string::npos) << set.err;
  EXPECT_EQ(ReadBytes(Path("p.mpf")), newer);
  EXPECT_NE(Run({"info", "p.mpf"}).out.find("version 2, unknown to this mpftool: ignored"), std::string::npos);

  // A check byte that does not match.
  Bytes bent = newer;
  bent[4] = 1;
  // Back to version 1, but byte 5 with one bit flipped no longer matches, so check fails.
  bent[5] ^= 0x40;
  Put("p.mpf", bent);
  EXPECT_EQ(Run({"check", "p.mpf"}).exit, 1);
}

TEST_F(MpfTool, InspectsHostilePackagesWithoutTrustingThem) {
  test::PackagePlan plan;
  plan.header = DefaultHeader();
  // Eight mask characters, among them a quote, a backslash, a newline, control characters, a byte
  // above 127 and a NUL, which info --json must escape.
  plan.header.SetEffectMask(std::string("1\"\\\n\x01\x7f\xe9\x00", 8));
  plan.sounds = {{7, Bytes{1, 2, 3}}, {2, Bytes{}}};
  plan.slides = {Jpeg(8, 8), Bytes{'n', 'o', 'p', 'e'}, Jpeg(8, 8)};
  Bytes package = test::MakePackage(plan);
  // Points slide 2's entry, which comes after two sound entries, at offset 10 with the whole
  // file's size as its length, so its payload runs past the end.
  test::PatchEntry(package, SlideEntryPosition(2, 2), 10, static_cast<int32_t>(package.size()));
  Put("p.mpf", package);
  // Two slides, and the file ends five bytes into the first entry.
  PackageHeader cutHeader;
  cutHeader.SetImageCount(2);
  Bytes cut(cutHeader.bytes.begin(), cutHeader.bytes.end());
  cut.resize(160, 0x7F);
  Put("cut.mpf", cut);

  const Result info = Run({"info", "p.mpf", "--json"});
  ASSERT_EQ(info.exit, 0) << info.err;
  EXPECT_NE(info.out.find("\"EffectMask\": \"1\\\"\\\\\\n\\u0001\\u007f\\u00e9\\u0000\",\n"), std::string::npos)
      << info.out;
  // None of the eight mask characters is '0', and all eight positions, the NUL included, must be
  // listed as enabled.
  EXPECT_NE(info.out.find("\"EnabledEffects\": [1, 2, 3, 4, 5, 6, 7, 8],\n"), std::string::npos) << info.out;
  // Entries are 18 bytes from offset 155: sounds at 155 and 173, slides from 191, so slide 2 sits
  // at 227; payloads start after the five entries at 245, the first sound takes 3 bytes, and the
  // empty one starts at 248.
  const std::string entries[] = {
      "{\"index\": 0, \"entry_offset\": 155, \"kind\": 7, \"offset\": 245, \"size\": 3, \"problem\": null}",
      "{\"index\": 1, \"entry_offset\": 173, \"kind\": 2, \"offset\": 248, \"size\": 0, \"problem\": \"empty "
      "payload\"}",
      "{\"index\": 2, \"entry_offset\": 227, \"offset\": 10, \"size\": " + std::to_string(package.size()) +
          ", \"problem\": \"payload runs past the end of the file\"}",
  };
  for (const std::string& e : entries) EXPECT_NE(info.out.find(e), std::string::npos) << e << "\nin:\n" << info.out;
  const Result cutInfo = Run({"info", "cut.mpf", "--json"});
  ASSERT_EQ(cutInfo.exit, 0) << cutInfo.err;
  EXPECT_NE(cutInfo.out.find("\"slides\": [\n"
                             "    {\"index\": 0, \"entry_offset\": 155, \"offset\": 0, \"size\": 0, \"problem\": "
                             "\"entry is cut short by the end of the file\"},\n"
                             "    {\"index\": 1, \"entry_offset\": 173, \"offset\": 0, \"size\": 0, \"problem\": "
                             "\"entry lies past the end of the file\"}\n"
                             "  ]\n}\n"),
            std::string::npos)
      << cutInfo.out;

  const Result check = Run({"check", "p.mpf"});
  EXPECT_EQ(check.exit, 1);
  // check reports every faulty slide, not just the first: slide 1's bytes are no JPEG, and slide 2
  // points past the end of the file.
  EXPECT_EQ(check.err,
            "mpftool: p.mpf: slide 1: JPEG error #" + std::to_string(JERR_NO_SOI) + "\n"
            "mpftool: p.mpf: slide 2: payload runs past the end of the file\n");

  // extract writes what it can before failing on slide 2: kind 7 comes out as .mp3, kind 2 as
  // .mid, the undecodable slide 1 as it is, and no file for slide 2.
  const Result extract = Run({"extract", "p.mpf", "ex"});
  EXPECT_EQ(extract.exit, 1);
  EXPECT_EQ(extract.err, "mpftool: p.mpf: slide 2: payload runs past the end of the file\n");
  EXPECT_EQ(ReadBytes(Path("ex/sound-0000.mp3")), (Bytes{1, 2, 3}));
  EXPECT_EQ(ReadBytes(Path("ex/sound-0001.mid")), Bytes{});
  EXPECT_EQ(ReadBytes(Path("ex/slide-0001.jpg")), (Bytes{'n', 'o', 'p', 'e'}));
  EXPECT_FALSE(fs::exists(Path("ex/slide-0002.jpg")));

  Put("short.mpf", Bytes(100, 0));
  const Result shortCheck = Run({"check", "short.mpf"});
  EXPECT_EQ(shortCheck.exit, 1);
  // The complete stderr for a file shorter than a header.
  EXPECT_EQ(shortCheck.err, "mpftool: short.mpf: header cut short: 100 of 155 bytes\n");
}

// Packing the same inputs twice must give the same bytes and the same info text; --help after a
// command is no error and prints its usage to stdout.
TEST_F(MpfTool, OutputIsTheSameOnEveryRun) {
  Put("a.jpg", Jpeg(8, 8));
  Put("b.wav", Bytes{'R'});
  ASSERT_EQ(Run({"pack", "one.mpf", "a.jpg", "b.wav"}).exit, 0);
  ASSERT_EQ(Run({"pack", "two.mpf", "a.jpg", "b.wav"}).exit, 0);
  EXPECT_EQ(ReadBytes(Path("one.mpf")), ReadBytes(Path("two.mpf")));
  EXPECT_EQ(Run({"info", "one.mpf"}).out, Run({"info", "two.mpf"}).out);
  const Result help = Run({"pack", "--help"});
  EXPECT_EQ(help.exit, 0);
  // rfind from position 0 can match only at the start, so the output must begin with the usage
  // line.
  EXPECT_EQ(help.out.rfind("Usage: mpftool pack", 0), 0u) << help.out;
}

}  // namespace
}  // namespace pavonix

#endif  // _WIN32
