/*
 * Turns frame-log records into text lines and reads such lines back, and FrameLog drives the
 * writing for one slide thread. FrameLog collects the lines of a transition in pending_ and hands
 * them to its sink in one Write at BeginShow, EndTransition, PassFailed, EndShow and destruction,
 * so nothing is written between two frames. For each frame the calls must come in the order
 * FrameStarts, FrameDrawn, FramePresented, because the draw and present times are differences of
 * the clock readings they take. FileFrameLogSink appends to a file under a mutex, so several logs
 * can share it.
 */
#include "engine/transitions/frame_log.h"

#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <vector>

#include "engine/system/text_fields.h"

namespace pavonix {
namespace {

// Indexed by FrameAfter's value, so the order must stay Start, Slide, Pause, Frame;
// FrameAfterFromName depends on the same order to map a name back.
constexpr std::string_view kAfterNames[] = {"start", "slide", "pause", "frame"};

// "key=value" with the expected key.
template <typename T>
bool ReadKeyed(std::string_view field, std::string_view key, T& value) {
  // Rejects a field no longer than the key, one with another prefix, or one without '=' right
  // after the key; everything after '=' must read as a number.
  if (field.size() <= key.size() || field.substr(0, key.size()) != key || field[key.size()] != '=') return false;
  return ReadWholeNumber(field.substr(key.size() + 1), value);
}

}  // namespace

std::string_view FrameAfterName(FrameAfter after) { return kAfterNames[static_cast<size_t>(after)]; }

std::optional<FrameAfter> FrameAfterFromName(std::string_view name) {
  for (size_t i = 0; i < std::size(kAfterNames); ++i) {
    if (kAfterNames[i] == name) return static_cast<FrameAfter>(i);
  }
  return std::nullopt;
}

std::string FormatHeaderComment() {
  return "# pavonix frame log " + std::to_string(kFrameLogVersion) +
         ": effect frame draw_us present_us interval_us pass slide after pause_ms monitor\n";
}

std::string FormatShow(const ShowRecord& show) {
  char line[128];
  std::snprintf(line, sizeof line, "show size=%" PRId32 "x%" PRId32 " refresh_us=%" PRId64 " monitor=%" PRId32 "\n",
                show.width, show.height, show.refreshUs, show.monitor);
  return line;
}

std::string FormatFrame(const FrameRecord& f) {
  char line[160];
  std::snprintf(line, sizeof line,
                "%" PRId32 " %" PRId32 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId32 " %s %" PRId32
                " %" PRId32 "\n",
                f.effect, f.frame, f.drawUs, f.presentUs, f.intervalUs, f.pass, f.slide,
                FrameAfterName(f.after).data(), f.pauseMs, f.monitor);
  return line;
}

std::string FormatFailed(const FailedRecord& failed) {
  char line[96];
  std::snprintf(line, sizeof line, "failed pass=%" PRId64 " slide=%" PRId32 " monitor=%" PRId32 "\n", failed.pass,
                failed.slide, failed.monitor);
  return line;
}

std::string FormatEnd(const EndRecord& end) {
  char line[64];
  std::snprintf(line, sizeof line, "end pass=%" PRId64 " monitor=%" PRId32 "\n", end.pass, end.monitor);
  return line;
}

FrameLogLine ParseFrameLogLine(std::string_view line) {
  FrameLogLine out;
  // Strips one trailing "\r", so files with "\r\n" line ends read the same.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::vector<std::string_view> f = BlankSeparatedFields(line);
  // A line with no fields keeps the kind Blank.
  if (f.empty()) return out;
  if (f[0].front() == '#') {
    out.kind = FrameLogLine::Comment;
    return out;
  }
  // From here, any line whose shape or fields do not match stays Unknown.
  out.kind = FrameLogLine::Unknown;
  // Version 1 lines lack the trailing monitor field: theirs is the primary.
  const auto monitorAt = [&f](size_t index, int32_t& monitor) {
    monitor = 0;
    return f.size() == index || (f.size() == index + 1 && ReadKeyed(f[index], "monitor", monitor) && monitor >= 0);
  };
  // For "size=1920x1080" x is 9, so the width is read from substr(5, 4) = "1920" and the height
  // from everything after the 'x'.
  if (f[0] == "show" && (f.size() == 3 || f.size() == 4)) {
    const std::string_view size = f[1];
    const size_t x = size.find('x');
    if (size.substr(0, 5) == "size=" && x != std::string_view::npos &&
        ReadWholeNumber(size.substr(5, x - 5), out.show.width) && ReadWholeNumber(size.substr(x + 1), out.show.height) &&
        ReadKeyed(f[2], "refresh_us", out.show.refreshUs) && monitorAt(3, out.show.monitor)) {
      out.kind = FrameLogLine::Show;
    }
  } else if (f[0] == "failed" && (f.size() == 3 || f.size() == 4)) {
    if (ReadKeyed(f[1], "pass", out.failed.pass) && ReadKeyed(f[2], "slide", out.failed.slide) &&
        monitorAt(3, out.failed.monitor)) {
      out.kind = FrameLogLine::Failed;
    }
  } else if (f[0] == "end" && (f.size() == 2 || f.size() == 3)) {
    if (ReadKeyed(f[1], "pass", out.end.pass) && monitorAt(2, out.end.monitor)) out.kind = FrameLogLine::End;
  } else if ((f.size() == 9 || f.size() == 10) && f[0].front() >= '0' && f[0].front() <= '9') {
    FrameRecord& r = out.frame;
    const std::optional<FrameAfter> after = FrameAfterFromName(f[7]);
    const bool monitorRead = f.size() == 9 || (ReadWholeNumber(f[9], r.monitor) && r.monitor >= 0);
    if (ReadWholeNumber(f[0], r.effect) && ReadWholeNumber(f[1], r.frame) && ReadWholeNumber(f[2], r.drawUs) &&
        ReadWholeNumber(f[3], r.presentUs) && ReadWholeNumber(f[4], r.intervalUs) && ReadWholeNumber(f[5], r.pass) &&
        ReadWholeNumber(f[6], r.slide) && after && ReadWholeNumber(f[8], r.pauseMs) && monitorRead) {
      // after is copied only once every field has read.
      r.after = *after;
      out.kind = FrameLogLine::Frame;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------

std::unique_ptr<FileFrameLogSink> FileFrameLogSink::Open(const std::string& path) {
  // Binary, so that the lines end in "\n" on every system.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return nullptr;
  // The constructor is private, so make_unique cannot reach it and new is used here.
  return std::unique_ptr<FileFrameLogSink>(new FileFrameLogSink(file));
}

FileFrameLogSink::~FileFrameLogSink() { std::fclose(file_); }

void FileFrameLogSink::Write(std::string_view text) {
  // The mutex keeps each batch whole when several logs share this sink, and the flush hands each
  // batch to the system as soon as it is written.
  std::lock_guard<std::mutex> hold(lock_);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

int64_t SteadyFrameLogClock::NowUs() {
  // steady_clock never goes back, so the intervals between frames are never negative.
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

SteadyFrameLogClock& SteadyFrameLogClock::Instance() {
  static SteadyFrameLogClock clock;
  return clock;
}

// ---------------------------------------------------------------------------------

FrameLog::FrameLog(std::unique_ptr<FrameLogSink> sink, FrameLogClock& clock) : sink_(std::move(sink)), clock_(clock) {}

// Writes whatever is still pending, such as the lines of a transition that never reached
// EndTransition.
FrameLog::~FrameLog() { Flush(); }

std::unique_ptr<FileFrameLogSink> FrameLog::SinkFromEnvironment() {
  const char* path = std::getenv(kFrameLogVariable);
  // An empty value counts as unset.
  if (path == nullptr || *path == '\0') return nullptr;
  return FileFrameLogSink::Open(path);
}

std::unique_ptr<FrameLog> FrameLog::FromEnvironment() {
  std::unique_ptr<FileFrameLogSink> sink = SinkFromEnvironment();
  if (!sink) return nullptr;
  return std::make_unique<FrameLog>(std::move(sink), SteadyFrameLogClock::Instance());
}

void FrameLog::BeginShow(const ShowRecord& show) {
  monitor_ = show.monitor;
  pending_ += FormatHeaderComment();
  pending_ += FormatShow(show);
  // The next frame then counts as the show's first: after is "start" and its interval is 0.
  anyFrame_ = false;
  Flush();
}

void FrameLog::BeginTransition(int64_t pass, int32_t slide, int32_t effect, int32_t pauseMs) {
  pass_ = pass;
  slide_ = slide;
  effect_ = effect;
  pauseMs_ = pauseMs;
  firstOfTransition_ = true;
  motionBegins_ = false;
}

void FrameLog::BeginMotion(int64_t pass, int32_t slide) {
  pass_ = pass;
  slide_ = slide;
  effect_ = kMotionEffect;
  // The first motion frame follows the transition's last frame and the
  // effect's own pause after it (pauseMs_ still holds it); the later ones
  // follow each other at once.
  firstOfTransition_ = false;
  motionBegins_ = true;
}

void FrameLog::FrameStarts() { frameStart_ = clock_.NowUs(); }

void FrameLog::FrameDrawn() { drawn_ = clock_.NowUs(); }

// drawUs runs from FrameStarts to FrameDrawn and presentUs from FrameDrawn to now. after is
// "start" for the show's first frame, "slide" for a transition's first, "pause" when the effect
// pauses, and otherwise keeps FrameRecord's default "frame" with pause_ms 0.
void FrameLog::FramePresented(int32_t frame) {
  const int64_t now = clock_.NowUs();
  FrameRecord r;
  r.effect = effect_;
  r.frame = frame;
  r.drawUs = drawn_ - frameStart_;
  r.presentUs = now - drawn_;
  r.intervalUs = anyFrame_ ? now - lastPresented_ : 0;
  r.pass = pass_;
  r.slide = slide_;
  r.monitor = monitor_;
  if (!anyFrame_) {
    r.after = FrameAfter::Start;
  } else if (firstOfTransition_) {
    r.after = FrameAfter::Slide;
  } else if (pauseMs_ > 0) {
    r.after = FrameAfter::Pause;
    r.pauseMs = pauseMs_;
  }
  pending_ += FormatFrame(r);
  lastPresented_ = now;
  anyFrame_ = true;
  firstOfTransition_ = false;
  // A motion's first frame reports the transition's pause; zeroing it makes the motion's later
  // frames "frame".
  if (motionBegins_) pauseMs_ = 0;
  motionBegins_ = false;
}

void FrameLog::EndTransition() { Flush(); }

void FrameLog::PassFailed(int64_t pass, int32_t slide) {
  pending_ += FormatFailed({pass, slide, monitor_});
  Flush();
}

void FrameLog::EndShow(int64_t lastPass) {
  pending_ += FormatEnd({lastPass, monitor_});
  Flush();
}

void FrameLog::Flush() {
  // Nothing is written when nothing is pending.
  if (pending_.empty()) return;
  sink_->Write(pending_);
  pending_.clear();
}

}  // namespace pavonix
