// The authoring library's package writing beyond what mpftool's own tests
// show: inputs left out without a trace, cancelling at any point, and a full
// disk, each leaving no temporary file and the target as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "authoring/authoring_error.h"
#include "authoring/pack.h"
#include "engine/package/std_file_access.h"
#include "tests/unit/package_support.h"
#include "tests/unit/test_support.h"

namespace pavonix::authoring {
namespace {

using test::Bytes;
namespace fs = std::filesystem;

// Each test gets its own temporary directory dir_. The helpers write inputs into it, read files
// back and list it, so a test can prove that no stray file is left.
class AuthoringPack : public ::testing::Test {
 protected:
  // Writes bytes to dir_/name, replacing any earlier file of that name, and returns the full path.
  // The write is not checked.
  std::string Put(const std::string& name, const Bytes& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }
  Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Sorted so that two listings compare equal whatever order the directory yields. Tests compare
  // the listing before and after a job.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Fixes the header interval and effect mask, so requests differ only in their inputs, output and
  // policy. onRefusal is left at its default, which the Stop case below relies on.
  PackRequest Request(std::vector<std::string> inputs, const std::string& out) {
    PackRequest r;
    r.header.SetInterval(7);
    r.header.SetEffectMask(std::string(126, '1'));
    r.inputs = std::move(inputs);
    r.out = (dir_ / out).string();
    return r;
  }
  // The first pixel channel is the shade and the second follows x, so pictures of different shades
  // give different bytes. Width 640 makes a larger file than the default 64.
  Bytes Jpeg(uint8_t shade, int width = 64) {
    test::JpegPlan plan;
    plan.width = width;
    plan.height = 48;
    plan.pixel = [shade](int x, int) { return std::array<uint8_t, 4>{shade, static_cast<uint8_t>(x), 0, 0}; };
    return test::MakeJpeg(plan);
  }

  test::TempDir dir_;
  StdFileAccess files_;
};

// good.mpf holds only the inputs that should be kept, in their order in `all`. The LeaveOut run
// over every input must match it byte for byte.
TEST_F(AuthoringPack, InputsLeftOutLeaveThePackageOfTheOthers) {
  const std::string a = Put("a.jpg", Jpeg(10)), b = Put("b.jpg", Jpeg(20)), c = Put("c.jpg", Jpeg(30));
  const std::string tune = Put("tune.mp3", {'I', 'D', '3'});
  const std::string broken = Put("broken.jpg", {0xFF, 0xD8, 0xFF, 0xC0, 0, 3});
  const std::string text = Put("notes.txt", {'h', 'i'});
  const std::string missing = (dir_ / "missing.jpg").string();
  // Cut within its picture data: the show would fill the missing rows with grey.
  Bytes cut = Jpeg(40, 640);
  cut.resize(cut.size() * 2 / 3);
  const std::string png = Put("bad.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0});
  const std::string cutShort = Put("cut.jpg", cut);
  Bytes withoutEnd = Jpeg(50);
  // Dropping the last two bytes removes only the end marker. The picture is still expected to be
  // kept, as index 9.
  withoutEnd.resize(withoutEnd.size() - 2);
  const std::string lacksEnd = Put("lacks end.jpg", withoutEnd);

  // Built under the default policy, so this call throws unless all five inputs are accepted.
  Pack(files_, Request({tune, a, b, c, lacksEnd}, "good.mpf"));
  PackRequest all = Request({broken, tune, a, text, b, missing, png, c, cutShort, lacksEnd}, "all.mpf");
  all.onRefusal = OnRefusal::LeaveOut;
  // result.inputs follows the order of all.inputs. The four slides are a, b, c and the one lacking
  // its end marker, and the one sound is tune.
  const PackResult result = Pack(files_, all);
  EXPECT_EQ(Read(all.out), Read((dir_ / "good.mpf").string()))
      << "no room kept for the inputs left out, no byte of them written";
  EXPECT_EQ(result.slides, 4u) << "a JPEG that lacks only its end marker has every row";
  EXPECT_EQ(result.sounds, 1u);
  EXPECT_EQ(result.bytes, static_cast<int64_t>(Read(all.out).size()));

  struct Expected {
    size_t index;
    InputOutcome outcome;
    std::string reason;
  };
  // Indexes 4 and 7 are b and c, kept like a. Reasons are compared by prefix because some carry
  // detail after it, such as index 0's text after ": ".
  for (const Expected& e : {Expected{0, InputOutcome::Refused, "not a picture the engine can show: "},
                            Expected{1, InputOutcome::Kept, ""}, Expected{2, InputOutcome::Kept, ""},
                            Expected{3, InputOutcome::Refused, "unknown file type"},
                            Expected{5, InputOutcome::Refused, "cannot open the file"},
                            Expected{6, InputOutcome::Refused, "not a readable PNG picture"},
                            Expected{8, InputOutcome::Refused, kCutShort}, Expected{9, InputOutcome::Kept, ""}}) {
    EXPECT_EQ(result.inputs[e.index].outcome, e.outcome) << e.index;
    EXPECT_EQ(result.inputs[e.index].reason.substr(0, e.reason.size()), e.reason) << e.index;
    EXPECT_EQ(result.inputs[e.index].reason.find(dir_.path().string()), std::string::npos)
        << "the reason does not name the file again: " << result.inputs[e.index].reason;
  }
  // Any leftover temporary file would be caught here by "tmp" in its name.
  for (const std::string& name : Names()) EXPECT_EQ(name.find("tmp"), std::string::npos) << name;

  // Under Stop the first refused input ends the job, naming the file, and no
  // package is left.
  PackRequest stop = Request({a, broken, b}, "stop.mpf");
  // Request leaves onRefusal at its default, which is Stop here, so the broken picture must throw
  // with its path as the subject.
  try {
    Pack(files_, stop);
    ADD_FAILURE() << "a broken picture must stop the job";
  } catch (const AuthoringError& e) {
    EXPECT_EQ(e.Subject(), broken);
    EXPECT_FALSE(fs::exists(stop.out));
  }
  // At least one slide can be asked for: then a show of nothing is refused.
  PackRequest none = Request({broken, tune}, "none.mpf");
  none.onRefusal = OnRefusal::LeaveOut;
  none.leastSlides = 1;
  EXPECT_THROW(Pack(files_, none), AuthoringError);
  EXPECT_FALSE(fs::exists(none.out));
}

TEST_F(AuthoringPack, CancelAtAnyPointLeavesNothingAndTheOldFileStands) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 12; ++i) {
    // Built in steps: GCC 12 warns wrongly (-Wrestrict) about "p" + std::to_string(i).
    std::string name = "p";
    name += std::to_string(i);
    name += ".jpg";
    inputs.push_back(Put(name, Jpeg(static_cast<uint8_t>(i), 640)));
  }
  inputs.push_back(Put("tune.mp3", {'I', 'D', '3'}));
  const Bytes old = {'o', 'l', 'd'};
  const std::string out = Put("show.mpf", old);
  // The listing already includes show.mpf holding "old". Each cancelled run must leave exactly
  // this listing.
  const std::vector<std::string> before = Names();
  // Cancelled before the work, while slides are written, and after the last.
  for (const size_t after : {0u, 1u, 5u, 12u}) {
    PackRequest r = Request(inputs, "show.mpf");
    r.slides.fit = pictures::PictureSize{320, 240};  // work on the threads
    std::atomic<bool> cancel{after == 0};
    PackProgress progress;
    progress.cancelled = [&] { return cancel.load(); };
    progress.slideWritten = [&](size_t done, size_t, const std::string&) {
      // The first argument is the count of slides written so far. The cancel flag is only read
      // through progress.cancelled.
      if (done == after) cancel = true;
    };
    EXPECT_THROW(Pack(files_, r, progress), AuthoringCancelled) << after;
    // The old file must survive every cancel point, so the package may replace it only once the
    // job is complete.
    EXPECT_EQ(Read(out), old) << after;
    EXPECT_EQ(Names(), before) << after;
  }
}

#ifndef _WIN32
// A full disk, made by the limit on a file's size: writes beyond it fail.
class FileSizeLimit {
 public:
  // Lowers only the soft file-size limit and keeps the hard one. SIGXFSZ is ignored so that a
  // write past the limit fails with an error instead of ending the process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Restores the limit before the signal handler, so no write can exceed the lowered limit under
  // the default handler.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

TEST_F(AuthoringPack, AFullDiskLeavesNoHalfPackage) {
  std::vector<std::string> inputs;
  // Four 640-wide pictures make a package expected to exceed the 2000-byte limit.
  for (int i = 0; i < 4; ++i) inputs.push_back(Put("p" + std::to_string(i) + ".jpg", Jpeg(static_cast<uint8_t>(i), 640)));
  const Bytes old = {'o', 'l', 'd'};
  const std::string out = Put("show.mpf", old);
  const std::vector<std::string> before = Names();
  for (const OnRefusal mode : {OnRefusal::Stop, OnRefusal::LeaveOut}) {
    PackRequest r = Request(inputs, "show.mpf");
    r.onRefusal = mode;
    try {
      // The limit lives inside the try block, so it is lifted before the catch and the checks
      // below run.
      FileSizeLimit limit(2000);
      Pack(files_, r);
      ADD_FAILURE() << "the package cannot fit";
    } catch (const AuthoringError& e) {
      // The subject is the output path, not an input. LeaveOut does not soften this failure, since
      // it is a write failure, not a refused input.
      EXPECT_EQ(e.Subject(), r.out);
      EXPECT_EQ(e.Reason(), "cannot write the package (disk full?)");
    }
    EXPECT_EQ(Read(out), old);
    EXPECT_EQ(Names(), before);
  }
}
#endif

}  // namespace
}  // namespace pavonix::authoring
