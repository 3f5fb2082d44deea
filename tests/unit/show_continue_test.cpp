// The continue state (its text, where it resumes), its file store, and the slide
// cycle that monitors share and that records where a show stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/show/continue_state.h"
#include "engine/show/continue_store.h"
#include "engine/show/slide_cycle.h"
#include "tests/unit/test_support.h"

namespace pavonix {
namespace {

namespace fs = std::filesystem;

// A fingerprint of 5 slides, file size 123456 and a directory hash. The fields go in the order
// slides, size, hash, as the changed copies further down show.
constexpr PackageFingerprint kPackage{5, 123456, 0x0123456789ABCDEFull};

// Keeps the state in memory instead of a file, so the slide-cycle tests can read back what was
// saved and count how many saves there were.
class MemoryStore final : public ContinueStore {
 public:
  std::optional<std::string> Load() override { return text; }
  // Every save succeeds and replaces the whole text, so text always holds the latest state.
  bool Save(const std::string& t) override {
    ++saves;
    text = t;
    return true;
  }
  std::optional<std::string> text;
  int saves = 0;
};

TEST(ContinueState, TextRoundTripsAndKeepsItsLayout) {
  ContinueState random;
  random.package = {12, 99, 0xFEDCBA9876543210ull};
  random.random = true;
  random.lastShown = 11;
  // Twelve flags: slides 0, 9 and 11 are still unshown in this cycle.
  random.unshown = {true, false, false, false, false, false, false, false, false, true, false, true};
  const std::string text = FormatContinueState(random);
  // The unshown set is written as bytes in slide order, two lower-case hex digits each, with bit i
  // of byte k standing for slide 8k+i. Slide 0 gives 01, and slides 9 and 11 give 0a. The hash
  // keeps its leading zeros to 16 digits.
  EXPECT_EQ(text,
            "pavonix-continue 1 slides=12 size=99 directory=fedcba9876543210 order=random last=11 unshown=010a");
  EXPECT_EQ(ParseContinueState(text), random);
  // A trailing line break is tolerated and parses to the same state.
  EXPECT_EQ(ParseContinueState(text + "\r\n"), random);

  ContinueState sequential;
  sequential.package = kPackage;
  // -1 means no slide has been shown yet. A sequential state has no unshown field at all.
  sequential.lastShown = -1;
  EXPECT_EQ(FormatContinueState(sequential),
            "pavonix-continue 1 slides=5 size=123456 directory=0123456789abcdef order=sequential last=-1");
  EXPECT_EQ(ParseContinueState(FormatContinueState(sequential)), sequential);
}

TEST(ContinueState, AnythingElseIsNoState) {
  const std::string good = "pavonix-continue 1 slides=12 size=99 directory=fedcba9876543210 order=random last=11 unshown=010a";
  struct Case {
    const char* label;
    std::string text;
  };
  // Each case breaks one rule of the layout. The version must be 1, and last must lie in -1 to
  // slides-1. The hash has 16 digits, and the order is sequential or random. Only random carries a
  // set, of exactly ceil(slides/8) bytes with no bit at or past slides. Hex is lower case, numbers
  // have no sign, and the fields come in one order with none extra.
  const Case cases[] = {
      {"empty", ""},
      {"another program's text", "hello"},
      {"version 2", "pavonix-continue 2 slides=5 size=1 directory=0123456789abcdef order=sequential last=1"},
      {"last beyond the slides", "pavonix-continue 1 slides=5 size=1 directory=0123456789abcdef order=sequential last=5"},
      {"last below -1", "pavonix-continue 1 slides=5 size=1 directory=0123456789abcdef order=sequential last=-2"},
      {"short directory", "pavonix-continue 1 slides=5 size=1 directory=0123 order=sequential last=1"},
      {"order unknown", "pavonix-continue 1 slides=5 size=1 directory=0123456789abcdef order=shuffle last=1"},
      {"sequential with a set", "pavonix-continue 1 slides=5 size=1 directory=0123456789abcdef order=sequential last=1 unshown=1f"},
      {"random without a set", "pavonix-continue 1 slides=12 size=99 directory=fedcba9876543210 order=random last=11"},
      {"set of the wrong length", good.substr(0, good.size() - 2)},
      {"set with a bit past the slides", "pavonix-continue 1 slides=12 size=99 directory=fedcba9876543210 order=random last=11 unshown=0110"},
      {"set with upper-case hex", "pavonix-continue 1 slides=12 size=99 directory=fedcba9876543210 order=random last=11 unshown=010A"},
      {"a plus sign", "pavonix-continue 1 slides=+5 size=1 directory=0123456789abcdef order=sequential last=1"},
      {"fields out of order", "pavonix-continue 1 size=1 slides=5 directory=0123456789abcdef order=sequential last=1"},
      {"a field more", good + " more=1"},
  };
  // Any of these gives no state at all rather than a partial one.
  for (const Case& c : cases) EXPECT_FALSE(ParseContinueState(c.text).has_value()) << c.label;
}

TEST(ContinueState, ResumesOnlyTheSamePackage) {
  ContinueState saved;
  saved.package = kPackage;
  saved.random = true;
  saved.lastShown = 3;
  saved.unshown = {false, true, false, false, true};
  // Same fingerprint and random order: the flags become the list of unshown indices, 1 and 4.
  const ContinuePoint same = ResumeFrom(saved, kPackage, true);
  EXPECT_EQ(same.lastShown, 3);
  EXPECT_EQ(same.unshown, (std::vector<int32_t>{1, 4}));
  // Saved in random order, shown in sequence: after its last slide.
  const ContinuePoint sequential = ResumeFrom(saved, kPackage, false);
  EXPECT_EQ(sequential.lastShown, 3);
  EXPECT_TRUE(sequential.unshown.empty());
  // Changing any single field of the fingerprint (slides, size or hash) discards the saved state.
  for (PackageFingerprint other : {PackageFingerprint{6, 123456, kPackage.directoryHash},
                                   PackageFingerprint{5, 123457, kPackage.directoryHash},
                                   PackageFingerprint{5, 123456, kPackage.directoryHash ^ 1}}) {
    const ContinuePoint fresh = ResumeFrom(saved, other, true);
    EXPECT_EQ(fresh.lastShown, -1);
    EXPECT_TRUE(fresh.unshown.empty());
  }
  // Having no saved state gives the same fresh start, with lastShown -1.
  EXPECT_EQ(ResumeFrom(std::nullopt, kPackage, true).lastShown, -1);
}

TEST(SlideCycle, SequenceGivesEachMonitorItsOwnStartAndThenTheNextSlide) {
  // One generator feeds all three cycles below. Their sequential results are fixed whatever it
  // yields.
  Xoshiro256 random(1);
  {
    // One monitor and no continue point: slides run 0 to 4 and wrap back to 0.
    SharedSlideCycle one({5, false, 1, {}}, random);
    std::vector<int32_t> got;
    for (int i = 0; i < 7; ++i) got.push_back(one.NextPicture(0));
    EXPECT_EQ(got, (std::vector<int32_t>{0, 1, 2, 3, 4, 0, 1}));
  }
  {
    // Monitor 1 asks first: it still starts on slide 1.
    SharedSlideCycle two({5, false, 2, {}}, random);
    // A monitor's first slide is its own index, whichever monitor asks first. After that the
    // monitors share one running sequence: 2, 3, 4, then wrap to 0.
    EXPECT_EQ(two.NextPicture(1), 1);
    EXPECT_EQ(two.NextPicture(0), 0);
    EXPECT_EQ(two.NextPicture(0), 2);
    EXPECT_EQ(two.NextPicture(1), 3);
    EXPECT_EQ(two.NextPicture(1), 4);
    EXPECT_EQ(two.NextPicture(0), 0);
  }
  {
    ContinuePoint start;
    start.lastShown = 3;
    // Resuming after slide 3 with two monitors: monitor 0 starts on 4, monitor 1 on 4+1 wrapped to
    // 0, and the shared sequence goes on at 1.
    SharedSlideCycle resumed({5, false, 2, start}, random);
    EXPECT_EQ(resumed.NextPicture(0), 4);
    EXPECT_EQ(resumed.NextPicture(1), 0);
    EXPECT_EQ(resumed.NextPicture(0), 1);
  }
}

TEST(SlideCycle, RandomMonitorsShareOneCycleAndNeverShowOneSlideTogether) {
  for (uint64_t seed = 1; seed <= 40; ++seed) {
    Xoshiro256 random(seed);
    constexpr int32_t kSlides = 6;
    // Three monitors on six random slides. The asking order (pass*7+seed)%3 changes with the seed,
    // so many interleavings are tried.
    SharedSlideCycle cycle({kSlides, true, 3, {}}, random);
    std::vector<int32_t> shown(3, -1);
    std::vector<int32_t> order;
    for (int pass = 0; pass < kSlides * 5; ++pass) {
      const int32_t monitor = static_cast<int32_t>((pass * 7 + seed) % 3);
      const int32_t slide = cycle.NextPicture(monitor);
      for (int32_t other = 0; other < 3; ++other) {
        // No monitor is handed the slide another monitor is showing, nor the one it is showing
        // itself.
        if (other != monitor) EXPECT_NE(shown[static_cast<size_t>(other)], slide) << "seed " << seed;
      }
      EXPECT_NE(shown[static_cast<size_t>(monitor)], slide) << "seed " << seed;
      shown[static_cast<size_t>(monitor)] = slide;
      // Reporting each shown slide tells the cycle what is on every screen for its next draws.
      cycle.SlideShown(monitor, slide);
      order.push_back(slide);
    }
    // Every run of six draws is one cycle: each slide once.
    for (size_t c = 0; c < order.size(); c += kSlides) {
      // The 30 draws make five windows of six, and each window must hold six different slides.
      std::set<int32_t> one(order.begin() + static_cast<long>(c), order.begin() + static_cast<long>(c + kSlides));
      EXPECT_EQ(one.size(), static_cast<size_t>(kSlides)) << "seed " << seed << " cycle " << c / kSlides;
    }
  }
}

// A monitor that takes its next slide ahead still shows its slide of the
// moment until its pass begins: no other monitor is handed that slide
// meanwhile, and the slide taken ahead counts as not shown until it is.
TEST(SlideCycle, ASlideTakenAheadLeavesTheOneOnTheScreenToItsMonitor) {
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    Xoshiro256 random(seed);
    SharedSlideCycle cycle({4, true, 2, {}}, random);
    // Monitor 1 draws only after monitor 0's first slide is reported shown, so the two start on
    // different slides.
    int32_t onScreen[2] = {cycle.NextPicture(0), -1};
    cycle.SlideShown(0, onScreen[0]);
    onScreen[1] = cycle.NextPicture(1);
    cycle.SlideShown(1, onScreen[1]);
    for (int round = 0; round < 6; ++round) {
      // Monitor 0 in its pause takes its next slide; monitor 1's pass begins
      // before monitor 0's does.
      const int32_t next0 = cycle.NextPictureAhead(0);
      // The slide taken ahead is never the one monitor 1 shows. It stays marked unshown in the
      // snapshot until SlideShown reports it.
      EXPECT_NE(next0, onScreen[1]);
      EXPECT_TRUE(cycle.Snapshot().unshown[static_cast<size_t>(next0)]) << "taken ahead, not shown";
      // Monitor 1 must avoid both the slide monitor 0 still has on screen and the one monitor 0
      // holds for its next pass.
      const int32_t next1 = cycle.NextPicture(1);
      EXPECT_NE(next1, onScreen[0]) << "round " << round << ": monitor 0 still shows it";
      EXPECT_NE(next1, next0);
      cycle.SlideShown(1, next1);
      onScreen[1] = next1;
      // PassBegins marks when monitor 0's slide taken ahead replaces the one on screen. Only from
      // then may the old slide go to another monitor.
      cycle.PassBegins(0);
      cycle.SlideShown(0, next0);
      onScreen[0] = next0;
    }
  }
}

// A show of one slide each time: the next show goes on where it stopped.
std::vector<int32_t> ShortShows(MemoryStore& store, const PackageFingerprint& package, bool random, int shows,
                                uint64_t seed) {
  std::vector<int32_t> first;
  for (int s = 0; s < shows; ++s) {
    // Each show gets its own seed, so consecutive shows draw differently.
    Xoshiro256 draws(seed + static_cast<uint64_t>(s));
    // A fresh recorder over the same store each time, so each show knows only what the previous
    // one saved.
    ContinueRecorder recorder(store, package);
    // Resume(random) turns the saved state into this show's starting point, or a fresh start when
    // nothing matching was saved.
    SharedSlideCycle cycle({package.slides, random, 1, recorder.Resume(random)}, draws, &recorder);
    const int32_t slide = cycle.NextPicture(0);
    cycle.SlideShown(0, slide);
    // The next slide is being brought in when the show ends: not shown whole.
    cycle.NextPicture(0);
    first.push_back(slide);
  }
  return first;
}

TEST(SlideCycle, ShowsOfOneSlideGoOnWhereTheLastStopped) {
  MemoryStore sequential;
  // Six one-slide shows in sequence give 0 to 4, then wrap to 0. Only the reported slide is saved,
  // once per show, and the slide still coming in adds no save.
  EXPECT_EQ(ShortShows(sequential, kPackage, false, 6, 1), (std::vector<int32_t>{0, 1, 2, 3, 4, 0}));
  EXPECT_EQ(sequential.saves, 6);

  for (uint64_t seed = 1; seed < 30; ++seed) {
    MemoryStore store;
    const PackageFingerprint four{4, 1000, 77};
    // Eight shows over four random slides make two full cycles, and the second must not open with
    // the slide that closed the first.
    const std::vector<int32_t> shown = ShortShows(store, four, true, 8, seed * 100);
    EXPECT_EQ(std::set<int32_t>(shown.begin(), shown.begin() + 4).size(), 4u) << "seed " << seed;
    EXPECT_EQ(std::set<int32_t>(shown.begin() + 4, shown.end()).size(), 4u) << "seed " << seed;
    EXPECT_NE(shown[3], shown[4]) << "a new cycle opened with the slide the last one closed with, seed " << seed;
  }

  // A changed package starts afresh.
  MemoryStore store;
  ShortShows(store, kPackage, false, 3, 1);
  PackageFingerprint changed = kPackage;
  changed.fileSize += 1;
  // A size one byte larger no longer matches the saved state, so the show starts at slide 0.
  EXPECT_EQ(ShortShows(store, changed, false, 1, 1), (std::vector<int32_t>{0}));
  // So does a state that cannot be read.
  store.text = "pavonix-continue garbage";
  // An unparsable state also falls back to slide 0.
  EXPECT_EQ(ShortShows(store, kPackage, false, 1, 1), (std::vector<int32_t>{0}));
}

TEST(SlideCycle, ASlideCutShortOrFailedCountsRight) {
  Xoshiro256 draws(5);
  MemoryStore store;
  // A fingerprint of four slides, size 10 and hash 1.
  ContinueRecorder recorder(store, {4, 10, 1});
  SharedSlideCycle cycle({4, true, 2, {}}, draws, &recorder);
  const int32_t a = cycle.NextPicture(0);
  const int32_t b = cycle.NextPicture(1);
  // SlideShown saves at once, so the store can be parsed straight after it.
  cycle.SlideShown(0, a);
  // Monitor 1 is still bringing b in: it counts as not shown.
  ContinueState state = *ParseContinueState(*store.text);
  EXPECT_EQ(state.lastShown, a);
  EXPECT_FALSE(state.unshown[static_cast<size_t>(a)]);
  EXPECT_TRUE(state.unshown[static_cast<size_t>(b)]);
  // Monitor 0's next slide fails (it asks again without showing it): it is gone
  // from the cycle, as a failed slide is in a show on one monitor.
  const int32_t failed = cycle.NextPicture(0);
  const int32_t c = cycle.NextPicture(0);
  cycle.SlideShown(0, c);
  state = *ParseContinueState(*store.text);
  // Both the failed slide and c are off the unshown list. b, still coming in on monitor 1, stays
  // on it.
  EXPECT_FALSE(state.unshown[static_cast<size_t>(failed)]);
  EXPECT_FALSE(state.unshown[static_cast<size_t>(c)]);
  EXPECT_TRUE(state.unshown[static_cast<size_t>(b)]);
}

TEST(SlideCycle, MonitorsChangeTheirSlidesAtStaggeredMoments) {
  // Monitor 0 gets -1, meaning no staggered first pause. The other values fit interval seconds ×
  // 1000 × (count − monitor) / count; for example, 6 s and monitor 1 of 3 give 6000×2/3 = 4000 ms.
  EXPECT_EQ(StaggeredFirstPauseMs(6, 0, 2), -1);
  EXPECT_EQ(StaggeredFirstPauseMs(6, 1, 2), 3000);
  EXPECT_EQ(StaggeredFirstPauseMs(6, 1, 3), 4000);
  EXPECT_EQ(StaggeredFirstPauseMs(6, 2, 3), 2000);
  // At 65535 s the exact 32767500 ms is expected.
  EXPECT_EQ(StaggeredFirstPauseMs(65535, 1, 2), 32767500);
  // A zero interval gives a zero pause rather than -1.
  EXPECT_EQ(StaggeredFirstPauseMs(0, 1, 2), 0);
  EXPECT_EQ(StaggeredFirstPauseMs(6, 0, 1), -1);
}

TEST(ContinueStore, FileIsReplacedWholeAndItsFolderMade) {
  test::TempDir dir;
  // Neither the state folder nor its parents exist yet, so Save must make them.
  const std::string path = (dir / "state" / "pavonix" / "Ocean.continue").string();
  FileContinueStore store(path);
  // With no file yet, Load gives no value rather than an empty string.
  EXPECT_FALSE(store.Load().has_value());
  ASSERT_TRUE(store.Save("first"));
  ASSERT_TRUE(store.Save("second state"));
  EXPECT_EQ(store.Load(), "second state");
  // Only the state file is left: no temporary file.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) names.push_back(e.path().filename().string());
  // Replacing the file whole leaves no other file behind in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"Ocean.continue"});
  // A folder that cannot be made: false, nothing thrown.
  std::ofstream(dir / "file").put('x');
  // The path runs through a regular file, so its folder can never be made.
  FileContinueStore blocked((dir / "file" / "sub" / "x.continue").string());
  EXPECT_FALSE(blocked.Save("x"));
  EXPECT_FALSE(blocked.Load().has_value());
}

// Two modules of one show (each with a store of its own) writing at once, while a
// third reads: every read finds one state whole, and one of them stays.
TEST(ContinueStore, TwoWritersAtOnceLeaveOneWholeState) {
#ifdef _WIN32
  // Windows keeps the state in the registry; there a file open for reading
  // cannot be replaced.
  GTEST_SKIP() << "the state file is Linux's";
#endif
  test::TempDir dir;
  const std::string path = (dir / "pavonix" / "Ocean.continue").string();
  // Two large states of different lengths and letters, so a torn or mixed read can equal neither.
  const std::string states[2] = {std::string(48 * 1024, 'a') + "\n", std::string(40 * 1024, 'b') + "\n"};
  std::atomic<bool> done{false};
  std::atomic<int> failedSaves{0};
  std::vector<std::thread> writers;
  for (const std::string& state : states) {
    // Each writer has its own store on the same path, as two modules of one show would.
    writers.emplace_back([&path, &state, &failedSaves] {
      FileContinueStore store(path);
      for (int i = 0; i < 200; ++i) {
        if (!store.Save(state)) ++failedSaves;
      }
    });
  }
  int reads = 0, torn = 0;
  std::thread reader([&] {
    FileContinueStore store(path);
    while (!done.load()) {
      const std::optional<std::string> text = store.Load();
      // A read that finds no state is skipped; only text that matches neither state counts as
      // torn.
      if (!text) continue;
      ++reads;
      if (*text != states[0] && *text != states[1]) ++torn;
    }
  });
  for (std::thread& w : writers) w.join();
  // The reader stops only after both writers have finished, so it overlaps all their saves.
  done = true;
  reader.join();
  EXPECT_EQ(failedSaves.load(), 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::optional<std::string> last = FileContinueStore(path).Load();
  ASSERT_TRUE(last.has_value());
  EXPECT_TRUE(*last == states[0] || *last == states[1]);
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(fs::path(path).parent_path())) files += e.is_regular_file() ? 1 : 0;
  // Nothing from either writer remains beside the state file.
  EXPECT_EQ(files, 1u);
}

TEST(ContinueStore, FilePathFollowsTheStateFolderRules) {
  struct Case {
    const char* label;
    const char* xdg;
    const char* home;
    const char* name;
    const char* expected;
  };
  // XDG_STATE_HOME is used only when it is absolute, with a trailing slash dropped; otherwise
  // HOME/.local/state is used, and with neither the path is empty. A slash in the name becomes an
  // underscore, as does a leading dot, and an empty name falls back to the folder's own name.
  const Case cases[] = {
      {"XDG_STATE_HOME set", "/var/state", "/home/u", "Ocean", "/var/state/pavonix/Ocean.continue"},
      {"trailing slash", "/var/state/", "/home/u", "Ocean", "/var/state/pavonix/Ocean.continue"},
      {"unset: under HOME", "", "/home/u", "Ocean", "/home/u/.local/state/pavonix/Ocean.continue"},
      {"relative: under HOME", "state", "/home/u", "Ocean", "/home/u/.local/state/pavonix/Ocean.continue"},
      {"neither", "", "", "Ocean", ""},
      {"a slash in the name", "/s", "/h", "a/b", "/s/pavonix/a_b.continue"},
      {"a leading dot", "/s", "/h", "..x", "/s/pavonix/_.x.continue"},
      {"no name", "/s", "/h", "", "/s/pavonix/pavonix.continue"},
  };
  for (const Case& c : cases) EXPECT_EQ(ContinueFilePath(c.xdg, c.home, c.name), c.expected) << c.label;
}

}  // namespace
}  // namespace pavonix
