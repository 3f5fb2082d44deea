#include "engine/show/full_screen.h"

#include <algorithm>

namespace pavonix {

uint8_t EndRequestActive = 0;

namespace {

// Windows 95, 98, Me and every version the classification does not know ask
// for the screensaver password; the NT family asks without us.
bool AsksForPassword(uint8_t osClass) { return osClass <= 2; }

constexpr int32_t kPauseAfterFirstTrackMs = 1000;

}  // namespace

std::vector<TRect> MonitorCovers(const std::vector<TRect>& monitors, const TRect& primary) {
  std::vector<TRect> covers;
  const auto add = [&covers](const TRect& r) {
    if (!r.IsEmpty()) covers.push_back(r);
  };
  for (const TRect& m : monitors) {
    const TRect common = IntersectRect(m, primary);
    if (common.IsEmpty()) {
      add(m);
      continue;
    }
    add({m.Left, m.Top, m.Right, common.Top});
    add({m.Left, common.Bottom, m.Right, m.Bottom});
    add({m.Left, common.Top, common.Left, common.Bottom});
    add({common.Right, common.Top, m.Right, common.Bottom});
  }
  return covers;
}

MonitorPlan PlanMonitors(const std::vector<TRect>& monitors, const TRect& primary, bool slidesOnEveryMonitor) {
  MonitorPlan plan;
  std::vector<TRect> left;
  for (const TRect& m : monitors) {
    const auto overlaps = [&m](const TRect& r) { return !IntersectRect(m, r).IsEmpty(); };
    if (slidesOnEveryMonitor && !m.IsEmpty() && !overlaps(primary) &&
        std::none_of(plan.shows.begin(), plan.shows.end(), overlaps)) {
      plan.shows.push_back(m);
    } else {
      left.push_back(m);
    }
  }
  // A monitor left over is covered wherever neither the primary's window nor a
  // show window lies.
  std::vector<TRect> pieces = MonitorCovers(left, primary);
  for (const TRect& show : plan.shows) {
    std::vector<TRect> outside;
    for (const TRect& piece : pieces) {
      for (const TRect& cut : MonitorCovers({piece}, show)) outside.push_back(cut);
    }
    pieces = std::move(outside);
  }
  plan.covers = std::move(pieces);
  return plan;
}

TfrmFullScreen::TfrmFullScreen(ShowHost& host, PasswordSystem& passwords, const PackageHeader& header,
                               ShowMusic* music)
    : host_(host), passwords_(passwords), header_(header), music_(music) {}

TfrmFullScreen::~TfrmFullScreen() { FormDestroy(); }

bool TfrmFullScreen::FormCreate() {
  if (!host_.OpenPackage()) return false;
  host_.CoverScreen();
  host_.SetScreensaverRunning(true);
  systemStateChanged_ = true;
  FMoveAllowance = kMoveAllowance;
  host_.ShowCursor(false);
  if (header_.SoundCount() > 0) {
    if (music_ != nullptr) music_->PrepareFirstTrack();
    host_.Sleep(kPauseAfterFirstTrackMs);
  }
  return true;
}

void TfrmFullScreen::FormShow() {
  if (FThread != nullptr || stoppedThread_ != nullptr) return;
  FThread = host_.StartSlideThread();
  if (music_ != nullptr) music_->Start();
}

void TfrmFullScreen::FormPaint(const TRect& clip) {
  // While the password prompt covers the show, the thread repaints what the
  // prompt uncovers: the area goes into the part of the canvas it paints.
  if (EndRequestActive == 1 && FThread != nullptr) FThread->IncludeRect(clip);
}

void TfrmFullScreen::FormMouseMove() {
  if (header_.IgnoreMouseMove() != 0) return;
  CountMouseMove();
}

void TfrmFullScreen::Timer1Timer() { FMoveAllowance = kMoveAllowance; }

void TfrmFullScreen::CountMouseMove() {
  if (header_.IgnoreMouseMove() != 0) return;
  if (FMoveAllowance > 0) {
    --FMoveAllowance;
    return;
  }
  TryEndShow();
}

void TfrmFullScreen::TryEndShow() {
  // Input that arrives while the password prompt is open (its own message loop
  // runs our handlers) must not open a second prompt.
  if (EndRequestActive == 1) return;
  EndRequestActive = 1;
  if (AsksForPassword(host_.OSVersionClass())) {
    CheckScreenSavePassword(passwords_, [this] { EndShow(); }, FMoveAllowance);
  } else {
    EndShow();
  }
  EndRequestActive = 0;
}

void TfrmFullScreen::EndShow() {
  if (FThread != nullptr) {
    if (music_ != nullptr) music_->Stop();
    StopThread();
  }
  RestoreSystemState();
  host_.CloseWindow();
}

void TfrmFullScreen::FormClose() {
  StopThread();
  RestoreSystemState();
}

void TfrmFullScreen::FormDestroy() {
  // The window is destroyed without having been closed, or is going after its
  // close: either way the thread ends here, before the canvas it draws on.
  StopThread();
  RestoreSystemState();
  stoppedThread_.reset();
}

void TfrmFullScreen::StopThread() {
  if (FThread == nullptr) return;
  FThread->Terminate();
  stoppedThread_ = std::move(FThread);
}

void TfrmFullScreen::RestoreSystemState() {
  if (!systemStateChanged_) return;
  systemStateChanged_ = false;
  host_.SetScreensaverRunning(false);
  host_.ShowCursor(true);
}

}  // namespace pavonix
