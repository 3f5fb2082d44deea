/*
 * Draws a canvas onto an X window over a connection of its own. Impl holds an XImage, in a MIT-SHM
 * segment when the server attaches one and in calloc'd memory otherwise, and a PixelConverter
 * fitted to the window's visual. Convert copies canvas areas into the image under the canvas lock,
 * and Put sends clipped areas to the window. The constructor builds the image and converter before
 * any frame, Retarget rebuilds the image for a new canvas, and Present paces each frame with a
 * FramePacer on a monotonic clock. Impl's lock serializes the image and the connection between the
 * slide thread and the main loop.
 */
#include "engine/x11/x11_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/pixel_convert.h"
#include "engine/show/frame_pacer.h"
#include "engine/x11/pixel_layout.h"
#include "engine/x11/x11_errors.h"

namespace pavonix::x11 {
namespace {

class SteadyPacingClock final : public PacingClock {
 public:
  // CLOCK_MONOTONIC, so changes to the wall clock never disturb the pacing.
  int64_t NowMicroseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }
  void SleepMicroseconds(int64_t us) override {
    if (us <= 0) return;
    // Example: 1500000 µs becomes 1 s and 500000000 ns.
    timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
    // An interrupted sleep writes the time still left into wait and resumes with it, so a signal
    // does not shorten the pause.
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) != 0) {
    }
  }
};

// Unset, empty or "0" leaves shared memory allowed; any other value, such as "1", refuses it.
bool SharedMemoryRefused() {
  const char* value = std::getenv("PAVONIX_X11_NO_SHM");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

struct X11Presenter::Impl {
  Canvas* canvas;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  bool allowShm = true;
  XImage* image = nullptr;
  // The segment's id and address; kept across images while sharedMemory is true.
  XShmSegmentInfo shm{};
  // The shared segment's size: a smaller image later reuses it.
  size_t shmBytes = 0;
  // True while the segment is attached on both sides and the image's data lives in it.
  bool sharedMemory = false;
  std::unique_ptr<PixelConverter> converter;

  std::mutex lock;  // the image and the connection
  SteadyPacingClock clock;
  std::unique_ptr<FramePacer> pacer;

  bool showFrameRate = false;
  // Atomic because Present counts on the slide thread while ShowFrameRate takes the count on the
  // main loop's.
  std::atomic<int32_t> framesCounted{0};
  int64_t countedSinceUs = 0;
  char rateText[32] = "";
  // Where the rate text was last drawn, so that a Put over that area knows to draw it again.
  XRectangle rateBox{};

  explicit Impl(Canvas& c) : canvas(&c) {}

  // An image of width x height for the window, in shared memory where it can be.
  void MakeImage(int32_t width, int32_t height);
  bool MakeSharedImage(int32_t width, int32_t height);
  void DropImage();
  void MakeConverter(const XWindowAttributes& attributes);
  void Convert(const TRect& area);
  void Put(const TRect& area);
  void DrawFrameRate();
};

// With null data, XShmCreateImage only lays out the image; its memory comes from the segment
// below.
bool X11Presenter::Impl::MakeSharedImage(int32_t width, int32_t height) {
  XImage* made = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (made == nullptr) return false;
  const size_t bytes = static_cast<size_t>(made->bytes_per_line) * static_cast<size_t>(height);
  // Example: a segment made for 1920x1080 at 4 bytes a pixel holds a later 1280x720 image, which
  // takes the same address with no new attach.
  if (sharedMemory && bytes <= shmBytes) {
    // The segment the server has already attached is large enough.
    made->data = shm.shmaddr;
    image = made;
    return true;
  }
  // A segment too small is let go. XSync makes the server detach before shmdt removes our mapping.
  if (sharedMemory) {
    XShmDetach(display, &shm);
    XSync(display, False);
    shmdt(shm.shmaddr);
    sharedMemory = false;
    shmBytes = 0;
  }
  // A new segment, private to this process and open only to its user.
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (shm.shmid >= 0) {
    shm.shmaddr = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
      // A server on another machine cannot reach our memory: it refuses the
      // attach, which shows only as an error on this connection, after a round trip.
      const uint64_t errorsBefore = XErrorCount(display);
      const Status attached = XShmAttach(display, &shm);
      XSync(display, False);
      // Counts as attached only when XShmAttach succeeds and the round trip brought no new error
      // on this connection.
      sharedMemory = attached && XErrorCount(display) == errorsBefore;
      if (!sharedMemory) shmdt(shm.shmaddr);
    }
    // Gone once both sides have let go, also when the process is killed.
    shmctl(shm.shmid, IPC_RMID, nullptr);
  }
  // On failure, the image header made for the segment is dropped and MakeImage falls back to
  // XPutImage.
  if (!sharedMemory) {
    XDestroyImage(made);
    return false;
  }
  shmBytes = bytes;
  made->data = shm.shmaddr;
  image = made;
  return true;
}

void X11Presenter::Impl::DropImage() {
  if (image == nullptr) return;
  // The shared segment stays attached for the next image.
  if (sharedMemory) image->data = nullptr;
  XDestroyImage(image);
  image = nullptr;
}

void X11Presenter::Impl::MakeImage(int32_t width, int32_t height) {
  DropImage();
  // Shared memory is tried only when it is allowed and the server has the extension.
  if (allowShm && XShmQueryExtension(display) && MakeSharedImage(width, height)) return;
  // XPutImage: the same image in our own memory.
  image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                       static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) throw std::runtime_error("cannot make an image for the window");
  // Zeroed rows of bytes_per_line each, freed later by XDestroyImage together with the header.
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    image = nullptr;
    throw std::runtime_error("not enough memory for the window's picture");
  }
}

void X11Presenter::Impl::MakeConverter(const XWindowAttributes& attributes) {
  PixelLayout layout;
  layout.bitsPerPixel = image->bits_per_pixel;
  layout.msbFirst = image->byte_order == MSBFirst;
  layout.redMask = static_cast<uint32_t>(visual->red_mask);
  layout.greenMask = static_cast<uint32_t>(visual->green_mask);
  layout.blueMask = static_cast<uint32_t>(visual->blue_mask);
  // The bits of the depth that no colour uses (the alpha of a 32-bit visual): all
  // set, so that a compositor shows the picture opaque.
  const uint64_t all = depth >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << depth) - 1;
  layout.spareBits = static_cast<uint32_t>(all);
  if (visual->c_class == TrueColor) {
    converter = std::make_unique<PixelConverter>(layout);
  } else {
    // DirectColor: each colour's bits index that colour's ramp in the window's
    // colormap.
    const auto ramp = [&](unsigned long mask, unsigned short XColor::*part) {
      ColorRamp entries;
      // An empty ramp when the visual has no bits for the colour or the window has no colormap.
      if (mask == 0 || attributes.colormap == 0) return entries;
      const int shift = std::countr_zero(mask);
      const unsigned long reach = (mask >> shift) + 1;
      const unsigned long count = std::min<unsigned long>(reach, static_cast<unsigned long>(visual->map_entries));
      std::vector<XColor> colours(count);
      for (unsigned long i = 0; i < count; ++i) colours[i].pixel = i << shift;
      XQueryColors(display, attributes.colormap, colours.data(), static_cast<int>(count));
      for (const XColor& c : colours) entries.push_back(c.*part);
      return entries;
    };
    converter = std::make_unique<PixelConverter>(layout, ramp(visual->red_mask, &XColor::red),
                                                 ramp(visual->green_mask, &XColor::green),
                                                 ramp(visual->blue_mask, &XColor::blue));
  }
  // The converter judges the layout; an unsupported visual throws before any frame is drawn.
  if (!converter->Supported()) {
    throw std::runtime_error("the window's visual (depth " + std::to_string(depth) + ", " +
                             std::to_string(image->bits_per_pixel) + " bits a pixel) is not one pavonix can draw on");
  }
}

void X11Presenter::Impl::Convert(const TRect& area) {
  // Does nothing until both the image and the converter exist.
  if (image == nullptr || converter == nullptr) return;
  converter->Convert(canvas->Pixels(), area, reinterpret_cast<uint8_t*>(image->data),
                     static_cast<size_t>(image->bytes_per_line));
}

void X11Presenter::Impl::Put(const TRect& area) {
  if (image == nullptr) return;
  // Example: {-5,-5,20,20} on a 100x100 image becomes {0,0,20,20} after NormalizeRect and the
  // clip.
  const TRect r = IntersectRect(NormalizeRect(area), TRect{0, 0, image->width, image->height});
  if (!r.IsEmpty()) {
    // The same coordinates for source and destination, since the image's origin is the window's.
    if (sharedMemory) {
      XShmPutImage(display, window, gc, image, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                   static_cast<unsigned>(r.Height()), False);
    } else {
      XPutImage(display, window, gc, image, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                static_cast<unsigned>(r.Height()));
    }
    // Put has just painted over the rate text where the areas overlap, so the text is drawn again.
    if (showFrameRate) {
      const TRect box{rateBox.x, rateBox.y, rateBox.x + rateBox.width, rateBox.y + rateBox.height};
      if (!IntersectRect(box, r).IsEmpty()) DrawFrameRate();
    }
  }
  // The server has read the shared image before the next frame changes it.
  XSync(display, False);
}

void X11Presenter::Impl::DrawFrameRate() {
  const int length = static_cast<int>(std::strlen(rateText));
  if (length == 0 || image == nullptr) return;
  // The GC font's metrics; without them the text is taken as 10 pixels up, 3 down and 6 wide a
  // character.
  XFontStruct* font = XQueryFont(display, XGContextFromGC(gc));
  const int ascent = font ? font->ascent : 10;
  const int descent = font ? font->descent : 3;
  const int width = font ? XTextWidth(font, rateText, length) : 6 * length;
  if (font) XFreeFontInfo(nullptr, font, 1);
  const int x = 10;
  // Example: a 600-pixel-high image with descent 3 puts the baseline at 587 and the box from 577
  // to 590.
  const int baseline = image->height - 10 - descent;
  XDrawImageString(display, window, gc, x, baseline, rateText, length);
  rateBox = XRectangle{static_cast<short>(x), static_cast<short>(baseline - ascent),
                       static_cast<unsigned short>(width), static_cast<unsigned short>(ascent + descent)};
}

X11Presenter::X11Presenter(const std::string& displayName, uint64_t window, Canvas& canvas, const Options& options)
    : impl_(std::make_unique<Impl>(canvas)) {
  Impl& m = *impl_;
  // An empty name passes null, so Xlib uses $DISPLAY.
  m.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (m.display == nullptr) throw std::runtime_error("cannot open the display");
  m.window = static_cast<Window>(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(m.display, m.window, &attributes)) {
    XCloseDisplay(m.display);
    // No GC has been made yet, so only the connection is closed.
    throw WindowGone();
  }
  m.visual = attributes.visual;
  m.depth = attributes.depth;
  if (m.visual->c_class != TrueColor && m.visual->c_class != DirectColor) {
    XCloseDisplay(m.display);
    throw std::runtime_error("the window's visual has no true colours");
  }
  // White on black; XDrawImageString fills the text's box with the background, so the rate stays
  // legible over the picture.
  m.gc = XCreateGC(m.display, m.window, 0, nullptr);
  XSetForeground(m.display, m.gc, WhitePixel(m.display, DefaultScreen(m.display)));
  XSetBackground(m.display, m.gc, BlackPixel(m.display, DefaultScreen(m.display)));
  m.allowShm = options.allowSharedMemory && !SharedMemoryRefused();

  const Bitmap& pixels = canvas.Pixels();
  try {
    // At least 1x1, even for an empty canvas.
    m.MakeImage(std::max(pixels.Width(), 1), std::max(pixels.Height(), 1));
    m.MakeConverter(attributes);
  } catch (...) {
    Release();
    throw;
  }
  {
    std::lock_guard<std::mutex> hold(canvas.Lock());
    // The whole canvas is converted once, so an Expose before the first frame already has a
    // picture to show.
    m.Convert(pixels.Bounds());
  }
  if (options.pace) m.pacer = std::make_unique<FramePacer>(m.clock, options.refreshHz);
  m.showFrameRate = options.showFrameRate;
  // Start of the first frame-rate interval.
  m.countedSinceUs = m.clock.NowMicroseconds();
}

void X11Presenter::Release() {
  Impl& m = *impl_;
  if (m.display == nullptr) return;
  m.DropImage();
  // The server is made to detach (XSync) before shmdt removes our mapping.
  if (m.sharedMemory) {
    XShmDetach(m.display, &m.shm);
    XSync(m.display, False);
    shmdt(m.shm.shmaddr);
    m.sharedMemory = false;
  }
  if (m.gc != nullptr) XFreeGC(m.display, m.gc);
  XCloseDisplay(m.display);
  m.display = nullptr;
}

X11Presenter::~X11Presenter() {
  // The slide thread may be inside Present, so the lock is held for all of Release.
  std::lock_guard<std::mutex> hold(impl_->lock);
  Release();
}

void X11Presenter::Retarget(Canvas& canvas) {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> hold(m.lock);
  XWindowAttributes attributes{};
  // Throws WindowGone before the current image is touched.
  if (!XGetWindowAttributes(m.display, m.window, &attributes)) throw WindowGone();
  const Bitmap& pixels = canvas.Pixels();
  // The shared segment is reused when the new image fits in it.
  m.MakeImage(std::max(pixels.Width(), 1), std::max(pixels.Height(), 1));
  m.canvas = &canvas;
  std::lock_guard<std::mutex> canvasHold(canvas.Lock());
  m.Convert(pixels.Bounds());
}

void X11Presenter::Present(const TRect& changed) {
  Impl& m = *impl_;
  // An empty change skips the conversion and the put, but the frame is still paced and counted.
  if (!changed.IsEmpty()) {
    std::lock_guard<std::mutex> canvasHold(m.canvas->Lock());
    std::lock_guard<std::mutex> hold(m.lock);
    m.Convert(changed);
  }
  // The pacing wait runs outside Impl's lock, so the main loop's Repaint can run meanwhile.
  if (m.pacer) m.pacer->BeforeFrame();
  ++m.framesCounted;
  std::lock_guard<std::mutex> hold(m.lock);
  if (!changed.IsEmpty()) m.Put(changed);
}

void X11Presenter::Repaint(const TRect& area) {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> canvasHold(m.canvas->Lock());
    std::lock_guard<std::mutex> hold(m.lock);
    // The area is converted again from the canvas, so the image holds the latest frame there.
    m.Convert(area);
  }
  std::lock_guard<std::mutex> hold(m.lock);
  m.Put(area);
  // The rate text is drawn after the exposed area, then synced, because Put's own XSync came
  // before the drawing.
  if (m.showFrameRate) {
    m.DrawFrameRate();
    XSync(m.display, False);
  }
}

void X11Presenter::ShowFrameRate() {
  Impl& m = *impl_;
  if (!m.showFrameRate) return;
  const int64_t now = m.clock.NowMicroseconds();
  // exchange, so frames counted from here on belong to the next interval.
  const int32_t frames = m.framesCounted.exchange(0);
  const double seconds = static_cast<double>(now - m.countedSinceUs) / 1e6;
  m.countedSinceUs = now;
  std::lock_guard<std::mutex> hold(m.lock);
  // Example: 58 frames over 1.0 s give "FPS: 58.0 "; an interval of zero length gives 0.
  std::snprintf(m.rateText, sizeof m.rateText, "FPS: %.1f ", seconds > 0 ? frames / seconds : 0.0);
  m.DrawFrameRate();
  // Flushed rather than synced: nothing waits on the server here.
  XFlush(m.display);
}

bool X11Presenter::UsesSharedMemory() const { return impl_->sharedMemory; }

// 0 when pacing is off.
int64_t X11Presenter::RefreshIntervalUs() const { return impl_->pacer ? impl_->pacer->IntervalMicroseconds() : 0; }

}  // namespace pavonix::x11
