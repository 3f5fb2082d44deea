// The frame log: one line for every frame the slide thread presents, so that a
// long show can be judged afterwards (pavonix-bench --frame-log summarises it).
//
// The slide thread writes it when the environment variable PAVONIX_FRAME_LOG
// names a file; without the variable nothing is opened, timed or formatted.
// The file is appended to, so give each show a file of its own (two processes
// writing one file at once may interleave their passes).
//
// FORMAT, version 2.  Plain text, one record per line, "\n" line ends, fields
// separated by one blank.  The first field tells the kind of line:
//
//   # pavonix frame log 2: effect frame draw_us present_us interval_us pass slide after pause_ms monitor
//       A comment.  Every show starts with this one; readers skip all comments.
//   show size=1920x1080 refresh_us=16666 monitor=0
//       A show begins on a monitor: the size of its canvas, and the refresh
//       interval its presenter paces frames to (0: not paced, or not known).
//       Every later line of that monitor belongs to this show, up to the
//       monitor's next "show" line.
//   84 7 912 15230 16671 12 31 frame 0 0
//       A presented frame (the line starts with a digit), fields in this order:
//         effect       the effect number (1 to 126), or 0 for a frame of the
//                      slide's motion in the pause after its transition
//         frame        the frame's index in its transition, 0 to 20; for a
//                      motion frame its index in the pause, from 1 (the slide
//                      at rest is the transition's end)
//         draw_us      microseconds to draw it on the canvas (the effect's frame
//                      step and its finishing step)
//         present_us   microseconds the presenter took to show it, including its
//                      wait for the display's next refresh
//         interval_us  microseconds from the monitor's previous frame's
//                      presentation to this one's; 0 for its show's first frame
//         pass         the slide thread's pass, counting from 1; every pass counts,
//                      so a missing number is a pass that showed nothing
//         slide        the slide's number in the package
//         after        what lay between the monitor's previous frame and this one:
//                        start  nothing: the show's first frame
//                        slide  the end of the previous pass: the pause between
//                               slides, then the loading and composing of this one
//                        pause  the effect's own pause after the previous frame
//                               (for a motion's first frame: after the last
//                               frame of the transition before it)
//                        frame  nothing: the previous frame of this transition
//         pause_ms     that pause in milliseconds when after is "pause", else 0
//         monitor      the monitor the frame was shown on: 0 the primary, then
//                      the others in the order the system lists them
//   failed pass=5 slide=17 monitor=0
//       A pass that ended without its transition (a slide that cannot be read, no
//       enabled effect); slide is -1 when none was chosen.
//   end pass=812 monitor=0
//       The show was asked to stop; pass is the last pass it began, which may
//       have been cut short.
//
// With several monitors, each has its own show, passes and frames, and their
// lines interleave (each monitor's lines in order).  A show whose monitors all
// show the same slide in step has one slide thread: its monitors' frames share
// the pass numbers.
//
// Version 1, which had no monitor, still reads: its lines are the primary's
// (monitor 0).
//
// A presented frame is one the slide thread handed to the presenter; its time of
// presentation is when the presenter returned.  The first black fill of a show is
// not a frame of a transition and has no line.
//
// Lines are collected in memory during a transition and written, then flushed,
// once it ends, so that writing never falls between two frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace pavonix {

constexpr char kFrameLogVariable[] = "PAVONIX_FRAME_LOG";
constexpr int32_t kFrameLogVersion = 2;
// The effect number of the motion frames in the pause.
constexpr int32_t kMotionEffect = 0;

// What lay between a frame and the one presented before it.
enum class FrameAfter { Start, Slide, Pause, Frame };

std::string_view FrameAfterName(FrameAfter after);
std::optional<FrameAfter> FrameAfterFromName(std::string_view name);

struct FrameRecord {
  int32_t effect = 0;
  int32_t frame = 0;
  int64_t drawUs = 0;
  int64_t presentUs = 0;
  int64_t intervalUs = 0;
  int64_t pass = 0;
  int32_t slide = 0;
  FrameAfter after = FrameAfter::Frame;
  int32_t pauseMs = 0;
  int32_t monitor = 0;
};

struct ShowRecord {
  int32_t width = 0;
  int32_t height = 0;
  int64_t refreshUs = 0;
  int32_t monitor = 0;
};

struct FailedRecord {
  int64_t pass = 0;
  int32_t slide = -1;
  int32_t monitor = 0;
};

struct EndRecord {
  int64_t pass = 0;
  int32_t monitor = 0;
};

// The lines of the format, each with its "\n".
std::string FormatHeaderComment();
std::string FormatShow(const ShowRecord& show);
std::string FormatFrame(const FrameRecord& frame);
std::string FormatFailed(const FailedRecord& failed);
std::string FormatEnd(const EndRecord& end);

// One line read back (without its line end; a "\r" before it is ignored).
struct FrameLogLine {
  enum Kind { Blank, Comment, Show, Frame, Failed, End, Unknown } kind = Blank;
  ShowRecord show;
  FrameRecord frame;
  FailedRecord failed;
  EndRecord end;
};
// Unknown for a line that is none of the kinds above or whose fields do not read.
FrameLogLine ParseFrameLogLine(std::string_view line);

// Where the log's text goes.
class FrameLogSink {
 public:
  virtual ~FrameLogSink() = default;
  virtual void Write(std::string_view text) = 0;
};

// A file opened for appending; writes are flushed at once.  One sink may be
// shared by the logs of several slide threads (Share): each write goes in
// whole, one at a time.
class FileFrameLogSink final : public FrameLogSink {
 public:
  // Null when the file cannot be opened.
  static std::unique_ptr<FileFrameLogSink> Open(const std::string& path);
  ~FileFrameLogSink() override;
  void Write(std::string_view text) override;

 private:
  explicit FileFrameLogSink(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  std::mutex lock_;
};

// A sink that writes into another one, which its owner keeps alive for as long
// as this one: how the monitors of one show write one file.
class SharedFrameLogSink final : public FrameLogSink {
 public:
  explicit SharedFrameLogSink(FrameLogSink& target) : target_(target) {}
  void Write(std::string_view text) override { target_.Write(text); }

 private:
  FrameLogSink& target_;
};

// The log's time, in microseconds from some fixed point, never going back.
class FrameLogClock {
 public:
  virtual ~FrameLogClock() = default;
  virtual int64_t NowUs() = 0;
};

class SteadyFrameLogClock final : public FrameLogClock {
 public:
  int64_t NowUs() override;
  static SteadyFrameLogClock& Instance();
};

// The writer, driven by the slide thread: it times each frame and keeps what lay
// before it.  Used by one thread at a time.
class FrameLog {
 public:
  FrameLog(std::unique_ptr<FrameLogSink> sink, FrameLogClock& clock);
  ~FrameLog();
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  // The log the environment asks for: the file PAVONIX_FRAME_LOG names, with
  // the steady clock.  Null when the variable is unset or empty, or the file
  // cannot be opened (the show runs as ever, without a log).
  static std::unique_ptr<FrameLog> FromEnvironment();
  // The file PAVONIX_FRAME_LOG names, for the logs of several monitors to share
  // (SharedFrameLogSink); null as above.
  static std::unique_ptr<FileFrameLogSink> SinkFromEnvironment();

  // Every later line carries show.monitor.
  void BeginShow(const ShowRecord& show);
  // A transition begins: the pass, its slide and effect, and the effect's own
  // pause after each frame.
  void BeginTransition(int64_t pass, int32_t slide, int32_t effect, int32_t pauseMs);
  // The slide's motion in the pause begins: its frames follow, closed by
  // EndTransition like a transition's.
  void BeginMotion(int64_t pass, int32_t slide);
  // Around each frame: before drawing, after drawing, after presenting.
  void FrameStarts();
  void FrameDrawn();
  void FramePresented(int32_t frame);
  // The transition is over (all its frames, or cut short by a stop): its lines
  // are written.
  void EndTransition();
  void PassFailed(int64_t pass, int32_t slide);
  void EndShow(int64_t lastPass);

 private:
  void Flush();

  std::unique_ptr<FrameLogSink> sink_;
  FrameLogClock& clock_;
  std::string pending_;
  int32_t monitor_ = 0;
  int64_t pass_ = 0;
  int32_t slide_ = 0;
  int32_t effect_ = 0;
  int32_t pauseMs_ = 0;
  int64_t frameStart_ = 0;
  int64_t drawn_ = 0;
  // The previous frame's presentation, and whether the show has had one.
  int64_t lastPresented_ = 0;
  bool anyFrame_ = false;
  // Whether the next frame is the first of a motion, which follows the
  // previous transition's own pause.
  bool motionBegins_ = false;
  // Whether the next frame is the first of its transition.
  bool firstOfTransition_ = true;
};

}  // namespace pavonix
