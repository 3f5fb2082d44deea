// How the modules of one show on one X screen agree on its plan (lockstep.h).
//
// The first module to ask owns the selection _PAVONIX_SHOW_S<screen> through a
// small window of its own that carries its plan in the property
// _PAVONIX_SHOW_PLAN; every later module reads the plan from the owner's window.
// The question and the taking of the selection happen under a server grab, so
// two modules that start at once cannot both become the first.  The selection
// lives as long as its owner's window: when the first module ends (the show
// ends, its connection closes) the next show makes a plan of its own, and no
// plan of an old show is ever left behind.  A module that finds a plan made well
// before it started (an old show whose modules are still ending) waits a moment
// for its owner to go before it follows that plan.
#pragma once

#include <cstdint>

#include "engine/x11/lockstep.h"

// Xlib's own, which the users of this header include after theirs.
struct _XDisplay;

namespace pavonix::x11 {

class ShowPlanOwner {
 public:
  ShowPlanOwner() = default;
  ~ShowPlanOwner() { Release(); }
  ShowPlanOwner(const ShowPlanOwner&) = delete;
  ShowPlanOwner& operator=(const ShowPlanOwner&) = delete;

  // The plan of the show on display's screen: the first module's, or mine when
  // this module is the first (then this object keeps the selection until it is
  // released), or when the first module's plan is of another package or cannot
  // be read.
  ShowPlan Agree(_XDisplay* display, int screen, const ShowPlan& mine);
  // Gives the selection up (the show is ending): a show that starts now makes a
  // plan of its own.
  void Release();
  bool First() const { return window_ != 0; }

 private:
  _XDisplay* display_ = nullptr;
  unsigned long window_ = 0;
};

}  // namespace pavonix::x11
