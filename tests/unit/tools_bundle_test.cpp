// mpftool bundle: the installer folder's files and bytes, and every refusal
// leaving no folder behind.  Natively only, like the other tests that run
// mpftool.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/unit/package_support.h"
#include "tests/unit/tools_mpftool_support.h"

namespace pavonix {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::ReadBytes;
using test::ReadText;
using test::Result;

// Each test gets a fresh folder from MpfToolRun holding a valid package and two small tool files,
// so every bundle call can name its inputs by plain file names.
class MpfToolBundle : public test::MpfToolRun {
 protected:
  // Writes show.mpf, a package with a five-second interval and one default JPEG slide, plus the
  // engine and installer files under the names Bundle passes; package_ keeps the package bytes so
  // the copy in the folder can be compared with them.
  void SetUp() override {
    test::PackagePlan plan;
    plan.header.SetInterval(5);
    plan.slides = {test::MakeJpeg({})};
    package_ = test::MakePackage(plan);
    Put("show.mpf", package_);
    Put("engine.exe", engine_);
    Put("setup.exe", installer_);
  }
  // Builds the required words, adds both tool options, and appends more last; for example
  // Bundle("Sky", "out") runs mpftool bundle Sky show.mpf out --engine engine.exe --installer
  // setup.exe.
  Result Bundle(const std::string& name, const std::string& outdir, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"bundle", name, "show.mpf", outdir, "--engine", "engine.exe", "--installer",
                                     "setup.exe"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  }
  Bytes package_;
  // Engine and installer differ in their bytes, so a swap between pavonix.exe and corvessa.exe in
  // the folder fails the byte comparisons below.
  const Bytes engine_ = {'M', 'Z', 1, 2, 3};
  const Bytes installer_ = {'M', 'Z', 4, 5};
};

// Returns the names of the entries directly in dir, sorted, because directory_iterator gives them
// in no fixed order.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(MpfToolBundle, WritesTheInstallerFolder) {
  // The blanks at both ends of the name must be dropped everywhere the name is written: in the
  // message, in setup.inf and in Install.txt.
  const Result r = Bundle("  Ocean Waves ", "out");
  ASSERT_EQ(r.exit, 0) << r.err;
  EXPECT_EQ(r.out, "out: installer folder of the screensaver Ocean Waves\n");
  // Exactly these five files: the package and tools are renamed to pavonix.mpf, pavonix.exe and
  // corvessa.exe, whatever they were called on the command line.
  EXPECT_EQ(Listing(Path("out")),
            (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
  EXPECT_EQ(ReadText(Path("out/setup.inf")), "Ocean Waves.scr\r\n") << "blanks at the ends dropped";
  EXPECT_EQ(ReadBytes(Path("out/pavonix.mpf")), package_);
  EXPECT_EQ(ReadBytes(Path("out/pavonix.exe")), engine_);
  EXPECT_EQ(ReadBytes(Path("out/corvessa.exe")), installer_);
  const std::string text = ReadText(Path("out/Install.txt"));
  for (const char* part : {"Ocean Waves screensaver\r\n", "run corvessa.exe", "press Install", "installed programs",
                           "\"Ocean Waves Screensaver\""}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in:\n" << text;
  }
  // Visits every LF; i > 0 keeps a LF at the very start from reading text[-1], and such a LF fails
  // the assertion because nothing precedes it.
  for (size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1)) {
    ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lines end in CR LF, as Windows edit boxes need";
  }
  // No folder named after out with .mpftool-tmp appended may remain after a successful bundle.
  EXPECT_FALSE(fs::exists(Path("out.mpftool-tmp")));

  // A text of one's own goes in byte for byte, and an empty folder may be filled.
  const Bytes own = {'H', 'i', '\n', 0xE9};
  // own ends in a bare LF and a byte above 127, and the test expects both unchanged, so a supplied
  // text gets no CR LF conversion.
  Put("own.txt", own);
  fs::create_directory(Path("empty"));
  // The trailing slash in empty/ still names the existing folder, which is accepted because it
  // holds nothing.
  ASSERT_EQ(Bundle("Sky", "empty/", {"--install-text", "own.txt"}).exit, 0);
  EXPECT_EQ(ReadBytes(Path("empty/Install.txt")), own);
  EXPECT_EQ(ReadText(Path("empty/setup.inf")), "Sky.scr\r\n");
}

TEST_F(MpfToolBundle, RefusesAndLeavesNoFolder) {
  // 100 zero bytes are shorter than the 155-byte header, so broken.mpf fails the package check;
  // full holds one file and file is a plain file, so neither may serve as the output folder.
  Put("broken.mpf", Bytes(100, 0));
  fs::create_directory(Path("full"));
  Put("full/x", {1});
  Put("file", {1});
  struct Case {
    const char* label;
    std::vector<std::string> args;  // after "bundle"
    int exit;
    std::string message;
  };
  const std::vector<std::string> tools = {"--engine", "engine.exe", "--installer", "setup.exe"};
  // Appends both tool options after a case's own words; the missing-engine and no-engine cases
  // build their lists by hand so that they can name a missing engine or none at all.
  auto with = [&](std::vector<std::string> a) {
    a.insert(a.end(), tools.begin(), tools.end());
    return a;
  };
  std::vector<Case> cases = {
      {"empty name", with({"   ", "show.mpf", "out"}), 2, "the screensaver name is empty"},
      {"dot", with({"Mr. Blue", "show.mpf", "out"}), 2, "holds '.'"},
      {"trailing dot", with({"Blue.", "show.mpf", "out"}), 2, "holds '.'"},
      {"control character", with({"Blue\tSky", "show.mpf", "out"}), 2, "holds a control character"},
      {"device name", with({"con", "show.mpf", "out"}), 2, "'con' names a device"},
      {"numbered device", with({"LPT1", "show.mpf", "out"}), 2, "'LPT1' names a device"},
      {"too long", with({std::string(201, 'a'), "show.mpf", "out"}), 2, "longer than 200 characters"},
      {"folder not empty", with({"Sky", "show.mpf", "full"}), 2, "full exists and is not empty"},
      {"folder is a file", with({"Sky", "show.mpf", "file"}), 2, "file exists and is not a folder"},
      {"two names", with({"Sky", "Blue", "show.mpf", "out"}), 2, "bundle needs a name, a package and a folder"},
      {"unknown option", with({"Sky", "show.mpf", "out", "--fast"}), 2, "unknown option --fast"},
      {"missing package", with({"Sky", "gone.mpf", "out"}), 1, "gone.mpf: cannot open the file"},
      {"package with problems", with({"Sky", "broken.mpf", "out"}), 1,
       "broken.mpf: header cut short: 100 of 155 bytes\nmpftool: broken.mpf: the package has problems"},
      {"missing engine", {"Sky", "show.mpf", "out", "--engine", "gone.exe", "--installer", "setup.exe"}, 1,
       "gone.exe: no such file (given with --engine)"},
      {"missing text", with({"Sky", "show.mpf", "out", "--install-text", "gone.txt"}), 1,
       "gone.txt: cannot open the file"},
      // The native tool has no pavonix.exe beside it.
      {"no engine beside mpftool", {"Sky", "show.mpf", "out"}, 1, "pavonix.exe: not found beside mpftool"},
  };
  // One case per character of the string, nine in all, each placed inside a name such as a<b;
  // every one must be refused with exit 2 and the character quoted in the message.
  for (const char c : std::string("<>:\"/\\|?*")) {
    cases.push_back({"bad character", with({std::string("a") + c + "b", "show.mpf", "out"}), 2,
                     std::string("holds '") + c + "', which Windows file names cannot hold"});
  }
  // Exit 2 marks a refused command line or name, exit 1 a file that cannot be used; in every case
  // neither out nor its temporary folder may exist afterwards.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"bundle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exit, c.exit) << c.label << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.label << ": " << r.err;
    EXPECT_FALSE(fs::exists(Path("out"))) << c.label;
    EXPECT_FALSE(fs::exists(Path("out.mpftool-tmp"))) << c.label;
  }
  // The refusal of the non-empty folder must not have touched it: it still holds only x.
  EXPECT_EQ(Listing(Path("full")), std::vector<std::string>{"x"});
}

}  // namespace
}  // namespace pavonix

#endif  // _WIN32
