/*
 * Asks the X server, through the RandR extension, for the screen's monitors, the refresh rate of
 * the monitor under a point, and where a window lies in root coordinates. ListMonitors turns each
 * RandR monitor into a rectangle with a primary flag, and ScreenMonitors passes that list to
 * OrderMonitors. RefreshRateAt walks the CRTCs and rates each lit mode with RefreshRateOfMode.
 * Each function returns an empty or zero result when the extension is absent or a query fails.
 */
#include "engine/x11/x11_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace pavonix::x11 {

std::vector<ListedMonitor> ListMonitors(Display* display, Window root) {
  std::vector<ListedMonitor> monitors;
  int eventBase = 0, errorBase = 0;
  // Without the RandR extension the list comes back empty and no monitor query is made.
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return monitors;
  int count = 0;
  // The True argument asks for the active monitors only.
  XRRMonitorInfo* info = XRRGetMonitors(display, root, True, &count);
  for (int i = 0; i < count; ++i) {
    // Right and bottom are exclusive: a 1920x1080 monitor at (1920, 0) becomes {1920, 0, 3840,
    // 1080}.
    monitors.push_back({TRect{info[i].x, info[i].y, info[i].x + info[i].width, info[i].y + info[i].height},
                        info[i].primary != 0});
  }
  // The rectangles were copied out above, so the server's list can go.
  if (info != nullptr) XRRFreeMonitors(info);
  return monitors;
}

std::vector<TRect> ScreenMonitors(Display* display, int screen) {
  // OrderMonitors gets the whole screen, {0, 0, width, height}, alongside RandR's list.
  return OrderMonitors(ListMonitors(display, RootWindow(display, screen)),
                       TRect{0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)});
}

int32_t RefreshRateAt(Display* display, Window root, TPoint point) {
  int eventBase = 0, errorBase = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase)) return 0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) return 0;
  // first holds the rate of the first CRTC with a mode, and found holds the rate of the CRTC that
  // holds point; 0 means none yet.
  int32_t first = 0, found = 0;
  // The walk stops after the CRTC holding point, and a CRTC whose info cannot be read is skipped.
  for (int c = 0; c < resources->ncrtc && found == 0; ++c) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[c]);
    if (crtc == nullptr) continue;
    // A CRTC without a mode is off: it is neither first nor can it hold point.
    if (crtc->mode != None) {
      for (int m = 0; m < resources->nmode; ++m) {
        const XRRModeInfo& mode = resources->modes[m];
        if (mode.id != crtc->mode) continue;
        const int32_t hz = RefreshRateOfMode(mode.dotClock, mode.hTotal, mode.vTotal,
                                             (mode.modeFlags & RR_Interlace) != 0, (mode.modeFlags & RR_DoubleScan) != 0);
        if (first == 0) first = hz;
        const TRect r{crtc->x, crtc->y, crtc->x + static_cast<int32_t>(crtc->width),
                      crtc->y + static_cast<int32_t>(crtc->height)};
        // The edges are half-open, so x = 1920 between monitors [0, 1920) and [1920, 3840) belongs
        // to the right one.
        if (point.X >= r.Left && point.X < r.Right && point.Y >= r.Top && point.Y < r.Bottom) found = hz;
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  return found != 0 ? found : first;
}

WindowPlace PlaceOf(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return {};
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child)) return {};
  return {TRect{x, y, x + attributes.width, y + attributes.height}, true};
}

}  // namespace pavonix::x11
