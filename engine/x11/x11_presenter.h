// Shows what the slide thread draws on an X window.
//
// The presenter keeps a 32-bit image of the canvas's size in memory shared with
// the X server (MIT-SHM): each frame's changed part is converted into it under the
// canvas lock and put on the window with XShmPutImage, so a full 4K frame never
// travels through the socket.  Where shared memory cannot be had (a display on
// another machine, a server without the extension, or PAVONIX_X11_NO_SHM set), the
// same image is sent with XPutImage.  Frames are paced to the display's refresh
// with the Windows presenter's rule (FramePacer).
//
// The canvas is converted into the visual's pixels by a PixelConverter: 24-bit
// and 32-bit ARGB visuals, 16-bit and 30-bit ones, either byte order, and
// DirectColor visuals through the window's colormap.
//
// When the window changes its size the show moves to a new canvas (Retarget): the
// connection stays, and the shared segment too while the new image fits in it.
//
// The presenter talks to the server over a connection of its own, so the slide
// thread never shares one with the main loop.  An Expose puts the area back from
// the canvas (Repaint), so the window never shows garbage.
//
// Threads: Present runs on the slide thread; Repaint and ShowFrameRate on the main
// loop's.  The lock order is the canvas first, then the image.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/graphics/canvas.h"
#include "engine/x11/show_session.h"

namespace pavonix::x11 {

class X11Presenter final : public SurfacePresenter {
 public:
  struct Options {
    // The display's refresh rate in Hz; 0: unknown (60 Hz is assumed).
    int32_t refreshHz = 0;
    // False: XPutImage even where shared memory would work.
    bool allowSharedMemory = true;
    // False: frames go out as fast as they come (to measure the cost).
    bool pace = true;
    // Draws the frame rate of the last second in the window's bottom-left corner.
    bool showFrameRate = false;
  };

  // window: an X window id on displayName (empty: $DISPLAY).  Throws WindowGone
  // when the window does not exist, std::runtime_error when the display cannot
  // be opened or the window's visual is not one it can draw on.
  X11Presenter(const std::string& displayName, uint64_t window, Canvas& canvas, const Options& options);
  ~X11Presenter() override;
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  void Present(const TRect& changed) override;
  void Repaint(const TRect& area) override;
  void Retarget(Canvas& canvas) override;
  // The refresh interval the frames are paced to (the frame log records it).
  int64_t RefreshIntervalUs() const override;
  // Once a second: takes the frames counted since the last call as the rate.
  void ShowFrameRate();

  bool UsesSharedMemory() const;

 private:
  struct Impl;
  // Lets go of the image, the segment and the connection.
  void Release();
  std::unique_ptr<Impl> impl_;
};

}  // namespace pavonix::x11
