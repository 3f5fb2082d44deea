// The full-screen show's exit rules and its start and end, against a host that
// records what the show did to the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/show/full_screen.h"

namespace pavonix {

// Rectangles in failure messages as (left, top, right, bottom).
void PrintTo(const TRect& r, std::ostream* os) {
  *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

}  // namespace pavonix

namespace pavonix::test {
namespace {

// The system as the show and the password check see it.  ShowCursor counts as
// Windows does: the cursor is visible while the count is at least 0.
struct FakeSystem final : ShowHost, PasswordSystem {
  // ShowHost
  bool OpenPackage() override {
    // The open is logged so the tests can check it comes first. Its result decides whether
    // FormCreate goes on.
    log.push_back("open");
    return packageExists;
  }
  void CoverScreen() override { log.push_back("cover"); }
  void SetScreensaverRunning(bool running) override {
    log.push_back(running ? "running" : "stopped");
    screensaverRunning = running;
  }
  // Each hide lowers the count and each show raises it, so a balanced show ends back at 0.
  void ShowCursor(bool show) override { cursorCount += show ? 1 : -1; }
  void Sleep(int32_t ms) override { log.push_back("sleep " + std::to_string(ms)); }
  uint8_t OSVersionClass() override { return osClass; }
  std::unique_ptr<ShowThread> StartSlideThread() override;
  void CloseWindow() override { ++closes; }

  // PasswordSystem
  UsePassword ReadUsePassword() override { return usePassword; }
  // Takes the next queued verdict, or accepts once the queue is empty, and records the cursor
  // count seen while the prompt is open.
  Verdict VerifyScreenSavePassword() override {
    ++prompts;
    cursorDuringPrompt = cursorCount;
    if (verdicts.empty()) return Verdict::Accepted;
    const Verdict v = verdicts.front();
    verdicts.erase(verdicts.begin());
    return v;
  }
  uint32_t PlatformId() override { return platformId; }
  // Records the parent it is given and reports success.
  bool ChangeScreenSavePassword(int32_t parent) override {
    changes.push_back(parent);
    return true;
  }

  bool packageExists = true;
  uint8_t osClass = 6;
  UsePassword usePassword = UsePassword::Yes;
  std::vector<Verdict> verdicts;
  // OS class 6 and platform id 2 by default, so a show ends without a prompt and ChangePassword
  // changes nothing unless a test alters them.
  uint32_t platformId = 2;

  std::vector<std::string> log;
  bool screensaverRunning = false;
  int cursorCount = 0;
  // -100 means no prompt was opened.
  int cursorDuringPrompt = -100;
  int closes = 0;
  int prompts = 0;
  int threadsStarted = 0;
  int threadsTerminated = 0;
  int threadsDestroyed = 0;
  std::vector<TRect> included;
  std::vector<int32_t> changes;
};

// Counts starts, terminations and destructions on the shared system, so tests can tell a thread
// that was only told to stop from one that was freed.
struct FakeThread final : ShowThread {
  explicit FakeThread(FakeSystem& s) : system(s) { ++system.threadsStarted; }
  ~FakeThread() override { ++system.threadsDestroyed; }
  void Terminate() override { ++system.threadsTerminated; }
  // Collects the rectangles the show passes on to the slide thread.
  void IncludeRect(const TRect& r) override { system.included.push_back(r); }
  FakeSystem& system;
};

std::unique_ptr<ShowThread> FakeSystem::StartSlideThread() { return std::make_unique<FakeThread>(*this); }

struct FakeMusic final : ShowMusic {
  void PrepareFirstTrack() override { log.push_back("prepare"); }
  void Start() override { log.push_back("start"); }
  void Stop() override { log.push_back("stop"); }
  std::vector<std::string> log;
};

class FullScreenTest : public ::testing::Test {
 protected:
  void Start() {
    ASSERT_TRUE(form.FormCreate());
    form.FormShow();
  }
  // The system as it was before the show: cursor visible, no screensaver.
  void ExpectRestored() {
    EXPECT_EQ(system.cursorCount, 0);
    EXPECT_FALSE(system.screensaverRunning);
  }

  FakeSystem system;
  FakeMusic music;
  PackageHeader header;
  // The form takes the fake as both its show host and its password system. Tests fill the header
  // before Start.
  TfrmFullScreen form{system, system, header, &music};
};

TEST_F(FullScreenTest, CreationOpensThePackageFirstThenHidesTheCursorAndTellsWindows) {
  header.SetSoundCount(2);
  ASSERT_TRUE(form.FormCreate());
  // Creation opens the package, covers the screen and tells Windows a screensaver runs. A
  // one-second pause follows because the header has tracks.
  EXPECT_EQ(system.log, (std::vector<std::string>{"open", "cover", "running", "sleep 1000"}));
  // The cursor is hidden exactly once.
  EXPECT_EQ(system.cursorCount, -1);
  EXPECT_EQ(music.log, (std::vector<std::string>{"prepare"}));
  form.FormShow();
  // FormShow starts the slide thread and the music once, even when called a second time.
  form.FormShow();  // shown again: no second thread
  EXPECT_EQ(system.threadsStarted, 1);
  EXPECT_EQ(music.log, (std::vector<std::string>{"prepare", "start"}));
}

TEST_F(FullScreenTest, WithoutTracksThereIsNoPauseAtCreation) {
  ASSERT_TRUE(form.FormCreate());
  // With no tracks there is neither the pause nor the first track's preparation.
  EXPECT_EQ(system.log, (std::vector<std::string>{"open", "cover", "running"}));
  EXPECT_TRUE(music.log.empty());
}

TEST_F(FullScreenTest, WithoutAPackageNothingChanges) {
  system.packageExists = false;
  EXPECT_FALSE(form.FormCreate());
  form.FormDestroy();
  // A failed open changes nothing, and destroying the form afterwards undoes nothing it never did.
  EXPECT_EQ(system.log, (std::vector<std::string>{"open"}));
  EXPECT_EQ(system.cursorCount, 0);
  EXPECT_EQ(system.closes, 0);
}

// Every way the show can end on an NT-family system gives the cursor and the
// screensaver state back exactly once and stops the thread once.
TEST_F(FullScreenTest, EveryEndRestoresTheSystemOnce) {
  struct Case {
    const char* label;
    // Each case ends the show one way. The default NT-class system means no password prompt gets
    // in between.
    void (*end)(TfrmFullScreen&);
    bool destroyed;  // the path ends with the window's destruction
  };
  const Case cases[] = {
      {"key", [](TfrmFullScreen& f) { f.KeyDown(); }, false},
      {"system key", [](TfrmFullScreen& f) { f.SysKeyDown(); }, false},
      {"button press and its release", [](TfrmFullScreen& f) { f.FormMouseDown(); f.FormMouseUp(); }, false},
      {"button release alone", [](TfrmFullScreen& f) { f.FormMouseUp(); }, false},
      {"seventh move", [](TfrmFullScreen& f) { for (int i = 0; i < 7; ++i) f.FormMouseMove(); }, false},
      {"close from outside (log-off)", [](TfrmFullScreen& f) { f.FormClose(); }, false},
      {"destroyed without a close", [](TfrmFullScreen& f) { f.FormDestroy(); }, true},
      {"key, then the close that follows",
       [](TfrmFullScreen& f) { f.KeyDown(); f.FormClose(); f.FormDestroy(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeSystem system;
    FakeMusic music;
    PackageHeader header;
    {
      TfrmFullScreen form(system, system, header, &music);
      ASSERT_TRUE(form.FormCreate());
      form.FormShow();
      c.end(form);
      // Straight after the end the cursor is back at 0, the screensaver is reported stopped, and
      // the thread has been told to terminate once.
      EXPECT_EQ(system.cursorCount, 0);
      EXPECT_FALSE(system.screensaverRunning);
      EXPECT_EQ(system.threadsTerminated, 1);
      if (!c.destroyed) {
        EXPECT_EQ(system.threadsDestroyed, 0) << "the show must not wait for the thread as it ends";
      }
    }
    // Leaving the scope destroys the form, which frees the thread. Paths that also close or
    // destroy still report stopped only once.
    EXPECT_EQ(system.threadsDestroyed, 1) << "the thread is waited for when the window goes";
    EXPECT_EQ(std::count(system.log.begin(), system.log.end(), "stopped"), 1);
    EXPECT_EQ(system.cursorCount, 0);
  }
}

TEST_F(FullScreenTest, TheMusicStopsOnlyWhenTheShowEndsItself) {
  Start();
  form.FormClose();
  // A close from outside, as at log-off, leaves the music playing.
  EXPECT_EQ(music.log, (std::vector<std::string>{"start"})) << "a close from outside stops no music";

  FakeSystem other;
  FakeMusic otherMusic;
  TfrmFullScreen ended(other, other, header, &otherMusic);
  ASSERT_TRUE(ended.FormCreate());
  ended.FormShow();
  ended.KeyDown();
  ended.KeyDown();  // the second request finds no thread and only closes again
  EXPECT_EQ(otherMusic.log, (std::vector<std::string>{"start", "stop"}));
  // Each KeyDown closes the window, but only the first stops the thread and the music.
  EXPECT_EQ(other.closes, 2);
}

TEST_F(FullScreenTest, SixMovesBetweenTicksAreTolerated) {
  Start();
  for (int tick = 0; tick < 5; ++tick) {
    for (int i = 0; i < 6; ++i) form.FormMouseMove();
    // Each tick restores the allowance of six moves, so only a seventh move before the next tick
    // ends the show.
    form.Timer1Timer();
  }
  EXPECT_TRUE(form.Running());
  for (int i = 0; i < 6; ++i) form.FormMouseMove();
  EXPECT_TRUE(form.Running());
  form.FormMouseMove();
  EXPECT_FALSE(form.Running());
  ExpectRestored();
}

TEST_F(FullScreenTest, IgnoredMouseMovesNeverEndTheShowButClicksDo) {
  header.SetIgnoreMouseMove(1);
  Start();
  for (int i = 0; i < 100; ++i) form.FormMouseMove();
  EXPECT_TRUE(form.Running());
  // With mouse moves ignored, the allowance is never spent.
  EXPECT_EQ(form.FMoveAllowance, 6);
  form.FormMouseDown();
  EXPECT_FALSE(form.Running());
}

TEST_F(FullScreenTest, PaintAreasReachTheThreadOnlyWhileAnEndIsAsked) {
  Start();
  form.FormPaint({0, 0, 10, 10});
  EXPECT_TRUE(system.included.empty());
  // As while the password prompt's own message loop repaints the show.
  EndRequestActive = 1;
  form.FormPaint({5, 6, 7, 8});
  EndRequestActive = 0;
  ASSERT_EQ(system.included.size(), 1u);
  EXPECT_EQ(system.included[0], (TRect{5, 6, 7, 8}));
}

// The Windows 9x family (classes 0 to 2, and every version the classification
// does not know) asks for the password.
TEST_F(FullScreenTest, ARefusedPasswordKeepsTheShowWithTheCursorHiddenAndTheFullAllowance) {
  system.osClass = 1;
  system.verdicts = {PasswordSystem::Verdict::Refused, PasswordSystem::Verdict::Accepted};
  Start();
  // These two moves spend two of the six allowed.
  form.FormMouseMove();
  form.FormMouseMove();
  form.KeyDown();
  EXPECT_EQ(system.prompts, 1);
  EXPECT_EQ(system.cursorDuringPrompt, 0) << "the cursor is visible while the prompt is open";
  // A refused password keeps the show, hides the cursor again (-1) and refills the allowance to 6,
  // so the earlier moves no longer count.
  EXPECT_TRUE(form.Running());
  EXPECT_EQ(system.cursorCount, -1);
  EXPECT_EQ(form.FMoveAllowance, 6);
  // The request flag is cleared after the prompt, so later input can ask again.
  EXPECT_EQ(EndRequestActive, 0);

  form.KeyDown();
  EXPECT_EQ(system.prompts, 2);
  EXPECT_FALSE(form.Running());
  ExpectRestored();
}

TEST_F(FullScreenTest, ThePasswordCheckEndsTheShowWhenItCannotAsk) {
  using Use = PasswordSystem::UsePassword;
  using Verdict = PasswordSystem::Verdict;
  struct Case {
    const char* label;
    uint8_t osClass;
    Use use;
    Verdict verdict;
    int prompts;
  };
  // No prompt opens when the setting is off, missing or unreadable, or on an NT-class system. A
  // missing library or verifier is found by the one attempt to verify. Every case ends the show
  // with the system restored.
  const Case cases[] = {
      {"no password asked", 1, Use::No, Verdict::Refused, 0},
      {"key missing", 0, Use::KeyMissing, Verdict::Refused, 0},
      {"value missing or of another type", 2, Use::Unreadable, Verdict::Refused, 0},
      {"no PASSWORD.CPL", 1, Use::Yes, Verdict::LibraryMissing, 1},
      {"PASSWORD.CPL without its verifier", 1, Use::Yes, Verdict::ExportMissing, 1},
      {"NT family", 4, Use::Yes, Verdict::Refused, 0},
      {"Windows 2000", 6, Use::Yes, Verdict::Refused, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    FakeSystem system;
    system.osClass = c.osClass;
    system.usePassword = c.use;
    system.verdicts = {c.verdict};
    PackageHeader header;
    TfrmFullScreen form(system, system, header, nullptr);
    ASSERT_TRUE(form.FormCreate());
    form.FormShow();
    form.KeyDown();
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(system.prompts, c.prompts);
    EXPECT_EQ(system.cursorCount, 0);
    EXPECT_FALSE(system.screensaverRunning);
  }
}

TEST_F(FullScreenTest, InputDuringThePromptOpensNoSecondPrompt) {
  system.osClass = 1;
  Start();
  EndRequestActive = 1;  // as while the prompt's message loop runs our handlers
  form.KeyDown();
  form.FormMouseUp();
  EndRequestActive = 0;
  // Input while a request is active is ignored: no prompt opens and the show goes on.
  EXPECT_EQ(system.prompts, 0);
  EXPECT_TRUE(form.Running());
}

// The show window stays on the primary monitor; the rest of every other monitor
// gets a black cover, and no cover reaches into the show window.
TEST(MonitorCovers, EveryMonitorIsCoveredAroundTheShowWindow) {
  const TRect primary{0, 0, 1024, 768};
  struct Case {
    const char* label;
    std::vector<TRect> monitors;
    std::vector<TRect> covers;
  };
  // Covers are the parts of each monitor outside the primary, cut into strips: above, below, then
  // left and right beside it, as the last two cases show.
  const Case cases[] = {
      {"one monitor", {primary}, {}},
      {"no monitor listed", {}, {}},
      {"a second one on the right", {primary, {1024, 0, 1824, 600}}, {{1024, 0, 1824, 600}}},
      {"a larger one on the left, at negative x", {{-1920, -200, 0, 880}, primary}, {{-1920, -200, 0, 880}}},
      {"three in a row", {{-800, 0, 0, 600}, primary, {1024, 100, 2048, 868}},
       {{-800, 0, 0, 600}, {1024, 100, 2048, 868}}},
      {"a clone inside the primary", {primary, {0, 0, 800, 600}}, {}},
      {"one that overlaps the primary's corner",
       {primary, {512, 384, 1536, 1152}},
       {{512, 768, 1536, 1152}, {1024, 384, 1536, 768}}},
      {"one around the primary",
       {{-100, -50, 1124, 818}},
       {{-100, -50, 1124, 0}, {-100, 768, 1124, 818}, {-100, 0, 0, 768}, {1024, 0, 1124, 768}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<TRect> covers = MonitorCovers(c.monitors, primary);
    EXPECT_EQ(covers, c.covers);
    // No cover overlaps the show window.
    for (const TRect& r : covers) EXPECT_TRUE(IntersectRect(r, primary).IsEmpty());
  }
}

// With slides on every monitor, each monitor apart from the primary shows its own;
// overlapping ones are covered in black around the windows that show slides.
TEST(PlanMonitors, SeparateMonitorsShowSlidesAndOverlapsAreCovered) {
  const TRect primary{0, 0, 1920, 1080};
  const TRect left{-1024, 0, 0, 768};
  struct Case {
    const char* label;
    std::vector<TRect> monitors;
    bool everyMonitor;
    std::vector<TRect> shows;
    std::vector<TRect> covers;
  };
  // With everyMonitor, a monitor clear of the primary and of earlier shows gets its own slides.
  // One that overlaps them gets covers for only the part outside. Without everyMonitor, each other
  // monitor is simply covered.
  const Case cases[] = {
      {"one monitor", {primary}, true, {}, {}},
      {"the second at negative x", {left, primary}, true, {left}, {}},
      {"the second at negative x, primary only", {left, primary}, false, {}, {left}},
      {"three in a row", {left, primary, {1920, 0, 3200, 1024}}, true, {left, {1920, 0, 3200, 1024}}, {}},
      {"a clone inside the primary", {primary, {0, 0, 800, 600}}, true, {}, {}},
      {"one overlapping the primary's corner",
       {primary, {1000, 500, 2500, 1500}},
       true,
       {},
       {{1000, 1080, 2500, 1500}, {1920, 500, 2500, 1080}}},
      {"two overlapping each other beside the primary",
       {primary, {1920, 0, 2944, 768}, {2500, 0, 3300, 600}},
       true,
       {{1920, 0, 2944, 768}},
       {{2944, 0, 3300, 600}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const MonitorPlan plan = PlanMonitors(c.monitors, primary, c.everyMonitor);
    EXPECT_EQ(plan.shows, c.shows);
    EXPECT_EQ(plan.covers, c.covers);
  }
}

TEST(ChangePassword, OnlyTheWindows9xFamilyChangesThePassword) {
  FakeSystem system;
  system.platformId = 2;
  // Platform id 2 changes nothing; only platform id 1 calls the change, with the parent it was
  // given.
  ChangePassword(system, 1234);
  EXPECT_TRUE(system.changes.empty());
  system.platformId = 1;
  ChangePassword(system, 1234);
  EXPECT_EQ(system.changes, (std::vector<int32_t>{1234}));
}

}  // namespace
}  // namespace pavonix::test
