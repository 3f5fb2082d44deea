// The frame log: its lines, the writer's timing of each frame, the slide
// thread's use of it, and the summary pavonix-bench prints from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/transitions/frame_log.h"
#include "engine/transitions/frame_log_summary.h"
#include "tests/unit/test_support.h"
#include "tests/unit/thread_support.h"

namespace pavonix::test {
namespace {

// The log's text, kept in memory.
class MemorySink final : public FrameLogSink {
 public:
  // Keeps a reference to the caller's string, so that string must outlive the sink and the
  // FrameLog that takes ownership of it; each test declares `text` before the log for this reason.
  explicit MemorySink(std::string& text) : text_(text) {}
  void Write(std::string_view text) override {
    text_ += text;
    // Counts the calls to Write, not the bytes; the writer test uses the count to check that lines
    // are batched, not only what they say.
    ++writes;
  }
  int writes = 0;

 private:
  std::string& text_;
};

// A clock that tells the time it is set to.
class FakeClock final : public FrameLogClock {
 public:
  // Returns whatever the test last stored in `now`, so every interval the log computes is the
  // difference of values the test chose.
  int64_t NowUs() override { return now; }
  int64_t now = 0;
};

// Splits on '\n' with getline, so a final newline adds no empty entry and a trailing '\r' stays in
// its line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Sets an environment variable for the lifetime of the object (null: unset).
class ScopedVariable {
 public:
  // The old value is copied into a std::string because the pointer getenv returns may not stay
  // valid once the variable is set again.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  // Puts back the value seen at construction, or removes the variable if there was none, so a test
  // cannot leak its setting into later tests.
  ~ScopedVariable() { Set(old_ ? old_->c_str() : nullptr); }

 private:
  // A null value removes the variable; any other value replaces it.
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value ? value : "");  // "" removes it
#else
    if (value) {
      setenv(name_, value, 1);
    } else {
      unsetenv(name_);
    }
#endif
  }
  // Not owned: the name passed in must outlive this object, which holds for the kFrameLogVariable
  // constant used here.
  const char* name_;
  std::optional<std::string> old_;
};

// ---------------------------------------------------------------------------------
// The lines

TEST(FrameLogFormat, EveryKindOfLineReadsBackAsWritten) {
  // Fields in the order of the header comment: effect, frame, draw_us, present_us, interval_us,
  // pass, slide, after, pause_ms, monitor.
  FrameRecord frame{84, 7, 912, 15230, 16671, 12, 31, FrameAfter::Pause, 60, 1};
  const std::string frameLine = FormatFrame(frame);
  EXPECT_EQ(frameLine, "84 7 912 15230 16671 12 31 pause 60 1\n");
  // The parser takes one line without its end, so the '\n' that FormatFrame appends is cut off
  // first; formatting the parsed record must then give back the same text.
  FrameLogLine read = ParseFrameLogLine(frameLine.substr(0, frameLine.size() - 1));
  ASSERT_EQ(read.kind, FrameLogLine::Frame);
  EXPECT_EQ(FormatFrame(read.frame), frameLine);

  // Show fields are width, height, refresh in microseconds and monitor.
  EXPECT_EQ(FormatShow({1920, 1080, 16666, 0}), "show size=1920x1080 refresh_us=16666 monitor=0\n");
  read = ParseFrameLogLine("show size=1024x768 refresh_us=16666 monitor=1\r");
  ASSERT_EQ(read.kind, FrameLogLine::Show) << "a CR before the line end is ignored";
  EXPECT_EQ(FormatShow(read.show), "show size=1024x768 refresh_us=16666 monitor=1\n");

  // A slide of -1 is written and read back as it is, while a negative monitor in a frame line is
  // rejected.
  EXPECT_EQ(FormatFailed({5, -1, 1}), "failed pass=5 slide=-1 monitor=1\n");
  read = ParseFrameLogLine("failed pass=5 slide=-1 monitor=1");
  ASSERT_EQ(read.kind, FrameLogLine::Failed);
  EXPECT_EQ(read.failed.pass, 5);
  EXPECT_EQ(read.failed.slide, -1);
  EXPECT_EQ(read.failed.monitor, 1);

  EXPECT_EQ(FormatEnd({812, 2}), "end pass=812 monitor=2\n");
  read = ParseFrameLogLine("end pass=812 monitor=2");
  ASSERT_EQ(read.kind, FrameLogLine::End);
  EXPECT_EQ(read.end.pass, 812);
  EXPECT_EQ(read.end.monitor, 2);

  // The header comment and a line of blanks each parse to their own kinds, so a reader can skip
  // them without counting them as bad.
  EXPECT_EQ(ParseFrameLogLine(FormatHeaderComment()).kind, FrameLogLine::Comment);
  EXPECT_EQ(ParseFrameLogLine("   ").kind, FrameLogLine::Blank);

  // Checks that name and lookup are inverses for all four values, so a name written can always be
  // read back.
  for (FrameAfter after : {FrameAfter::Start, FrameAfter::Slide, FrameAfter::Pause, FrameAfter::Frame}) {
    EXPECT_EQ(FrameAfterFromName(FrameAfterName(after)), after) << FrameAfterName(after);
  }
}

// The shorter, older lines lack the trailing monitor field; each kind must still parse, with the
// monitor taken as 0.
TEST(FrameLogFormat, LinesOfVersionOneReadAsThePrimarys) {
  FrameLogLine read = ParseFrameLogLine("84 7 912 15230 16671 12 31 pause 60");
  ASSERT_EQ(read.kind, FrameLogLine::Frame);
  EXPECT_EQ(read.frame.monitor, 0);
  EXPECT_EQ(read.frame.pauseMs, 60);
  read = ParseFrameLogLine("show size=1920x1080 refresh_us=16666");
  ASSERT_EQ(read.kind, FrameLogLine::Show);
  EXPECT_EQ(read.show.monitor, 0);
  EXPECT_EQ(read.show.refreshUs, 16666);
  read = ParseFrameLogLine("failed pass=5 slide=17");
  ASSERT_EQ(read.kind, FrameLogLine::Failed);
  EXPECT_EQ(read.failed.slide, 17);
  read = ParseFrameLogLine("end pass=812");
  ASSERT_EQ(read.kind, FrameLogLine::End);
  EXPECT_EQ(read.end.pass, 812);
}

TEST(FrameLogFormat, MalformedLinesAreUnknown) {
  const char* const lines[] = {
      "84 7 912 15230 16671 12 31 sideways 0",       // no such "after"
      "84 7 912 15230",                              // too few fields
      "84 7 912 15230 16671 12 31 frame 0 0 extra",  // too many
      "84 7 912 15230 16671 12 31 frame 0 -1",       // a negative monitor
      "show size=1920x1080 refresh_us=1 screen=1",   // wrong key for the monitor
      "end pass=3 monitor=x",                        // not a number
      "84 x 912 15230 16671 12 31 frame 0",          // not a number
      "84 7 912 15230 16671 12 31 frame 0.5",        // not an integer
      "show size=1920 refresh_us=16666",             // no height
      "show size=1920x1080",                         // no refresh
      "show size=1920x1080 refresh=16666",           // wrong key
      "failed pass=5",                               // no slide
      "end",                                         // no pass
      "end pass=",                                   // no value
      "frame 84 7 912 15230 16671 12 31 frame 0",    // unknown kind
  };
  // Every entry must give Unknown; the parser accepts no partial line or extra field.
  for (const char* line : lines) EXPECT_EQ(ParseFrameLogLine(line).kind, FrameLogLine::Unknown) << line;
}

// ---------------------------------------------------------------------------------
// The writer

TEST(FrameLogWriter, TimesEachFrameAndSaysWhatCameBeforeIt) {
  std::string text;
  auto sink = std::make_unique<MemorySink>(text);
  MemorySink* sinkSeen = sink.get();
  FakeClock clock;
  FrameLog log(std::move(sink), clock);
  // The header and this show line reach the sink in a single Write; monitor is left at its
  // default, written as 0.
  log.BeginShow({640, 480, 16666});

  // One frame: drawn from start to drawn, shown from drawn to presented.
  const auto frame = [&](int32_t index, int64_t start, int64_t drawn, int64_t presented) {
    clock.now = start;
    log.FrameStarts();
    clock.now = drawn;
    log.FrameDrawn();
    clock.now = presented;
    log.FramePresented(index);
  };
  // Arguments are pass, slide, effect and pause in ms. Frame 0 gives draw 1500-1000=500, present
  // 1700-1500=200 and interval 0 (the first frame, "start"); frame 1 gives draw 1000, present
  // 15566 and interval 18366-1700=16666, measured between presents.
  log.BeginTransition(1, 3, 84, 0);
  frame(0, 1000, 1500, 1700);
  frame(1, 1800, 2800, 18366);
  log.EndTransition();
  // At this point only the show line and the first transition have been written.
  const int writesAfterFirst = sinkSeen->writes;
  // Effect 60 with a 60 ms pause: frame 0 follows the previous present at 18366, so its interval
  // is 5001000-18366=4982634 and it is marked "slide"; frame 1 is 5062100-5001000=61100 and marked
  // "pause 60".
  log.BeginTransition(2, 4, 60, 60);
  frame(0, 5000000, 5000900, 5001000);
  frame(1, 5061000, 5062000, 5062100);
  log.EndTransition();
  // The motion in the pause: its first frame follows the transition's last
  // frame and that effect's own pause after it; the next ones follow at once.
  log.BeginMotion(2, 4);
  frame(1, 5122000, 5123000, 5123100);
  frame(2, 5123200, 5124000, 5139800);
  log.EndTransition();
  // Pass and slide of the failure; the failed and end lines take monitor 0 from the show.
  log.PassFailed(3, 7);
  log.EndShow(3);

  const std::vector<std::string> expected = {
      "# pavonix frame log 2: effect frame draw_us present_us interval_us pass slide after pause_ms monitor",
      "show size=640x480 refresh_us=16666 monitor=0",
      "84 0 500 200 0 1 3 start 0 0",
      "84 1 1000 15566 16666 1 3 frame 0 0",
      "60 0 900 100 4982634 2 4 slide 0 0",
      "60 1 1000 100 61100 2 4 pause 60 0",
      "0 1 1000 100 61000 2 4 pause 60 0",
      "0 2 800 15800 16700 2 4 frame 0 0",
      "failed pass=3 slide=7 monitor=0",
      "end pass=3 monitor=0",
  };
  EXPECT_EQ(Lines(text), expected);
  EXPECT_EQ(writesAfterFirst, 2) << "the show line at once, then the first transition's lines together";
}

TEST(FrameLogWriter, WritesNothingBetweenTheFramesOfATransition) {
  std::string text;
  FakeClock clock;
  FrameLog log(std::make_unique<MemorySink>(text), clock);
  // The clock is never advanced here, so every time read is 0; only how many lines appear and when
  // they appear matter.
  log.BeginShow({8, 6, 0});
  const size_t afterShow = text.size();
  log.BeginTransition(1, 0, 5, 20);
  for (int32_t i = 0; i < 21; ++i) {
    log.FrameStarts();
    log.FrameDrawn();
    log.FramePresented(i);
    // The sink's text must not grow while frames are presented: the frames are held until
    // EndTransition.
    EXPECT_EQ(text.size(), afterShow) << "frame " << i;
  }
  log.EndTransition();
  // The header, the show line and one line for each of the 21 frames.
  EXPECT_EQ(Lines(text).size(), 2u + 21u);
}

TEST(FrameLogWriter, FromTheEnvironmentOnlyWhenTheVariableNamesAFile) {
  TempDir dir;
  const std::string path = (dir / "frames.log").string();
  {
    ScopedVariable unset(kFrameLogVariable, nullptr);
    // With the variable unset, no log is made.
    EXPECT_EQ(FrameLog::FromEnvironment(), nullptr);
  }
  {
    ScopedVariable folder(kFrameLogVariable, dir.path().string().c_str());
    EXPECT_EQ(FrameLog::FromEnvironment(), nullptr) << "a folder cannot be a log";
  }
  ScopedVariable file(kFrameLogVariable, path.c_str());
  // Each pass of the loop makes a log, writes one show and destroys the log at the end of the loop
  // body; the file keeping both shows shows that opening it appends.
  for (int show = 0; show < 2; ++show) {
    std::unique_ptr<FrameLog> log = FrameLog::FromEnvironment();
    ASSERT_NE(log, nullptr);
    log->BeginShow({16, 9, 16666});
  }
  // Read in binary so that "\r\n" line ends would show up in the comparison instead of being
  // translated.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, FormatHeaderComment() + FormatShow({16, 9, 16666}) + FormatHeaderComment() +
                      FormatShow({16, 9, 16666}))
      << "each show is appended, with \"\\n\" line ends";
}

// ---------------------------------------------------------------------------------
// The slide thread writes it

// The log's time follows the rig's (its pauses and loads), plus 10 us for every
// look at the clock, so that drawing and presenting each take a little.
class RigClock final : public FrameLogClock {
 public:
  explicit RigClock(const ThreadRig& rig) : rig_(rig) {}
  // Each call adds 10 us, so a frame's three reads (start, drawn, presented) give 10 us for
  // drawing and 10 us for presenting, and presents of consecutive frames lie 30 us apart beyond
  // the rig's own time.
  int64_t NowUs() override { return rig_.nowMs * 1000 + 10 * ++looks_; }

 private:
  const ThreadRig& rig_;
  int64_t looks_ = 0;
};

// Keeps only the frame lines, dropping the header, the show, failed and end lines.
std::vector<FrameRecord> FramesOf(const std::string& text) {
  std::vector<FrameRecord> frames;
  for (const std::string& line : Lines(text)) {
    const FrameLogLine read = ParseFrameLogLine(line);
    if (read.kind == FrameLogLine::Frame) frames.push_back(read.frame);
  }
  return frames;
}

TEST(SlideThreadFrameLog, OneLinePerFrameWithItsPassSlideEffectAndPause) {
  struct Case {
    const char* label;
    int32_t effect;
    int32_t pauseMs;
  };
  for (const Case& c : {Case{"a rectangle effect, 20 ms apart", 1, 20}, Case{"a region effect, 60 ms apart", 60, 60},
                        Case{"paced by the presenter alone", 84, 0}}) {
    SCOPED_TRACE(c.label);
    ThreadRig rig(12, 8);
    rig.SolidSlides(12, 8);
    rig.OnlyEffect(c.effect);
    rig.refreshUs = 16666;
    rig.loadCostMs = 30;
    std::string text;
    RigClock clock(rig);
    FrameLog log(std::make_unique<MemorySink>(text), clock);
    rig.frameLog = &log;
    // The thread is told to stop at the second Wait event, which here leaves two transitions in
    // the log.
    rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) == 2; };
    {
      // The inner scope ends the observed thread before the text is read.
      ObservedThread thread(rig, {0, 0, 12, 8});
      ASSERT_TRUE(thread.WaitForEnd());
    }
    const std::vector<std::string> lines = Lines(text);
    // At least the header, the show line and the end line.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "show size=12x8 refresh_us=16666 monitor=0");
    EXPECT_EQ(lines.back(), "end pass=2 monitor=0");
    const std::vector<FrameRecord> frames = FramesOf(text);
    // Two transitions of 21 frames each.
    ASSERT_EQ(frames.size(), 42u);
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const FrameRecord& f = frames[i];
      const int32_t index = static_cast<int32_t>(i % 21);
      EXPECT_EQ(f.effect, c.effect);
      EXPECT_EQ(f.frame, index);
      // Passes count from 1 and slides from 0, one transition per pass.
      EXPECT_EQ(f.pass, static_cast<int64_t>(i / 21 + 1));
      EXPECT_EQ(f.slide, static_cast<int32_t>(i / 21));
      EXPECT_EQ(f.drawUs, 10);
      EXPECT_EQ(f.presentUs, 10);
      if (i == 0) {
        EXPECT_EQ(f.after, FrameAfter::Start);
        EXPECT_EQ(f.intervalUs, 0);
      } else if (index == 0) {
        // The last frame's pause, the interval of 7 s, the next slide's loading.
        EXPECT_EQ(f.after, FrameAfter::Slide);
        // Example with a 20 ms pause: 1000*(20+7000+30)+30 = 7050030 us, the last 30 coming from
        // the three clock reads.
        EXPECT_EQ(f.intervalUs, 1000 * (c.pauseMs + 7000 + 30) + 30);
      } else {
        EXPECT_EQ(f.after, c.pauseMs > 0 ? FrameAfter::Pause : FrameAfter::Frame);
        EXPECT_EQ(f.pauseMs, c.pauseMs);
        // Example with a 20 ms pause: 20030 us; with no pause, only the 30 us of clock reads.
        EXPECT_EQ(f.intervalUs, 1000 * c.pauseMs + 30);
      }
    }
  }
}

TEST(SlideThreadFrameLog, AFailedPassAndAStopInATransitionAreWritten) {
  ThreadRig rig(8, 6);
  // The interval is set to 0 so that passes follow one another without a wait.
  rig.OnlyEffect(119);
  rig.header.SetInterval(0);
  rig.loadSlide = [](Bitmap& picture, int32_t n) {
    // Loading slide 1 fails, so pass 2 must produce a "failed" line and no frames.
    if (n == 1) throw std::runtime_error("JPEG error #53");
    picture.SetSize(2, 2);
    picture.Fill(SlideColor(n));
  };
  std::string text;
  RigClock clock(rig);
  FrameLog log(std::make_unique<MemorySink>(text), clock);
  rig.frameLog = &log;
  // Stopped after the fifth frame of the third pass (slide 2).
  rig.stopWhen = [](const ThreadRig& r) {
    // The log-size limit stops the thread if the expected state is never reached.
    return r.log.size() > 1000 || (r.Loads().size() == 3 && r.Count(ThreadEvent::Present) == 1 + 21 + 5);
  };
  {
    ObservedThread thread(rig, {0, 0, 8, 6});
    ASSERT_TRUE(thread.WaitForEnd());
  }
  // Frames are reduced to their pass and index, and every other line apart from the comment and
  // show is kept word for word, so their order can be checked as one list.
  std::vector<std::string> kinds;
  for (const std::string& line : Lines(text)) {
    const FrameLogLine read = ParseFrameLogLine(line);
    if (read.kind == FrameLogLine::Frame) {
      kinds.push_back("pass " + std::to_string(read.frame.pass) + " frame " + std::to_string(read.frame.frame));
    } else if (read.kind != FrameLogLine::Comment && read.kind != FrameLogLine::Show) {
      kinds.push_back(line);
    }
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 21; ++i) expected.push_back("pass 1 frame " + std::to_string(i));
  expected.push_back("failed pass=2 slide=1 monitor=0");
  for (int i = 0; i < 5; ++i) expected.push_back("pass 3 frame " + std::to_string(i));
  expected.push_back("end pass=3 monitor=0");
  EXPECT_EQ(kinds, expected);

  std::istringstream in(text);
  // Pass 1 ran all 21 frames, pass 2 failed and pass 3 ended after five frames, so one pass falls
  // in each of the complete, failed and cut counts.
  const FrameSummary summary = SummariseFrameLog(in);
  EXPECT_EQ(summary.passesComplete, 1);
  EXPECT_EQ(summary.passesFailed, 1);
  EXPECT_EQ(summary.passesCut, 1);
  EXPECT_EQ(summary.passesLost, 0);
}

TEST(SlideThreadFrameLog, APassWhoseSlideLoadingTheStopBreaksOffHasNotFailed) {
  ThreadRig rig(8, 6);
  rig.OnlyEffect(119);
  rig.header.SetInterval(0);
  // The stop comes while the second slide loads, and the loading gives up, as
  // the JPEG decoder does when the show is asked to stop.
  rig.loadSlide = [](Bitmap& picture, int32_t n) {
    // Unlike the previous test, this exception comes while the stop is already asked for, and it
    // must not be written as a failure.
    if (n == 1) throw std::runtime_error("decoding cancelled");
    picture.SetSize(2, 2);
    picture.Fill(SlideColor(n));
  };
  // Stops the thread once the second load is made.
  rig.stopWhen = [](const ThreadRig& r) { return r.log.size() > 1000 || r.Loads().size() == 2; };
  std::string text;
  RigClock clock(rig);
  FrameLog log(std::make_unique<MemorySink>(text), clock);
  rig.frameLog = &log;
  {
    ObservedThread thread(rig, {0, 0, 8, 6});
    ASSERT_TRUE(thread.WaitForEnd());
  }
  ASSERT_EQ(rig.Loads(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(text.find("failed"), std::string::npos) << text;
  EXPECT_NE(text.find("end pass=2 monitor=0"), std::string::npos) << text;
  // The pass the end names stopped before its first frame: neither failed nor lost.
  std::istringstream in(text);
  const FrameSummary summary = SummariseFrameLog(in);
  EXPECT_EQ(summary.passesComplete, 1);
  EXPECT_EQ(summary.passesFailed, 0);
  // The end line names pass 2, but pass 2 has no frames, so it counts neither as lost nor as cut.
  EXPECT_EQ(summary.passesLost, 0);
}

TEST(SlideThreadFrameLog, PavonixFrameLogNamesTheFileTheThreadAppendsTo) {
  TempDir dir;
  const std::string path = (dir / "show.log").string();
  ScopedVariable variable(kFrameLogVariable, path.c_str());
  ThreadRig rig(8, 6);
  rig.SolidSlides(8, 6);
  rig.OnlyEffect(119);
  // No frameLog is given to the rig here; the lines read back come from the file that the variable
  // names.
  rig.stopWhen = [](const ThreadRig& r) { return r.Count(ThreadEvent::Wait) == 1; };
  {
    ObservedThread thread(rig, {0, 0, 8, 6});
    ASSERT_TRUE(thread.WaitForEnd());
  }
  std::ifstream in(path, std::ios::binary);
  // One show, one pass of 21 frames and no unreadable line.
  const FrameSummary summary = SummariseFrameLog(in);
  ASSERT_EQ(summary.shows.size(), 1u);
  EXPECT_EQ(summary.shows[0].width, 8);
  EXPECT_EQ(summary.framesRead, 21);
  EXPECT_EQ(summary.passesComplete, 1);
  EXPECT_EQ(summary.badLines, 0);
}

// ---------------------------------------------------------------------------------
// The summary

// The lines of one transition: frame 0 after `first`, the others after the
// effect's pause (or directly), every interval intervalUs unless given apart.
std::string Transition(int64_t pass, int32_t effect, int32_t pauseMs, int64_t intervalUs,
                       const std::map<int32_t, int64_t>& special = {}, FrameAfter first = FrameAfter::Slide,
                       int32_t frames = 21, int32_t monitor = 0) {
  // Each frame takes 800 us to draw and 200 us to present, on slide 0. Example: Transition(2, 6,
  // 20, 21000, {}, FrameAfter::Slide, 9) gives frame 0 after "slide" with 3000000 us, then frames
  // 1 to 8 after "pause 20" with 21000 us.
  std::string text;
  for (int32_t i = 0; i < frames; ++i) {
    FrameRecord f{effect, i, 800, 200, intervalUs, pass, 0, FrameAfter::Frame, 0, monitor};
    if (i == 0) {
      f.after = first;
      // A first frame that starts the show has no previous present, so its interval is 0;
      // otherwise it follows a pass's gap of 3 s.
      f.intervalUs = first == FrameAfter::Start ? 0 : 3000000;
    } else if (pauseMs > 0) {
      f.after = FrameAfter::Pause;
      f.pauseMs = pauseMs;
    }
    // `special` can override any frame's interval, frame 0 included.
    if (const auto it = special.find(i); it != special.end()) f.intervalUs = it->second;
    text += FormatFrame(f);
  }
  return text;
}

// The header plus a 1920x1080 show on the default monitor.
std::string Show(int64_t refreshUs) { return FormatHeaderComment() + FormatShow({1920, 1080, refreshUs}); }

FrameSummary Summarise(const std::string& text, const FrameSummaryOptions& options = {}) {
  std::istringstream in(text);
  return SummariseFrameLog(in, options);
}

TEST(FrameLogSummary, EachMonitorIsSummarisedOnItsOwn) {
  // Two monitors' lines interleaved, each with its own show, passes and refresh;
  // monitor 1 loses a pass and has a late frame, monitor 0 has neither.
  const std::string text = FormatHeaderComment() + FormatShow({1920, 1080, 16666, 0}) +
                           FormatShow({1024, 768, 16666, 1}) +
                           Transition(1, 84, 0, 16666, {}, FrameAfter::Start, 21, 0) +
                           Transition(1, 84, 0, 16666, {}, FrameAfter::Start, 21, 1) +
                           Transition(2, 60, 60, 61000, {}, FrameAfter::Slide, 21, 0) +
                           Transition(2, 84, 0, 16666, {{4, 40000}}, FrameAfter::Slide, 21, 1) +
                           Transition(3, 84, 0, 16666, {}, FrameAfter::Slide, 12, 1) +
                           Transition(4, 84, 0, 16666, {}, FrameAfter::Slide, 21, 1) + FormatEnd({2, 0}) +
                           FormatEnd({4, 1});
  // On monitor 1, frame 4 of pass 2 at 40000 us goes beyond 1.5 refreshes (24999 us) and is late;
  // pass 3 has 12 frames and is followed by pass 4, so it is lost, not cut.
  const FrameSummary s = Summarise(text);
  ASSERT_EQ(s.monitors.size(), 2u);
  const MonitorSummary& primary = s.monitors[0];
  const MonitorSummary& second = s.monitors[1];
  EXPECT_EQ(primary.monitor, 0);
  EXPECT_EQ(primary.width, 1920);
  EXPECT_EQ(primary.passesComplete, 2);
  EXPECT_EQ(primary.passesLost, 0);
  EXPECT_EQ(primary.frames.late, 0);
  // Monitor 0 has 20 intervals of 16666 and 20 of 61000 (frame 0 of each pass is excluded); the
  // 20th of the 40 sorted values is 16666.
  EXPECT_EQ(primary.frames.p50Us, 16666);
  EXPECT_EQ(second.monitor, 1);
  EXPECT_EQ(second.height, 768);
  EXPECT_EQ(second.passesComplete, 3);
  EXPECT_EQ(second.passesLost, 1) << "pass 3 of monitor 1 stopped after 12 frames";
  EXPECT_EQ(second.frames.late, 1);
  ASSERT_EQ(s.lateFrames.size(), 1u);
  EXPECT_EQ(s.lateFrames[0].monitor, 1);
  EXPECT_EQ(s.lateFrames[0].pass, 2);
  // The totals are the sums.
  EXPECT_EQ(s.passesComplete, 5);
  EXPECT_EQ(s.passesLost, 1);
  EXPECT_EQ(s.all.late, 1);
  ASSERT_EQ(s.lostPasses.size(), 1u);
  // Monitor 1's show line is the log's second show, so that monitor's passes are named as show 2.
  EXPECT_EQ(s.lostPasses[0], "show 2 (monitor 1) pass 3: 12 frames");
}

TEST(FrameLogSummary, PercentilesAreNearestRank) {
  struct Case {
    std::vector<int64_t> values;
    double q;
    int64_t expected;
  };
  std::vector<int64_t> hundred;
  for (int64_t i = 100; i >= 1; --i) hundred.push_back(i);
  const Case cases[] = {
      {{}, 0.5, 0}, {{5}, 0.99, 5}, {{4, 1, 3, 2}, 0.5, 2}, {{3, 1, 2}, 1.0, 3},
      {hundred, 0.5, 50}, {hundred, 0.99, 99}, {hundred, 0.999, 100},
  };
  for (Case c : cases) {
    // Nearest rank: the value at rank ceil(q*n) in ascending order, 0 for no values. For example,
    // {4,1,3,2} with q 0.5 gives rank 2, the value 2; a hundred values with q 0.999 give rank
    // ceil(99.9)=100.
    EXPECT_EQ(Percentile(c.values, c.q), c.expected) << c.values.size() << " values, q " << c.q;
  }
}

TEST(FrameLogSummary, LateMeansBeyondTheEffectsOwnPauseByMoreThanOneAndAHalfRefreshes) {
  struct Case {
    const char* label;
    int64_t logRefreshUs;     // in the "show" line
    int64_t optionRefreshUs;  // given to the summary (0: none)
    int32_t effect;
    int32_t pauseMs;
    int64_t frame7Us;  // the interval of frame 7 of the second pass
    int64_t late;
    int64_t unjudged;
  };
  const Case cases[] = {
      {"a frame every refresh", 16666, 0, 84, 0, 16666, 0, 0},
      {"a refresh missed", 16666, 0, 84, 0, 33333, 1, 0},
      {"just within 1.5 refreshes", 16666, 0, 84, 0, 24999, 0, 0},
      {"just beyond 1.5 refreshes", 16666, 0, 84, 0, 25000, 1, 0},
      {"the effect's own pause is not late", 16666, 0, 60, 60, 60000 + 24000, 0, 0},
      {"late beyond the pause", 16666, 0, 60, 60, 60000 + 26000, 1, 0},
      {"the refresh given wins over the log's", 33333, 16666, 84, 0, 30000, 1, 0},
      {"no refresh known: not judged", 0, 0, 84, 0, 90000, 0, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Nominal interval: the pause plus 1 ms for a pausing effect (61000 us for 60 ms), otherwise
    // one refresh.
    const int64_t nominal = c.pauseMs > 0 ? 1000 * c.pauseMs + 1000 : 16666;
    const std::string text = Show(c.logRefreshUs) +
                             Transition(1, c.effect, c.pauseMs, nominal, {}, FrameAfter::Start) +
                             Transition(2, c.effect, c.pauseMs, nominal, {{7, c.frame7Us}}) + FormatEnd({2});
    FrameSummaryOptions options;
    options.refreshUs = c.optionRefreshUs;
    // When a refresh is given in the options it replaces the show line's; with neither, frames are
    // counted as unjudged (40: frames 1 to 20 of both passes) instead of being judged late or on
    // time.
    const FrameSummary s = Summarise(text, options);
    ASSERT_EQ(s.effects.size(), 1u);
    EXPECT_EQ(s.effects[0].late, c.late);
    EXPECT_EQ(s.all.late, c.late);
    EXPECT_EQ(s.effects[0].unjudged, c.unjudged);
    // The late frame, if any, is in pass 2, so the first pass never has one.
    EXPECT_EQ(s.effects[0].lateFirstPass, 0);
    ASSERT_EQ(s.lateFrames.size(), static_cast<size_t>(c.late));
    if (c.late) {
      EXPECT_EQ(s.lateFrames[0].pass, 2);
      EXPECT_EQ(s.lateFrames[0].frame, 7);
      EXPECT_EQ(s.lateFrames[0].intervalUs, c.frame7Us);
      EXPECT_FALSE(s.lateFrames[0].firstPass);
    }
  }
}

// A motion's first frame follows the last transition frame and that effect's
// own pause: judged beyond the pause and counted, but kept out of the drift's
// intervals; the drift's frames are judged by the refresh alone.
TEST(FrameLogSummary, AMotionsFirstFrameIsJudgedBeyondTheTransitionsOwnPause) {
  struct Case {
    const char* label;
    int64_t firstUs;  // the interval of the motion's first frame (after a 60 ms pause)
    int64_t driftUs;  // the interval of its third frame
    int64_t late;
  };
  const Case cases[] = {
      {"the pause, then a refresh", 60000 + 16666, 16666, 0},
      {"late beyond the pause", 60000 + 26000, 16666, 1},
      {"a drift frame late", 60000 + 16666, 33333, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string text = Show(16666) + Transition(1, 60, 60, 61000, {}, FrameAfter::Start) +
                       Transition(2, 60, 60, 61000);
    for (int32_t i = 1; i <= 4; ++i) {
      // Four motion frames in pass 2; only frame 3's interval differs between cases, apart from
      // frame 1 below.
      FrameRecord f{kMotionEffect, i, 800, 200, i == 3 ? c.driftUs : 16666, 2, 0, FrameAfter::Frame, 0, 0};
      if (i == 1) {
        f.after = FrameAfter::Pause;
        f.pauseMs = 60;
        // Frame 1 waits out the transition's 60 ms pause first, so it is judged against 60000 +
        // 24999 us.
        f.intervalUs = c.firstUs;
      }
      text += FormatFrame(f);
    }
    const FrameSummary s = Summarise(text + FormatEnd({2}));
    EXPECT_EQ(s.motion.frames, 4);
    EXPECT_EQ(s.motion.late, c.late);
    // Motion frames are counted in `motion`, not in the totals over effects.
    EXPECT_EQ(s.all.late, 0);
    EXPECT_EQ(s.motion.maxUs, c.driftUs) << "the hand-over is not one of the drift's intervals";
  }
}

TEST(FrameLogSummary, TheFirstSlideAndTheFramesAfterAPassAreNotJudged) {
  // A late frame in the first pass with frames (pass 1 failed), and a first
  // frame of a transition that follows a pause of seconds.
  const std::string text = Show(16666) + FormatFailed({1, 0}) +
                           Transition(2, 84, 0, 16666, {{3, 50000}}, FrameAfter::Start) +
                           Transition(3, 84, 0, 16666, {{0, 9000000}}) + FormatEnd({3});
  const FrameSummary s = Summarise(text);
  // Pass 2 is the first pass with frames, so its late frame at 50000 us counts in lateFirstPass
  // and not in late.
  EXPECT_EQ(s.all.late, 0);
  EXPECT_EQ(s.all.lateFirstPass, 1);
  ASSERT_EQ(s.lateFrames.size(), 1u);
  EXPECT_TRUE(s.lateFrames[0].firstPass);
  // The 9 s before pass 3's frame 0 does not set the maximum: frame 0 of a pass is not an interval
  // between frames.
  EXPECT_EQ(s.all.maxUs, 50000) << "the frames after a pass are not intervals between frames";
  // Frames 1 to 20 of each of the two passes; the frames 0 are not counted.
  EXPECT_EQ(s.all.frames, 40);
}

TEST(FrameLogSummary, EveryPassIsCompleteCutFailedOrLost) {
  struct Case {
    const char* label;
    std::string log;
    int64_t complete, cut, failed, lost;
    std::string firstLost;
  };
  // One whole pass that starts the show; most cases below build on it.
  const std::string one = Transition(1, 5, 20, 21000, {}, FrameAfter::Start);
  const Case cases[] = {
      {"three whole passes", Show(16666) + one + Transition(2, 6, 20, 21000) + Transition(3, 84, 0, 16666) +
                                 FormatEnd({3}),
       3, 0, 0, 0, ""},
      {"the last pass cut by the end", Show(16666) + one + Transition(2, 6, 20, 21000, {}, FrameAfter::Slide, 9) +
                                           FormatEnd({2}),
       1, 1, 0, 0, ""},
      {"stopped before the last pass drew", Show(16666) + one + FormatEnd({2}), 1, 0, 0, 0, ""},
      {"a short pass before the last", Show(16666) + one + Transition(2, 6, 20, 21000, {}, FrameAfter::Slide, 20) +
                                           Transition(3, 84, 0, 16666) + FormatEnd({3}),
       2, 0, 0, 1, "show 1 pass 2: 20 frames"},
      {"a pass that left no line", Show(16666) + one + Transition(3, 84, 0, 16666) + FormatEnd({3}), 2, 0, 0, 1,
       "show 1 pass 2: no line"},
      {"a failed pass", Show(16666) + one + FormatFailed({2, 4}) + Transition(3, 84, 0, 16666) + FormatEnd({3}), 2,
       0, 1, 0, ""},
      {"a frame twice", Show(16666) + one + Transition(2, 6, 20, 21000) + Transition(2, 6, 20, 21000, {}, FrameAfter::Slide, 1) +
                            Transition(3, 84, 0, 16666) + FormatEnd({3}),
       2, 0, 0, 1, "show 1 pass 2: 22 frames out of order"},
      {"two shows, each counting from 1", Show(16666) + one + FormatEnd({1}) + Show(16666) + one +
                                              Transition(2, 9, 20, 21000, {}, FrameAfter::Slide, 3) + FormatEnd({2}),
       2, 1, 0, 0, ""},
      {"a show killed in a pass (no end line)", Show(16666) + one + Transition(2, 6, 20, 21000, {}, FrameAfter::Slide, 4),
       1, 1, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The cases: a short last pass followed by the end line is cut; an end line naming a pass with
    // no frames adds nothing; a short pass followed by a later one, or a pass number that never
    // appears, is lost; a repeated frame 0 gives 22 frames out of order; pass numbers begin again
    // at each show; a last pass with no end line after it is still counted as cut.
    const FrameSummary s = Summarise(c.log);
    EXPECT_EQ(s.passesComplete, c.complete);
    EXPECT_EQ(s.passesCut, c.cut);
    EXPECT_EQ(s.passesFailed, c.failed);
    EXPECT_EQ(s.passesLost, c.lost);
    EXPECT_EQ(s.lostPasses.empty() ? "" : s.lostPasses[0], c.firstLost);
    EXPECT_EQ(s.badLines, 0);
  }
}

TEST(FrameLogSummary, IntervalsPerEffectAndForAll) {
  // Effect 84: 20 intervals of 16 ms but one of 40 ms; effect 1: 20 of 21 ms.
  const std::string text = Show(16666) + Transition(1, 84, 0, 16000, {{20, 40000}}, FrameAfter::Start) +
                           Transition(2, 1, 20, 21000) + Transition(3, 84, 0, 16000) + FormatEnd({3});
  // Effect 84 has 20 intervals from pass 1 (frame 20 at 40000 us) and 20 from pass 3 at 16000 us;
  // effect 1 has 20 at 21000 us.
  const FrameSummary s = Summarise(text);
  ASSERT_EQ(s.effects.size(), 2u);
  const FrameStats& e1 = s.effects[0];
  // The effects come in ascending order of their numbers.
  const FrameStats& e84 = s.effects[1];
  EXPECT_EQ(e1.effect, 1);
  EXPECT_EQ(e1.pauseMs, 20);
  EXPECT_EQ(e1.transitions, 1);
  EXPECT_EQ(e1.frames, 20);
  EXPECT_EQ(e1.p50Us, 21000);
  EXPECT_EQ(e1.maxUs, 21000);
  EXPECT_EQ(e84.effect, 84);
  EXPECT_EQ(e84.transitions, 2);
  EXPECT_EQ(e84.frames, 40);
  EXPECT_EQ(e84.p50Us, 16000);
  // Nearest rank of 0.99 over 40 values is ceil(39.6)=40, the largest.
  EXPECT_EQ(e84.p99Us, 40000) << "the 40th of 40 values";
  EXPECT_EQ(e84.maxUs, 40000);
  // The 40000 us frame lies in pass 1 and exceeds 24999 us, so it counts only as late in the first
  // pass.
  EXPECT_EQ(e84.lateFirstPass, 1);
  EXPECT_EQ(s.all.frames, 60);
  EXPECT_EQ(s.all.transitions, 3);
  EXPECT_EQ(s.all.p50Us, 16000);
  EXPECT_EQ(s.all.maxUs, 40000);
}

TEST(FrameLogSummary, BadLinesAreCountedAndTheFirstOneNamed) {
  const std::string text = Show(16666) + Transition(1, 84, 0, 16666, {}, FrameAfter::Start) + "84 7 garbage\n" +
                           "\n" + "something else\n" + FormatEnd({1});
  // "84 7 garbage" and "something else" are bad; the empty line is Blank and not counted.
  const FrameSummary s = Summarise(text);
  EXPECT_EQ(s.badLines, 2);
  // The header is the first line, the show the second and the 21 frames the next 21, so the
  // garbage line is the 24th.
  EXPECT_EQ(s.firstBadLine, 2 + 21 + 1);
  EXPECT_EQ(s.passesComplete, 1);
}

}  // namespace
}  // namespace pavonix::test
