#include "engine/windows/full_screen_win32.h"

#include <windows.h>
#include <mmsystem.h>

#include <memory>

#include "engine/package/errors.h"
#include "engine/package/package_fingerprint.h"
#include "engine/package/package_options.h"
#include "engine/package/saver_comm.h"
#include "engine/show/full_screen.h"
#include "engine/show/slide_cycle.h"
#include "engine/system/os_version.h"
#include "engine/transitions/frame_log.h"
#include "engine/transitions/slide_thread.h"
#include "engine/windows/continue_store_win32.h"
#include "engine/windows/full_screen_covers_win32.h"
#include "engine/windows/music_win32.h"
#include "engine/windows/password_win32.h"
#include "engine/windows/slide_surface_win32.h"
#include "ui/window_win32.h"

namespace pavonix {
namespace {

constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimer1IntervalMs = 2000;
constexpr char kWindowText[] = "Screensaver SlideShow(Tessimar Inc)";

class FullScreenWindow final : public ui::Window, private ShowHost {
 public:
  FullScreenWindow() {
    CreateSpec spec;
    spec.style = WS_POPUP;
    spec.exStyle = WS_EX_TOPMOST;
    spec.x = 0;
    spec.y = 0;
    spec.width = GetSystemMetrics(SM_CXSCREEN);
    spec.height = GetSystemMetrics(SM_CYSCREEN);
    spec.text = kWindowText;
    ClassSpec windowClass;
    windowClass.name = "PavonixFullScreen";
    windowClass.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    Create(windowClass, spec);
    passwords_.SetWindow(Handle());
    // The players report the end of a track to the window.
    music_ = std::make_unique<ShowMusicWin32>(Handle(), ProcessSaverComm().Header(),
                                              [](int32_t i) { return ProcessSaverComm().ExtractSoundTrack(i); });
    form_ = std::make_unique<TfrmFullScreen>(static_cast<ShowHost&>(*this), passwords_, ProcessSaverComm().Header(),
                                             music_.get());
    StartTimer(kTimer1, kTimer1IntervalMs);
  }

  ~FullScreenWindow() override {
    // The thread goes before the surface it draws on; the music after the show,
    // silencing an mp3 track and closing the media player's device.
    form_.reset();
    music_.reset();
  }

  TfrmFullScreen& Form() { return *form_; }

  void Show() {
    ShowWindow(Handle(), SW_SHOW);
    covers_.Show();
    SetForegroundWindow(Handle());
    UpdateWindow(Handle());
    form_->FormShow();
  }

 private:
  // ShowHost
  bool OpenPackage() override { return OpenPackageForShow(); }
  void CoverScreen() override {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, width, height, SWP_NOACTIVATE);
    options_ = ReadPackageOptions(ProcessSaverComm().Header());
    covers_.Cover(Handle(), TRect{0, 0, width, height}, options_.monitors != MonitorsMode::Primary);
  }
  void SetScreensaverRunning(bool running) override {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? 1 : 0, &previous, 0);
  }
  void ShowCursor(bool show) override { ::ShowCursor(show ? TRUE : FALSE); }
  void Sleep(int32_t ms) override { ::Sleep(static_cast<DWORD>(ms)); }
  uint8_t OSVersionClass() override { return GetOSVersionClass(); }
  // The slide threads: the primary's, and with slides on every monitor either one
  // more per monitor (each) or the other monitors in step with the primary's
  // (same).  They draw their slides from one source when there are several of
  // them or the show continues where the last one stopped.
  std::unique_ptr<ShowThread> StartSlideThread() override {
    RECT client{};
    GetClientRect(Handle(), &client);
    surface_ = std::make_unique<SlideSurface>(Handle(), client.right - client.left, client.bottom - client.top);
    const auto raise = [] { RaiseSlideThreadPriority(); };
    const PackageHeader& header = ProcessSaverComm().Header();
    const auto others = static_cast<int32_t>(covers_.ShowCount());
    const bool each = options_.monitors == MonitorsMode::Each;
    const int32_t threads = each ? 1 + others : 1;

    // One frame log file for every monitor.
    frameLogFile_ = FrameLog::SinkFromEnvironment();
    const auto frameLogFor = [this]() -> FrameLog* {
      if (!frameLogFile_) return nullptr;
      frameLogs_.push_back(std::make_unique<FrameLog>(std::make_unique<SharedFrameLogSink>(*frameLogFile_),
                                                      SteadyFrameLogClock::Instance()));
      return frameLogs_.back().get();
    };

    SlideSource* slides = nullptr;
    if (options_.continueShow || threads > 1) {
      const bool random = header.RandomOrder() != 0;
      SlideCycleSetup setup{header.ImageCount(), random, threads, {}};
      if (options_.continueShow) {
        // A package that cannot be read for its fingerprint shows from the
        // start, as one without the option.
        const std::optional<PackageFingerprint> package =
            FingerprintPackage(SystemFileAccess(), ProcessSaverComm().PackagePath(), header);
        if (package) {
          continueStore_ = std::make_unique<RegistryContinueStore>(ScreensaverNameOf(EngineFilePath()));
          recorder_ = std::make_unique<ContinueRecorder>(*continueStore_, *package);
          setup.start = recorder_->Resume(random);
        }
      }
      cycleRandom_ = std::make_unique<Xoshiro256>(Xoshiro256::FromClock());
      cycle_ = std::make_unique<SharedSlideCycle>(setup, *cycleRandom_, recorder_.get());
      slides = cycle_.get();
    }

    std::vector<std::unique_ptr<SlideThread>> running;
    SlideThreadEnvironment primary = surface_->Environment([] { return 0; }, raise);
    primary.slides = slides;
    primary.frameLog = frameLogFor();
    if (!each) {
      // Every other monitor in step with the primary, its slides fitted to it;
      // the primary's presenter paces the frames for all.
      for (size_t i = 0; i < covers_.ShowCount(); ++i) {
        SlideSurface& mirror = covers_.MakeSurface(i, WindowPresenter::Pacing::None);
        primary.mirrors.push_back(
            {&mirror.GetCanvas(), &mirror.GetPresenter(), true, frameLogFor(), static_cast<int32_t>(i + 1)});
      }
    }
    running.push_back(SlideThread::StartShow(primary));
    if (each) {
      for (int32_t k = 1; k < threads; ++k) {
        SlideSurface& surface = covers_.MakeSurface(static_cast<size_t>(k - 1), WindowPresenter::Pacing::ToDisplay);
        SlideThreadEnvironment monitor = surface.Environment([] { return 1; }, raise);
        monitor.slides = slides;
        monitor.monitor = k;
        monitor.firstPauseMs = StaggeredFirstPauseMs(header.Interval(), k, threads);
        monitor.frameLog = frameLogFor();
        running.push_back(SlideThread::StartShow(monitor));
      }
    }
    return RunningThreads(std::move(running));
  }
  void CloseWindow() override {
    // Posted: the close runs after the handler that ended the show has returned.
    if (Exists()) PostMessageA(Handle(), WM_CLOSE, 0, 0);
  }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = 0;
    if (music_ && music_->HandleMessage(message, wParam, lParam, result)) return result;
    switch (message) {
      case WM_SYSCOMMAND:
        // Windows starts no screensaver over the running show.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
        break;
      case WM_KEYDOWN:
        form_->KeyDown();
        return 0;
      case WM_SYSKEYDOWN:
        form_->SysKeyDown();
        return 0;
      case WM_ERASEBKGND:
        return 0;
      case WM_PAINT:
        PaintSurface(Handle(), surface_.get(), [this](const RECT& r) {
          form_->FormPaint(TRect{r.left, r.top, r.right, r.bottom});
        });
        return 0;
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_XBUTTONDOWN:
        form_->FormMouseDown();
        return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_XBUTTONUP:
        form_->FormMouseUp();
        return 0;
      case WM_MOUSEMOVE:
        form_->FormMouseMove();
        return 0;
      case WM_TIMER:
        if (wParam == kTimer1) {
          form_->Timer1Timer();
          return 0;
        }
        break;
      case WM_CLOSE:
        form_->FormClose();
        form_->WaitForStoppedThread();
        DestroyWindow(Handle());
        return 0;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        // Log-off or shut-down: the process may end without another message.
        if (wParam) form_->FormClose();
        return 0;
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        break;
    }
    return DefaultProc(message, wParam, lParam);
  }

  Win32PasswordSystem passwords_;
  PackageOptions options_;
  // Everything the slide threads use lies above form_, which ends them first.
  std::unique_ptr<FileFrameLogSink> frameLogFile_;
  std::vector<std::unique_ptr<FrameLog>> frameLogs_;
  std::unique_ptr<ContinueStore> continueStore_;
  std::unique_ptr<ContinueRecorder> recorder_;
  std::unique_ptr<RandomSource> cycleRandom_;
  std::unique_ptr<SharedSlideCycle> cycle_;
  // The other monitors; they go with this window.
  MonitorCoverWindows covers_;
  std::unique_ptr<ShowMusicWin32> music_;
  std::unique_ptr<SlideSurface> surface_;
  std::unique_ptr<TfrmFullScreen> form_;
};

// Frames are paced to the display by sleeps shorter than the system's default
// timer tick of about 16 ms.
class FineTimerResolution {
 public:
  FineTimerResolution() { timeBeginPeriod(1); }
  ~FineTimerResolution() { timeEndPeriod(1); }
};

}  // namespace

bool OpenPackageForShow() {
  constexpr int kAttempts = 10;
  constexpr DWORD kRetryMs = 100;
  const std::string enginePath = EngineFilePath();
  for (int attempt = 1;; ++attempt) {
    try {
      return ProcessSaverComm().OpenPackage(enginePath);
    } catch (const EPavonixError&) {
      if (attempt == kAttempts) return false;
      Sleep(kRetryMs);
    }
  }
}

int RunFullScreenShow() {
  // Every floating-point exception masked, as in the preview; the function says why.
  MaskFloatingPointExceptions();
  // Where the show may not write beside its package (the system folder, without
  // administrator rights), its music goes through the user's own folder.
  ProcessSaverComm().SetSoundFallbackFolder(UserTemporaryFolder());
  FineTimerResolution timerResolution;
  FullScreenWindow window;
  if (!window.Form().FormCreate()) return 1;
  window.Show();
  ui::RunMessageLoop();
  return 0;
}

}  // namespace pavonix
