// pavonix for X11: plays a package as an XScreenSaver module (-root, -window-id,
// XSCREENSAVER_WINDOW) or as a full-screen viewer of its own (-window).
//
// The show's rules are the Windows show's (TfrmFullScreen): which input ends it,
// the seventh mouse move, the music's start and stop.  This file gives them an X
// window, a main loop and the signals: XScreenSaver ends its modules with SIGTERM,
// which goes through a pipe into the loop and ends the show in the ordinary way.
// Once the show ends, the process is gone within kEndBoundMs whatever its threads
// do (ExitOwner): the main thread takes everything down in order when it can,
// else the exit watch ends the process.
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/package/errors.h"
#include "engine/package/file_access.h"
#include "engine/package/package_fingerprint.h"
#include "engine/package/package_options.h"
#include "engine/package/saver_comm.h"
#include "engine/show/continue_state.h"
#include "engine/show/continue_store.h"
#include "engine/show/full_screen.h"
#include "engine/show/password.h"
#include "engine/show/slide_cycle.h"
#include "engine/transitions/frame_log.h"
#include "engine/version.h"
#include "engine/x11/exit_owner.h"
#include "engine/x11/lockstep.h"
#include "engine/x11/main_loop.h"
#include "engine/x11/module_music.h"
#include "engine/x11/module_options.h"
#include "engine/x11/module_role.h"
#include "engine/x11/package_check.h"
#include "engine/x11/placement.h"
#include "engine/x11/pulse_output.h"
#include "engine/x11/screen_windows.h"
#include "engine/x11/show_plan_x11.h"
#include "engine/x11/show_session.h"
#include "engine/x11/signal_pipe.h"
#include "engine/x11/x11_errors.h"
#include "engine/x11/x11_host.h"
#include "engine/x11/x11_presenter.h"
#include "engine/x11/x11_screen.h"

// Xlib defines None, Status and the like as macros: it comes after our headers.
#include <X11/Xlib.h>

#ifndef PAVONIX_SAMPLE_FROM_MODULE
#define PAVONIX_SAMPLE_FROM_MODULE "../../share/pavonix/sample.mpf"
#endif

namespace pavonix::x11 {
namespace {

// Once the show ends (SIGTERM, the window gone, the input that ends it), the
// process is gone within this, however far the slide thread is from its next look
// at the stop request and whatever a music player waits for.
constexpr int32_t kEndBoundMs = 60;

const char* GetEnvironment(const char* name) { return std::getenv(name); }

// The installed sample package, found from where this program lies.
std::string SystemSample() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string beside = error ? std::string() : InstalledSamplePath(self.string(), PAVONIX_SAMPLE_FROM_MODULE);
  return beside.empty() ? "/usr/share/pavonix/sample.mpf" : beside;
}

// The show's password rules are those of Windows 9x; X has its own locker.
class NoPasswords final : public PasswordSystem {
 public:
  UsePassword ReadUsePassword() override { return UsePassword::No; }
  Verdict VerifyScreenSavePassword() override { return Verdict::Accepted; }
  void ShowCursor(bool) override {}
  uint32_t PlatformId() override { return 2; }
  bool ChangeScreenSavePassword(int32_t) override { return false; }
};

// A folder for the music's sound files that only this process uses: in
// $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.  Whoever owns the process's end
// removes it (ExitOwner's last task), once.
class SoundFolder {
 public:
  // Makes the folder; false when it cannot be made.
  bool Create() {
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base == nullptr || base[0] != '/') base = std::getenv("TMPDIR");
    if (base == nullptr || base[0] != '/') base = "/tmp";
    std::string pattern = std::string(base) + "/pavonix-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return false;
    path_ = pattern + "/";
    return true;
  }
  void Remove() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The process's one ExitOwner, for the X connection's fatal error handler.
std::atomic<ExitOwner*> gExitOwner{nullptr};

void EndOnLostConnection(int code) {
  if (ExitOwner* owner = gExitOwner.load(); owner != nullptr) owner->EndNow(code);
  // The end is already under way on another thread: Xlib must not go on.
  for (;;) pause();
}

// The name the continue state of a package is kept under: the package file's
// name without its extension (default.mpf: "default").
std::string ContinueName(const std::string& packagePath) {
  const std::string stem = std::filesystem::path(packagePath).stem().string();
  return stem.empty() ? "pavonix" : stem;
}

// What the slide threads of one show use besides their sessions: the frame log
// that every monitor writes, where the show continues from, the slides the
// monitors share and the beat of a show in step with other processes.  It
// outlives the sessions and their threads.
struct ShowParts {
  std::unique_ptr<FileFrameLogSink> frameLogFile;
  std::vector<std::unique_ptr<FrameLog>> frameLogs;
  std::unique_ptr<FileContinueStore> store;
  std::optional<PackageFingerprint> package;
  std::unique_ptr<ContinueRecorder> recorder;
  std::unique_ptr<RandomSource> cycleRandom;
  std::unique_ptr<SharedSlideCycle> cycle;
  std::unique_ptr<LockstepShow> lockstep;
  ShowPlanOwner planOwner;

  // A log of its own for one more monitor, into the one file; null without a log.
  FrameLog* NewFrameLog() {
    if (!frameLogFile) return nullptr;
    frameLogs.push_back(std::make_unique<FrameLog>(std::make_unique<SharedFrameLogSink>(*frameLogFile),
                                                   SteadyFrameLogClock::Instance()));
    return frameLogs.back().get();
  }

  // The store of this package's continue state and its fingerprint; false (and
  // no continuing) when either cannot be had.
  bool OpenContinue(const std::string& packagePath, const PackageHeader& header) {
    const char* stateHome = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    const std::string path =
        ContinueFilePath(stateHome != nullptr ? stateHome : "", home != nullptr ? home : "", ContinueName(packagePath));
    if (path.empty()) return false;
    package = FingerprintPackage(SystemFileAccess(), packagePath, header);
    if (!package) return false;
    store = std::make_unique<FileContinueStore>(path);
    return true;
  }

  // The slides that monitors of this process share (and record, when the show
  // continues): the monitors' slide threads draw from one cycle.
  SlideSource* ShareSlides(const PackageHeader& header, int32_t monitors, bool continues, bool records) {
    const bool random = header.RandomOrder() != 0;
    SlideCycleSetup setup{header.ImageCount(), random, monitors, {}};
    if (continues && store) {
      recorder = std::make_unique<ContinueRecorder>(*store, *package);
      setup.start = recorder->Resume(random);
      // A module that does not record only reads where the show stands.
      if (!records) recorder.reset();
    }
    cycleRandom = std::make_unique<Xoshiro256>(Xoshiro256::FromClock());
    cycle = std::make_unique<SharedSlideCycle>(setup, *cycleRandom, recorder.get());
    return cycle.get();
  }
};

int Run(const ModuleOptions& options, ExitOwner& exitOwner, SoundFolder& soundFolder) {
  // The package first: a bad one is reported before anything shows.
  std::string packagePath = options.package;
  if (packagePath.empty()) {
    const auto candidates = DefaultPackagePaths(GetEnvironment, SystemSample());
    for (const std::string& candidate : candidates) {
      if (SystemFileAccess().Exists(candidate)) {
        packagePath = candidate;
        break;
      }
    }
    if (packagePath.empty()) {
      std::string tried;
      for (const std::string& candidate : candidates) tried += (tried.empty() ? "" : ", ") + candidate;
      std::fprintf(stderr, "pavonix: no package to show: none of %s exists (name one with --package FILE)\n",
                   tried.c_str());
      return 1;
    }
  }
  const std::string problem = PackageProblem(SystemFileAccess(), packagePath);
  if (!problem.empty()) {
    std::fprintf(stderr, "pavonix: %s: %s\n", packagePath.c_str(), problem.c_str());
    return 1;
  }
  SaverComm comm(SystemFileAccess());
  try {
    if (!comm.OpenPackageFile(packagePath)) {
      std::fprintf(stderr, "pavonix: %s: no such file\n", packagePath.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pavonix: %s: %s\n", packagePath.c_str(), e.what());
    return 1;
  }
  const PackageHeader& header = comm.Header();
  const PackageOptions packageOptions = ReadPackageOptions(header);

  SignalPipe signals({SIGTERM, SIGINT, SIGHUP});
  InstallXErrorHandlers();
  SetConnectionLostEnd(EndOnLostConnection);
  // Closed last, after everything that uses the connection (the host's cursor).
  const std::unique_ptr<Display, int (*)(Display*)> connection(
      XOpenDisplay(options.display.empty() ? nullptr : options.display.c_str()), XCloseDisplay);
  Display* display = connection.get();
  if (display == nullptr) {
    const char* name = options.display.empty() ? std::getenv("DISPLAY") : options.display.c_str();
    std::fprintf(stderr, "pavonix: cannot open display '%s'\n", name != nullptr ? name : "");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const std::vector<TRect> monitors = ScreenMonitors(display, screen);

  const bool ownWindow = options.target == Target::OwnWindow;
  // The window whose end ends the show: the viewer's outer window, or the host's.
  Window window = 0;
  ScreenWindows ownWindows;
  // The windows that show slides, monitor 0 first, and what each one does.
  std::vector<Window> showWindows;
  ModuleRole role;
  if (ownWindow) {
    const std::vector<TRect> shows = ShowMonitors(monitors, packageOptions.monitors != MonitorsMode::Primary);
    ownWindows = MakeScreenWindows(display, shows);
    window = ownWindows.outer;
    showWindows = ownWindows.monitors;
    role.monitors = static_cast<int32_t>(shows.size());
    role.continues = role.recordsContinue = packageOptions.continueShow;
  } else {
    window = options.target == Target::Root ? DefaultRootWindow(display) : static_cast<Window>(options.windowId);
    // Someone else's window: our mask beside theirs, only to learn of its size,
    // its exposure and its end.  Asked for before the window is looked at, so that
    // a window that goes from now on sends its DestroyNotify.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) {
      std::fprintf(stderr, "pavonix: window 0x%lx does not exist\n", static_cast<unsigned long>(window));
      return 1;
    }
    showWindows.push_back(window);
    // A window gone since it was found plays no part: its DestroyNotify ends the
    // show as soon as the loop runs.
    const WindowPlace place = PlaceOf(display, window);
    if (place.ok) role = DecideModuleRole(packageOptions, monitors, place.rect);
  }

  // The sessions and what their threads use (parts outlives the sessions).
  ShowParts parts;
  parts.frameLogFile = FrameLog::SinkFromEnvironment();
  std::vector<X11Presenter*> presenters;
  std::vector<std::unique_ptr<ShowSession>> sessions;
  std::vector<HostSurface> surfaces;
  // A presenter on target, paced to the refresh of the monitor it lies on (or
  // not paced: a mirror, whose frames follow the paced ones at once).
  const auto presenterFor = [display, screen, &options, &presenters](Window target, bool pace) {
    return [display, screen, &options, &presenters, target, pace](Canvas& canvas) -> std::unique_ptr<SurfacePresenter> {
      const WindowPlace place = PlaceOf(display, target);
      X11Presenter::Options presenterOptions;
      presenterOptions.refreshHz =
          RefreshRateAt(display, RootWindow(display, screen),
                        TPoint{place.rect.Left + place.rect.Width() / 2, place.rect.Top + place.rect.Height() / 2});
      presenterOptions.showFrameRate = options.showFps;
      presenterOptions.pace = pace;
      auto made = std::make_unique<X11Presenter>(options.display, target, canvas, presenterOptions);
      presenters.push_back(made.get());
      return made;
    };
  };
  const auto baseSetup = [&] {
    SessionSetup setup;
    setup.header = &header;
    setup.loadSlide = [&comm](Bitmap& bitmap, int32_t index) { comm.LoadSlide(bitmap, index); };
    return setup;
  };
  const bool continues = role.continues && parts.OpenContinue(packagePath, header);

  if (ownWindow) {
    // The viewer: every monitor's window in this process.  each: a slide thread
    // per monitor, from one cycle, their first pauses staggered; same: one
    // thread, the other monitors its mirrors; primary: the primary's alone.
    const auto count = static_cast<int32_t>(showWindows.size());
    const bool each = packageOptions.monitors == MonitorsMode::Each;
    const int32_t threads = each ? count : 1;
    SlideSource* slides = continues || threads > 1 ? parts.ShareSlides(header, threads, continues, true) : nullptr;
    for (int32_t k = 0; k < threads; ++k) {
      SessionSetup setup = baseSetup();
      setup.makePresenter = presenterFor(showWindows[static_cast<size_t>(k)], true);
      setup.slides = slides;
      setup.monitor = k;
      setup.firstPauseMs = StaggeredFirstPauseMs(header.Interval(), k, threads);
      setup.frameLog = parts.NewFrameLog();
      HostSurface surface{showWindows[static_cast<size_t>(k)], nullptr, k > 0, {}};
      if (!each) {
        for (int32_t m = 1; m < count; ++m) {
          const Window mirror = showWindows[static_cast<size_t>(m)];
          const WindowPlace place = PlaceOf(display, mirror);
          // The primary's presenter paces the frames for all.
          setup.mirrors.push_back(
              {place.rect.Width(), place.rect.Height(), m, parts.NewFrameLog(), presenterFor(mirror, false)});
          surface.mirrorWindows.push_back(mirror);
        }
      }
      sessions.push_back(std::make_unique<ShowSession>(std::move(setup)));
      surface.session = sessions.back().get();
      surfaces.push_back(std::move(surface));
    }
  } else {
    // A module on one window: its part of the show (module_role.h).
    SessionSetup setup = baseSetup();
    setup.makePresenter = presenterFor(window, true);
    setup.monitor = role.monitor;
    setup.frameLog = parts.NewFrameLog();
    setup.blank = !role.slides;
    if (role.lockstep) {
      if (!parts.package) parts.package = FingerprintPackage(SystemFileAccess(), packagePath, header);
      ShowPlan mine;
      mine.seed = Xoshiro256::FromClock().Next();
      mine.originMs = SystemWallClock::Instance().NowMs();
      mine.package = parts.package.value_or(PackageFingerprint{});
      if (continues) mine.continueText = parts.store->Load().value_or("");
      const ShowPlan plan = parts.planOwner.Agree(display, screen, mine);
      LockstepSetup lockstep;
      lockstep.plan = plan;
      lockstep.imageCount = header.ImageCount();
      lockstep.random = header.RandomOrder() != 0;
      lockstep.intervalSeconds = header.Interval();
      lockstep.each = packageOptions.monitors == MonitorsMode::Each;
      lockstep.monitor = role.monitor;
      lockstep.monitors = role.monitors;
      if (continues) {
        lockstep.start = ResumeFrom(plan.continueText.empty() ? std::nullopt : ParseContinueState(plan.continueText),
                                    *parts.package, lockstep.random);
        if (role.recordsContinue) parts.recorder = std::make_unique<ContinueRecorder>(*parts.store, *parts.package);
      }
      parts.lockstep = std::make_unique<LockstepShow>(lockstep, SystemWallClock::Instance(),
                                                      SystemSlideClock::Instance(), parts.recorder.get());
      setup.slides = parts.lockstep.get();
      setup.clock = parts.lockstep.get();
    } else if (continues && role.slides) {
      setup.slides = parts.ShareSlides(header, 1, true, role.recordsContinue);
    }
    sessions.push_back(std::make_unique<ShowSession>(std::move(setup)));
    surfaces.push_back({window, sessions.back().get(), role.slides && role.monitor > 0, {}});
  }

  MainLoop loop;
  // The show is ending: from now on the process is gone within the bound, and a
  // show that starts now makes a plan of its own.
  const auto ending = [&exitOwner, &parts] {
    exitOwner.Arm(kEndBoundMs);
    parts.planOwner.Release();
  };
  PulseOutput pulse;
  std::unique_ptr<ModuleMusic> music;
  if (options.MusicAllowed() && role.music && header.SoundCount() > 0 && soundFolder.Create()) {
    comm.SetSoundFolder(soundFolder.Path());
    music = std::make_unique<ModuleMusic>(
        header, [&comm](int32_t index) { return comm.ExtractSoundTrack(index); }, pulse,
        [&loop](std::function<void()> task) { loop.Post(std::move(task)); });
    music->OnStop(ending);
  }

  X11Host host(display, std::move(surfaces), ownWindow ? window : 0, ownWindow, loop, signals, ending);
  NoPasswords passwords;
  int exitCode = 0;
  {
    TfrmFullScreen form(host, passwords, header, music.get());
    host.OnEndShow([&form] { form.EndShow(); });
    try {
      form.FormCreate();
      form.FormShow();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pavonix: %s\n", e.what());
      return 1;
    }

    loop.WatchFd(signals.Fd(), [&] {
      if (signals.Take() == 0) return;
      ending();
      form.EndShow();
    });
    // The size the window had at the last ConfigureNotify, applied once the
    // events that have come in are handled: a storm of them moves the show once.
    std::optional<std::pair<int32_t, int32_t>> newSize;
    bool destroyed = false;
    ShowSession& first = *sessions.front();
    const auto handleEvents = [&] {
      while (XPending(display) > 0 && !loop.Quitting()) {
        XEvent event{};
        XNextEvent(display, &event);
        switch (event.type) {
          case Expose:
            host.Repaint(event.xexpose.window, TRect{event.xexpose.x, event.xexpose.y,
                                                     event.xexpose.x + event.xexpose.width,
                                                     event.xexpose.y + event.xexpose.height});
            break;
          case ConfigureNotify:
            // The viewer's windows keep their size; a host's window may change it.
            if (!ownWindow && event.xconfigure.window == window) {
              newSize.emplace(event.xconfigure.width, event.xconfigure.height);
            }
            break;
          case DestroyNotify:
            // The host's window has gone (a preview pane closed): nothing left to draw on.
            if (event.xdestroywindow.window == window) destroyed = true;
            break;
          case KeyPress:
            if (ownWindow) form.KeyDown();
            break;
          case ButtonPress:
            if (ownWindow) form.FormMouseDown();
            break;
          case ButtonRelease:
            if (ownWindow) form.FormMouseUp();
            break;
          case MotionNotify:
            if (ownWindow) form.FormMouseMove();
            break;
          default:
            break;
        }
      }
      if (destroyed) {
        destroyed = false;
        newSize.reset();
        ending();
        form.EndShow();
      } else if (newSize && !loop.Quitting()) {
        const auto [width, height] = *newSize;
        newSize.reset();
        if (width != first.Width() || height != first.Height()) host.Resize(width, height);
      }
      XFlush(display);
    };
    loop.WatchFd(ConnectionNumber(display), handleEvents);
    loop.SetBeforeWait(handleEvents);
    // The mouse's allowance comes back every two seconds, as on Windows.
    if (ownWindow) loop.AddTimer(2000, [&form] { form.Timer1Timer(); });
    if (options.showFps) {
      loop.AddTimer(1000, [&presenters] {
        for (X11Presenter* presenter : presenters) presenter->ShowFrameRate();
      });
    }
    exitCode = loop.Run();
    ending();
    // The form's end waits for the slide threads before the sessions go.
    form.EndShow();
  }
  for (const auto& session : sessions) session->Terminate();
  for (const auto& session : sessions) session->Stop();
  if (ownWindow) DestroyScreenWindows(display, ownWindows);
  XSync(display, False);
  return exitCode;
}

}  // namespace
}  // namespace pavonix::x11

int main(int argc, char** argv) {
  using namespace pavonix::x11;
  const std::vector<std::string> args(argv + 1, argv + argc);
  ModuleOptions options;
  try {
    options = ParseModuleOptions(args, GetEnvironment);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "pavonix: %s\nTry 'pavonix --help'.\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("pavonix %s\n", PAVONIX_VERSION);
    return 0;
  }
  SoundFolder soundFolder;
  ExitOwner exitOwner([&soundFolder] { soundFolder.Remove(); }, [](int code) { _exit(code); });
  gExitOwner = &exitOwner;
  int code = 1;
  try {
    code = Run(options, exitOwner, soundFolder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pavonix: %s\n", e.what());
    code = 1;
  }
  // Everything is down: the end is this thread's, unless the exit watch or a
  // lost connection has begun it already.
  if (!exitOwner.Finish()) {
    for (;;) pause();
  }
  gExitOwner = nullptr;
  return code;
}
