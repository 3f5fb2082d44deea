// The threads that read the list's pictures: every picture glanced at before
// any is read in full, previews first of all, and nothing for pictures that
// have left the list.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "engine/package/memory_file_access.h"
#include "engine/package/std_file_access.h"
#include "authoring/package_report.h"
#include "maker/build_job.h"
#include "maker/open_job.h"
#include "maker/picture_reader.h"
#include "tests/unit/maker_support.h"
#include "tests/unit/test_support.h"

namespace pavonix::maker {
namespace {

using namespace std::chrono_literals;

// The condition is polled up to 1000 times, 10 ms apart (about ten seconds), then checked once
// more, so a slow thread fails the test instead of hanging it.
template <class Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

TEST(PictureReader, GlancesAtEveryPictureBeforeReadingAnyInFull) {
  MemoryFileAccess files;
  std::vector<std::pair<uint64_t, std::string>> pictures;
  for (uint64_t id = 1; id <= 12; ++id) {
    const std::string path = "p" + std::to_string(id) + ".jpg";
    // The red channel carries the id, so each of the twelve files differs.
    files.SetFile(path, test::PlainJpeg(200, 100, {static_cast<uint8_t>(id), 0, 0}));
    pictures.push_back({id, path});
  }
  files.SetFile("preview.jpg", test::PlainJpeg(800, 600, {0, 0, 0}));
  std::atomic<int> ready{0};
  PictureReader reader(files, {96, 72}, 1, [&] { ++ready; });
  // While paused, the adds, the preview request and the forget all queue before any work starts,
  // which makes the order of results checkable.
  reader.Pause(true);
  reader.Add(pictures);
  reader.SetPreviews({{99, "preview.jpg"}}, {160, 120}, true);
  reader.Forget({3, 4});
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(reader.TakeResults().empty()) << "nothing starts while paused";
  EXPECT_EQ(reader.Outstanding(), 12u);

  reader.Pause(false);
  ASSERT_TRUE(WaitFor([&] { return reader.Outstanding() == 0; }));
  std::vector<PictureReader::Result> results;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& r : reader.TakeResults()) results.push_back(std::move(r));
    // One preview plus a glance and a full read for each of the ten pictures not forgotten gives 1
    // + 2 * 10 = 21 results.
    return results.size() == 1 + 2 * 10;
  }));
  EXPECT_GE(ready.load(), 1);
  EXPECT_EQ(results[0].stage, PictureReader::Stage::Preview);
  // Decoded at 1/4, 800 by 600 gives 200 by 150, which still covers 160 by 120; at 1/8 the width,
  // 100, would fall short of 160.
  EXPECT_EQ(results[0].preview.Width(), 200) << "800 / 4 still covers 160";
  for (size_t i = 1; i < results.size(); ++i) {
    // Results 1 to 10 are glances and 11 to 20 full reads, so every glance arrives before any full
    // read.
    EXPECT_EQ(results[i].stage, i <= 10 ? PictureReader::Stage::Glance : PictureReader::Stage::Full) << i;
    EXPECT_NE(results[i].id, 3u);
    EXPECT_NE(results[i].id, 4u);
    EXPECT_EQ(results[i].reading.problem, "");
    EXPECT_EQ(results[i].reading.facts.size, (PictureSize{200, 100}));
  }
}

// Files in memory; opening the one named "held" waits until Release, and each
// opening is counted.
class HeldFileAccess : public FileAccess {
 public:
  // The files held in memory that every opening passes through to.
  MemoryFileAccess files;
  // Opening this path blocks until Release is called.
  std::string held;

  bool Exists(const std::string& path) override { return files.Exists(path); }
  // Each opening is counted and the waiters are woken before the held path blocks, so
  // WaitUntilOpened returns while the reader's thread is still stuck inside this call.
  std::unique_ptr<FileHandle> OpenRead(const std::string& path, FileShare share) override {
    std::unique_lock lock(mutex_);
    ++opened_[path];
    changed_.notify_all();
    changed_.wait(lock, [&] { return path != held || released_; });
    return files.OpenRead(path, share);
  }
  std::unique_ptr<FileHandle> Create(const std::string& path) override { return files.Create(path); }
  std::unique_ptr<FileHandle> OpenReadWrite(const std::string& path, FileShare share) override {
    return files.OpenReadWrite(path, share);
  }
  // The map's operator[] starts an unseen path at zero, so this waits for that path's first
  // opening.
  void WaitUntilOpened(const std::string& path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_[path] > 0; });
  }
  int Opened(const std::string& path) {
    std::lock_guard lock(mutex_);
    return opened_[path];
  }
  // Once released, every opening of the held path, current or later, goes through.
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, int> opened_;
  bool released_ = false;
};

// The size in force when a picture is added is the size its results use: id 1 keeps 64 by 48 and
// id 2 gets 96 by 72.
TEST(PictureReader, ThumbnailsFollowANewSize) {
  MemoryFileAccess files;
  files.SetFile("p.jpg", test::PlainJpeg(800, 600, {0, 0, 0}));
  PictureReader reader(files, {64, 48}, 1, [] {});
  reader.Pause(true);
  reader.Add({{1, "p.jpg"}});
  reader.SetThumbnailSize({96, 72});
  reader.Add({{2, "p.jpg"}});
  reader.Pause(false);
  std::vector<PictureReader::Result> results;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& r : reader.TakeResults()) results.push_back(std::move(r));
    // Each of the two pictures gives a glance and a full read, four results in all.
    return results.size() == 4;
  }));
  for (const auto& r : results) {
    const PictureSize box = r.id == 1 ? PictureSize{64, 48} : PictureSize{96, 72};
    EXPECT_EQ(r.box, box) << r.id;
    // 800 by 600 has the 4:3 shape of both boxes, so a full thumbnail fills each box's width
    // exactly.
    if (r.stage == PictureReader::Stage::Full) EXPECT_EQ(r.reading.thumbnail.Width(), box.width) << r.id;
  }
}

TEST(PictureReader, OnlyThePreviewsAskedForLastAreHandedOut) {
  HeldFileAccess files;
  files.held = "old.jpg";
  files.files.SetFile("old.jpg", test::PlainJpeg(640, 480, {0, 0, 0}));
  files.files.SetFile("between.jpg", test::PlainJpeg(320, 240, {0, 0, 0}));
  files.files.SetFile("first.jpg", test::PlainJpeg(400, 300, {0, 0, 0}));
  files.files.SetFile("second.jpg", test::PlainJpeg(480, 360, {0, 0, 0}));
  PictureReader reader(files, {96, 72}, 1, [] {});
  // The first request is being decoded when the next two come; the second of
  // them replaces the first before it has started.
  const uint64_t old = reader.SetPreviews({{1, "old.jpg"}}, {80, 60}, false);
  // Waiting here ensures the reader is already decoding old.jpg when the next two requests arrive.
  files.WaitUntilOpened("old.jpg");
  const uint64_t between = reader.SetPreviews({{1, "between.jpg"}}, {80, 60}, false);
  // Each request returns a larger generation; this one replaces the between.jpg request before
  // that one starts.
  const uint64_t last = reader.SetPreviews({{1, "first.jpg"}, {2, "second.jpg"}}, {80, 60}, true);
  EXPECT_LT(old, between);
  EXPECT_LT(between, last);
  // Releasing lets old.jpg finish, yet its result carries the old generation and is not handed
  // out.
  files.Release();

  std::vector<PictureReader::Result> results;
  ASSERT_TRUE(WaitFor([&] {
    for (auto& r : reader.TakeResults()) results.push_back(std::move(r));
    return results.size() >= 2;
  }));
  // A last look: nothing more comes once the reader has nothing left to do.
  ASSERT_TRUE(WaitFor([&] { return files.Opened("second.jpg") == 1; }));
  reader.Pause(true);
  for (auto& r : reader.TakeResults()) results.push_back(std::move(r));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].generation, last);
  EXPECT_EQ(results[1].generation, last);
  // 400 / 4 = 100 still covers 80, while 400 / 8 = 50 would not.
  EXPECT_EQ(results[0].preview.Width(), 100) << "first.jpg, 400 / 4 covering 80";
  EXPECT_EQ(results[1].preview.Width(), 120) << "second.jpg, 480 / 4 covering 80";
  EXPECT_EQ(files.Opened("between.jpg"), 0) << "work replaced before it started is dropped";
}

TEST(BuildJob, BuildsOrCancelsOffTheCallersThread) {
  test::TempDir dir;
  StdFileAccess files;
  std::vector<std::string> inputs;
  for (int i = 0; i < 8; ++i) {
    const auto path = dir / ("p" + std::to_string(i) + ".jpg");
    test::WriteFile(path, test::PlainJpeg(1200, 900, {static_cast<uint8_t>(i * 20), 50, 50}));
    inputs.push_back(path.string());
  }
  // Every request packs the same eight pictures fitted to 320 by 240 and differs only in its
  // output name and installer plan.
  auto request = [&](const std::string& out) {
    BuildRequest r;
    r.package.header.SetEffectMask("1");
    r.package.inputs = inputs;
    r.package.slides.fit = PictureSize{320, 240};
    r.package.out = (dir / out).string();
    r.package.temporarySuffix = ".maker-tmp";
    return r;
  };
  {
    std::atomic<bool> told{false};
    // The callback runs on the job's thread; the atomic makes its write visible to this one.
    BuildJob job(files, request("done.mpf"), [&] { told = true; });
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_TRUE(told);
    EXPECT_EQ(job.Outcome().status, BuildOutcome::Status::Done) << job.Outcome().error;
    EXPECT_EQ(job.Done(), 8u);
    EXPECT_EQ(job.Total(), 8u);
    EXPECT_TRUE(std::filesystem::exists(dir / "done.mpf"));
  }
  {
    BuildRequest r = request("cancelled.mpf");
    r.installer = authoring::InstallerFolderPlan{"Show", inputs[0], inputs[1], {'h', 'i'},
                                                 (dir / "folder").string(), ".maker-tmp"};
    BuildJob job(files, r, {});
    // Cancelling at once must end the job with a Cancelled status and leave no cancelled.mpf,
    // checked at the end.
    job.Cancel();
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_EQ(job.Outcome().status, BuildOutcome::Status::Cancelled);
  }
  {
    BuildRequest r = request("unused.mpf");
    r.installer = authoring::InstallerFolderPlan{"Show", inputs[0], inputs[1], {'h', 'i'},
                                                 (dir / "folder").string(), ".maker-tmp"};
    BuildJob job(files, r, {});
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_EQ(job.Outcome().status, BuildOutcome::Status::Done) << job.Outcome().error;
    // With an installer plan the job writes a folder holding the package as pavonix.mpf, beside
    // the other files listed.
    EXPECT_EQ(test::Listing(dir / "folder"),
              (std::vector<std::string>{"Install.txt", "corvessa.exe", "pavonix.exe", "pavonix.mpf", "setup.inf"}));
  }
  std::vector<std::string> names = test::Listing(dir.path());
  // Eight pictures, done.mpf and the folder make ten, so unused.mpf and any temporary file with
  // the .maker-tmp suffix are absent.
  EXPECT_EQ(names.size(), 10u) << "eight pictures, the package and the folder: nothing else";
  EXPECT_FALSE(std::filesystem::exists(dir / "cancelled.mpf"));
}

}  // namespace
}  // namespace pavonix::maker

namespace pavonix::maker {
namespace {

TEST(OpenJob, ChecksEverySlideWithProgressAndStopsWhenCancelled) {
  test::TempDir dir;
  StdFileAccess files;
  authoring::PackRequest pack;
  pack.header.SetEffectMask("1");
  for (int i = 0; i < 6; ++i) {
    const auto path = dir / ("p" + std::to_string(i) + ".jpg");
    test::WriteFile(path, test::PlainJpeg(320, 240, {static_cast<uint8_t>(i * 30), 50, 50}));
    pack.inputs.push_back(path.string());
  }
  pack.out = (dir / "show.mpf").string();
  // Six small pictures are packed into show.mpf for the check and the open jobs below.
  authoring::Pack(files, pack);

  // The check hears of every slide, and a cancel between two slides stops it.
  const authoring::PackageReport report = authoring::InspectPackage(files, pack.out);
  std::vector<size_t> heard;
  authoring::CheckProgress progress;
  // The callback is heard once before the first slide and after each one, giving 0 through 6 for
  // six slides.
  progress.slideChecked = [&](size_t done, size_t total) {
    EXPECT_EQ(total, 6u);
    heard.push_back(done);
  };
  EXPECT_TRUE(authoring::PackageProblems(files, pack.out, report, progress).empty());
  EXPECT_EQ(heard, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
  heard.clear();
  // The cancel test is asked between slides; it turns true after the reports 0, 1 and 2, so the
  // check throws AuthoringCancelled with exactly three heard.
  progress.cancelled = [&] { return heard.size() == 3; };
  EXPECT_THROW(authoring::PackageProblems(files, pack.out, report, progress), authoring::AuthoringCancelled);
  EXPECT_EQ(heard.size(), 3u);

  {
    std::filesystem::create_directory(dir / "opened");
    std::atomic<bool> told{false};
    // The job extracts the package into the opened folder and calls back once it has ended.
    OpenJob job(files, pack.out, (dir / "opened").string(), [&] { told = true; });
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_TRUE(told);
    EXPECT_EQ(job.Outcome(), OpenJob::Status::Done) << job.Error();
    EXPECT_EQ(job.Extracted().slides.size(), 6u);
    EXPECT_EQ(job.Done(), 6u);
  }
  {
    std::filesystem::create_directory(dir / "cancelled");
    OpenJob job(files, pack.out, (dir / "cancelled").string(), {});
    job.Cancel();
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_EQ(job.Outcome(), OpenJob::Status::Cancelled);
    // The cancel may land while the files are being written (the job's thread
    // can be that far before this one calls Cancel): the folder is the
    // caller's to remove, and the job hands over nothing.
    EXPECT_TRUE(job.Extracted().slides.empty());
    EXPECT_TRUE(job.Extracted().tracks.empty());
  }
  {
    // A hundred zero bytes are no package: the job ends Refused and lists at least one problem.
    test::WriteFile(dir / "broken.mpf", test::Bytes(100, 0));
    std::filesystem::create_directory(dir / "refused");
    OpenJob job(files, (dir / "broken.mpf").string(), (dir / "refused").string(), {});
    ASSERT_TRUE(WaitFor([&] { return job.Ended(); }));
    EXPECT_EQ(job.Outcome(), OpenJob::Status::Refused);
    EXPECT_FALSE(job.Problems().empty());
  }
}

}  // namespace
}  // namespace pavonix::maker
