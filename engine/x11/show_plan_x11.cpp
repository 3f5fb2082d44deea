#include "engine/x11/show_plan_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <ctime>
#include <optional>
#include <string>

#include "engine/x11/x11_errors.h"

namespace pavonix::x11 {
namespace {

constexpr char kPlanProperty[] = "_PAVONIX_SHOW_PLAN";
// The longest plan: its line and a continue state of 65535 slides.
constexpr long kLongestPlanWords = (64 * 1024 + 256) / 4;

// The plan on window, or nothing when it carries none; gone is set when the
// window has gone meanwhile.
std::optional<ShowPlan> ReadPlan(Display* display, Window window, Atom property, bool& gone) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const uint64_t errors = XErrorCount(display);
  const int status = XGetWindowProperty(display, window, property, 0, kLongestPlanWords, False, XA_STRING, &type,
                                        &format, &count, &after, &data);
  gone = status != Success || XErrorCount(display) != errors;
  std::optional<ShowPlan> plan;
  if (!gone && type == XA_STRING && format == 8 && after == 0 && data != nullptr) {
    plan = ParseShowPlan(std::string(reinterpret_cast<const char*>(data), count));
  }
  if (data != nullptr) XFree(data);
  return plan;
}

// A plan made this much before this module started is an old show's.
constexpr int64_t kOldPlanMs = 5000;
// How long a module waits for the owner of an old show's plan to go.
constexpr int kOldOwnerWaitMs = 1000;

// Whether the selection passes from owner to another (or to none) within
// kOldOwnerWaitMs.
bool OwnerGoes(Display* display, Atom selection, Window owner) {
  for (int waited = 0; waited < kOldOwnerWaitMs; waited += 20) {
    if (XGetSelectionOwner(display, selection) != owner) return true;
    const timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return XGetSelectionOwner(display, selection) != owner;
}

}  // namespace

ShowPlan ShowPlanOwner::Agree(Display* display, int screen, const ShowPlan& mine) {
  Release();
  display_ = display;
  const std::string selectionName = "_PAVONIX_SHOW_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, selectionName.c_str(), False);
  const Atom property = XInternAtom(display, kPlanProperty, False);
  const Window root = RootWindow(display, screen);
  const std::string text = FormatShowPlan(mine);
  // The first module's window may go between the question and the reading (an
  // old show ending as this one starts): then ask again.
  bool waitedForOldShow = false;
  for (int attempt = 0; attempt < 3; ++attempt) {
    // The window carries the plan before it can own the selection: whoever finds
    // it the owner finds the plan there.
    const Window window = XCreateWindow(display, root, -1, -1, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                                        0, nullptr);
    XChangeProperty(display, window, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    XGrabServer(display);
    const Window owner = XGetSelectionOwner(display, selection);
    if (owner == None) XSetSelectionOwner(display, selection, window, CurrentTime);
    XUngrabServer(display);
    XSync(display, False);
    if (owner == None) {
      window_ = window;
      return mine;
    }
    XDestroyWindow(display, window);
    bool gone = false;
    const std::optional<ShowPlan> theirs = ReadPlan(display, owner, property, gone);
    if (gone) continue;
    // Another package's show (or a plan that cannot be read): this module goes
    // its own way rather than follow a plan that does not fit it.
    if (!theirs || theirs->package != mine.package) return mine;
    // XScreenSaver starts the next show's modules as soon as it has told the old
    // ones to end: a plan from well before this module started is most likely an
    // ending show's.  Its owner gets a moment to go, so that the new modules
    // agree on a plan of their own rather than some follow the old one.
    if (!waitedForOldShow && mine.originMs - theirs->originMs > kOldPlanMs) {
      waitedForOldShow = true;
      if (OwnerGoes(display, selection, owner)) continue;
    }
    return *theirs;
  }
  return mine;
}

void ShowPlanOwner::Release() {
  if (window_ != 0 && display_ != nullptr) {
    XDestroyWindow(display_, window_);
    XFlush(display_);
  }
  window_ = 0;
}

}  // namespace pavonix::x11
