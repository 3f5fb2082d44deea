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
#include "engine/package/saver_comm.h"
#include "engine/show/full_screen.h"
#include "engine/show/password.h"
#include "engine/version.h"
#include "engine/x11/exit_owner.h"
#include "engine/x11/main_loop.h"
#include "engine/x11/module_music.h"
#include "engine/x11/module_options.h"
#include "engine/x11/package_check.h"
#include "engine/x11/placement.h"
#include "engine/x11/pulse_output.h"
#include "engine/x11/show_session.h"
#include "engine/x11/signal_pipe.h"
#include "engine/x11/x11_errors.h"
#include "engine/x11/x11_presenter.h"

// Xlib defines None, Status and the like as macros: it comes after our headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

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

// The screen's monitors from RandR, in root coordinates; empty when it names none.
std::vector<TRect> Monitors(Display* display, Window root) {
  std::vector<TRect> monitors;
  int count = 0;
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
  for (int i = 0; i < count; ++i) {
    monitors.push_back(TRect{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height});
  }
  if (info != nullptr) XRRFreeMonitors(info);
  return monitors;
}

// The refresh rate of the CRTC that shows point, else of the first one lit; 0
// when RandR does not tell (FramePacer then takes 60 Hz).
int32_t RefreshRateAt(Display* display, Window root, TPoint point) {
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return 0;
  int32_t first = 0, found = 0;
  for (int c = 0; c < resources->ncrtc && found == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (crtc == nullptr) continue;
    if (crtc->mode != None) {
      for (int m = 0; m < resources->nmode; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode) continue;
        const int32_t hz = RefreshRateOfMode(mode.dotClock, mode.hTotal, mode.vTotal,
                                             (mode.modeFlags & RR_Interlace) != 0, (mode.modeFlags & RR_DoubleScan) != 0);
        if (first == 0) first = hz;
        const TRect r{crtc->x, crtc->y, crtc->x + static_cast<int32_t>(crtc->width),
                      crtc->y + static_cast<int32_t>(crtc->height)};
        if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom) found = hz;
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return found != 0 ? found : first;
}

struct WindowPlace {
  TRect rect;  // in root coordinates
  bool ok = false;
};

// Where window lies on the screen; not ok once the window has gone.
WindowPlace PlaceOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) return {};
  return {TRect{x, y, x + attributes.width, y + attributes.height}, true};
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

class X11Host final : public ShowHost {
 public:
  X11Host(Display* display, Window window, bool ownWindow, ShowSession& session, MainLoop& loop, SignalPipe& signals,
          std::function<void()> ending)
      : display_(display),
        window_(window),
        ownWindow_(ownWindow),
        session_(session),
        loop_(loop),
        signals_(signals),
        ending_(std::move(ending)) {}
  ~X11Host() override {
    if (blankCursor_ != 0) XFreeCursor(display_, blankCursor_);
  }

  // Whether the slides are fitted into the window (a window smaller than its
  // monitor); nothing when the window has gone.
  std::optional<bool> Fits() const {
    const WindowPlace place = PlaceOf(display_, window_);
    if (!place.ok) return std::nullopt;
    if (ownWindow_) return false;
    const Window root = DefaultRootWindow(display_);
    const int screen = DefaultScreen(display_);
    return FitsSlides(place.rect, Monitors(display_, root),
                      TRect{0, 0, DisplayWidth(display_, screen), DisplayHeight(display_, screen)});
  }

  // The window's new size: the show moves to it, or ends when the window has gone.
  void Resize(int32_t width, int32_t height) {
    const std::optional<bool> fit = Fits();
    if (!fit || !session_.Resize(width, height, *fit)) WindowHasGone();
  }

  // The host destroyed the window: the show ends as when it is told to.
  void WindowHasGone() {
    if (gone_) return;
    gone_ = true;
    loop_.Post([this] {
      if (endShow_) endShow_();
    });
  }
  void OnEndShow(std::function<void()> endShow) { endShow_ = std::move(endShow); }

  bool OpenPackage() override { return true; }
  void CoverScreen() override {}
  void SetScreensaverRunning(bool) override {}
  void ShowCursor(bool show) override {
    if (!ownWindow_) return;
    if (show) {
      XUndefineCursor(display_, window_);
      return;
    }
    if (blankCursor_ == 0) {
      static const char empty[1] = {0};
      const Pixmap bits = XCreateBitmapFromData(display_, window_, empty, 1, 1);
      XColor black{};
      blankCursor_ = XCreatePixmapCursor(display_, bits, bits, &black, &black, 0, 0);
      XFreePixmap(display_, bits);
    }
    XDefineCursor(display_, window_, blankCursor_);
  }
  // The pause before the first track: a signal cuts it short (and stays in the
  // pipe for the loop).
  void Sleep(int32_t ms) override {
    pollfd fd{signals_.Fd(), POLLIN, 0};
    poll(&fd, 1, ms);
  }
  // The NT family: the system asks for passwords, the show does not.
  uint8_t OSVersionClass() override { return 5; }
  std::unique_ptr<ShowThread> StartSlideThread() override {
    XWindowAttributes attributes{};
    const std::optional<bool> fit = Fits();
    if (!fit || !XGetWindowAttributes(display_, window_, &attributes) ||
        !session_.Start(attributes.width, attributes.height, *fit)) {
      WindowHasGone();
    }
    return std::make_unique<SessionThread>(session_);
  }
  void CloseWindow() override {
    ending_();
    loop_.Quit(0);
  }

 private:
  Display* display_;
  Window window_;
  bool ownWindow_;
  ShowSession& session_;
  MainLoop& loop_;
  SignalPipe& signals_;
  std::function<void()> ending_;
  std::function<void()> endShow_;
  bool gone_ = false;
  Cursor blankCursor_ = 0;
};

// The visual for a window of our own: the screen's default where it shows colours
// as they are (TrueColor), else a TrueColor visual of the best depth the screen
// has; null to keep the default (a server without any: its colormap is read).
Visual* OwnWindowVisual(Display* display, int screen, int& depth) {
  Visual* standard = DefaultVisual(display, screen);
  depth = DefaultDepth(display, screen);
  if (standard->c_class == TrueColor) return nullptr;
  for (const int candidate : {depth, 24, 30, 32, 16}) {
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, candidate, TrueColor, &info)) {
      depth = candidate;
      return info.visual;
    }
  }
  return nullptr;
}

// A window of our own over the whole monitor under the pointer.  It bypasses
// the window manager, as screen lockers' windows do, and takes the keyboard.
Window MakeOwnWindow(Display* display) {
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  Window rootReturn = 0, child = 0;
  int px = 0, py = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  XQueryPointer(display, root, &rootReturn, &child, &px, &py, &wx, &wy, &mask);
  const TRect screenRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
  const TRect monitor = MonitorAt(Monitors(display, root), screenRect, TPoint{px, py});

  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  attributes.event_mask = KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | ExposureMask |
                          StructureNotifyMask;
  unsigned long valueMask = CWBackPixel | CWOverrideRedirect | CWEventMask;
  int depth = 0;
  Visual* visual = OwnWindowVisual(display, screen, depth);
  if (visual != nullptr) {
    // Another visual than the root's needs a colormap and a border of its own.
    attributes.colormap = XCreateColormap(display, root, visual, AllocNone);
    attributes.background_pixel = 0;
    attributes.border_pixel = 0;
    valueMask |= CWColormap | CWBorderPixel;
  }
  const Window window = XCreateWindow(
      display, root, monitor.Left, monitor.Top, static_cast<unsigned>(monitor.Width()),
      static_cast<unsigned>(monitor.Height()), 0, visual != nullptr ? depth : CopyFromParent, InputOutput,
      visual != nullptr ? visual : CopyFromParent, valueMask, &attributes);
  XStoreName(display, window, "pavonix");
  XClassHint hint{const_cast<char*>("pavonix"), const_cast<char*>("Pavonix")};
  XSetClassHint(display, window, &hint);
  XMapRaised(display, window);
  // Wait until it is shown before taking the keyboard.
  XEvent event{};
  XWindowEvent(display, window, StructureNotifyMask, &event);
  while (event.type != MapNotify) XWindowEvent(display, window, StructureNotifyMask, &event);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  return window;
}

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

  const bool ownWindow = options.target == Target::OwnWindow;
  Window window = 0;
  if (options.target == Target::Root) {
    window = DefaultRootWindow(display);
  } else if (options.target == Target::WindowId) {
    window = static_cast<Window>(options.windowId);
  } else {
    window = MakeOwnWindow(display);
  }
  if (!ownWindow) {
    // Someone else's window: our mask beside theirs, only to learn of its size,
    // its exposure and its end.  Asked for before the window is looked at, so that
    // a window that goes from now on sends its DestroyNotify.
    XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  }
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) {
    std::fprintf(stderr, "pavonix: window 0x%lx does not exist\n", static_cast<unsigned long>(window));
    return 1;
  }

  const WindowPlace place = PlaceOf(display, window);
  X11Presenter::Options presenterOptions;
  presenterOptions.refreshHz = RefreshRateAt(
      display, attributes.root,
      TPoint{place.rect.Left + place.rect.Width() / 2, place.rect.Top + place.rect.Height() / 2});
  presenterOptions.showFrameRate = options.showFps;

  MainLoop loop;
  X11Presenter* presenter = nullptr;
  SessionSetup setup;
  setup.header = &comm.Header();
  setup.loadSlide = [&comm](Bitmap& bitmap, int32_t index) { comm.LoadSlide(bitmap, index); };
  setup.makePresenter = [&](Canvas& canvas) -> std::unique_ptr<SurfacePresenter> {
    auto made = std::make_unique<X11Presenter>(options.display, window, canvas, presenterOptions);
    presenter = made.get();
    return made;
  };
  ShowSession session(std::move(setup));

  // The show is ending: from now on the process is gone within the bound.
  const auto ending = [&exitOwner] { exitOwner.Arm(kEndBoundMs); };
  PulseOutput pulse;
  std::unique_ptr<ModuleMusic> music;
  if (options.MusicAllowed() && comm.Header().SoundCount() > 0 && soundFolder.Create()) {
    comm.SetSoundFolder(soundFolder.Path());
    music = std::make_unique<ModuleMusic>(
        comm.Header(), [&comm](int32_t index) { return comm.ExtractSoundTrack(index); }, pulse,
        [&loop](std::function<void()> task) { loop.Post(std::move(task)); });
    music->OnStop(ending);
  }

  X11Host host(display, window, ownWindow, session, loop, signals, ending);
  NoPasswords passwords;
  int exitCode = 0;
  {
    TfrmFullScreen form(host, passwords, comm.Header(), music.get());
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
    const auto handleEvents = [&] {
      while (XPending(display) > 0 && !loop.Quitting()) {
        XEvent event{};
        XNextEvent(display, &event);
        switch (event.type) {
          case Expose:
            if (event.xexpose.window == window) {
              session.Repaint(TRect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                    event.xexpose.y + event.xexpose.height});
            }
            break;
          case ConfigureNotify:
            if (event.xconfigure.window == window) newSize.emplace(event.xconfigure.width, event.xconfigure.height);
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
        if (width != session.Width() || height != session.Height()) host.Resize(width, height);
      }
      XFlush(display);
    };
    loop.WatchFd(ConnectionNumber(display), handleEvents);
    loop.SetBeforeWait(handleEvents);
    // The mouse's allowance comes back every two seconds, as on Windows.
    if (ownWindow) loop.AddTimer(2000, [&form] { form.Timer1Timer(); });
    if (options.showFps) {
      loop.AddTimer(1000, [&presenter] {
        if (presenter != nullptr) presenter->ShowFrameRate();
      });
    }
    exitCode = loop.Run();
    ending();
    // The form's end waits for the slide thread before the session goes.
    form.EndShow();
  }
  session.Stop();
  if (ownWindow) {
    XUngrabKeyboard(display, CurrentTime);
    XDestroyWindow(display, window);
  }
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
