#include "engine/x11/x11_presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>

#include "engine/graphics/pixel_convert.h"
#include "engine/show/frame_pacer.h"
#include "engine/x11/x11_errors.h"

namespace pavonix::x11 {
namespace {

class SteadyPacingClock final : public PacingClock {
 public:
  int64_t NowMicroseconds() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  }
  void SleepMicroseconds(int64_t us) override {
    if (us <= 0) return;
    timespec wait{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, &wait) != 0) {
    }
  }
};

// The shift that brings an 8-bit channel to the top of mask, and the mask's width.
struct Channel {
  int shift = 0;
  int bits = 0;
  explicit Channel(unsigned long mask) {
    if (mask == 0) return;
    while (!(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    while (mask & 1) {
      mask >>= 1;
      ++bits;
    }
  }
  unsigned long Place(uint8_t value) const {
    const unsigned long v = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return v << shift;
  }
};

bool SharedMemoryRefused() {
  const char* value = std::getenv("PAVONIX_X11_NO_SHM");
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

struct X11Presenter::Impl {
  Canvas& canvas;
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  Visual* visual = nullptr;
  int depth = 0;
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  bool sharedMemory = false;
  // The image is four bytes a pixel in the order blue, green, red, unused: the
  // canvas converts straight into it.
  bool bgrx = false;
  Channel red{0}, green{0}, blue{0};
  // Bits of a pixel that no colour uses (the alpha of a 32-bit visual): all set, so
  // that a compositor shows the picture opaque.
  unsigned long spare = 0;

  std::mutex lock;  // the image and the connection
  SteadyPacingClock clock;
  std::unique_ptr<FramePacer> pacer;

  bool showFrameRate = false;
  std::atomic<int32_t> framesCounted{0};
  int64_t countedSinceUs = 0;
  char rateText[32] = "";
  XRectangle rateBox{};

  explicit Impl(Canvas& c) : canvas(c) {}

  void MakeImage(int32_t width, int32_t height, bool allowShm);
  void Convert(const TRect& area);
  void Put(const TRect& area);
  void DrawFrameRate();
};

void X11Presenter::Impl::MakeImage(int32_t width, int32_t height, bool allowShm) {
  if (allowShm && XShmQueryExtension(display)) {
    image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shm,
                            static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image != nullptr) {
      shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
      if (shm.shmid >= 0) {
        shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
        shm.readOnly = False;
        if (shm.shmaddr != reinterpret_cast<char*>(-1)) {
          // A server on another machine cannot reach our memory: it refuses the
          // attach, which shows only as an error, after a round trip.
          const uint64_t errorsBefore = XErrorCount();
          const Status attached = XShmAttach(display, &shm);
          XSync(display, False);
          sharedMemory = attached && XErrorCount() == errorsBefore;
          if (!sharedMemory) shmdt(shm.shmaddr);
        }
        // Gone once both sides have let go, also when the process is killed.
        shmctl(shm.shmid, IPC_RMID, nullptr);
      }
      if (!sharedMemory) {
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
      }
    }
  }
  if (sharedMemory) return;
  // XPutImage: the same image in our own memory.
  image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                       static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) throw std::runtime_error("cannot make an image for the window");
  image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    image = nullptr;
    throw std::runtime_error("not enough memory for the window's picture");
  }
}

void X11Presenter::Impl::Convert(const TRect& area) {
  const Bitmap& pixels = canvas.Pixels();
  if (bgrx) {
    CopyToBgrx(pixels, area, reinterpret_cast<uint8_t*>(image->data), static_cast<size_t>(image->bytes_per_line));
    return;
  }
  const TRect r = IntersectRect(NormalizeRect(area), pixels.Bounds());
  for (int32_t y = r.Top; y < r.Bottom; ++y) {
    for (int32_t x = r.Left; x < r.Right; ++x) {
      const Color c = pixels.Pixel(x, y);
      XPutPixel(image, x, y, red.Place(c.R) | green.Place(c.G) | blue.Place(c.B) | spare);
    }
  }
}

void X11Presenter::Impl::Put(const TRect& area) {
  const TRect r = IntersectRect(NormalizeRect(area), TRect{0, 0, image->width, image->height});
  if (!r.IsEmpty()) {
    if (sharedMemory) {
      XShmPutImage(display, window, gc, image, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                   static_cast<unsigned>(r.Height()), False);
    } else {
      XPutImage(display, window, gc, image, r.Left, r.Top, r.Left, r.Top, static_cast<unsigned>(r.Width()),
                static_cast<unsigned>(r.Height()));
    }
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
  if (length == 0) return;
  XFontStruct* font = XQueryFont(display, XGContextFromGC(gc));
  const int ascent = font ? font->ascent : 10;
  const int descent = font ? font->descent : 3;
  const int width = font ? XTextWidth(font, rateText, length) : 6 * length;
  if (font) XFreeFontInfo(nullptr, font, 1);
  const int x = 10;
  const int baseline = image->height - 10 - descent;
  XDrawImageString(display, window, gc, x, baseline, rateText, length);
  rateBox = XRectangle{static_cast<short>(x), static_cast<short>(baseline - ascent),
                       static_cast<unsigned short>(width), static_cast<unsigned short>(ascent + descent)};
}

X11Presenter::X11Presenter(const std::string& displayName, uint64_t window, Canvas& canvas, const Options& options)
    : impl_(std::make_unique<Impl>(canvas)) {
  Impl& m = *impl_;
  m.display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (m.display == nullptr) throw std::runtime_error("cannot open the display");
  m.window = static_cast<Window>(window);
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(m.display, m.window, &attributes)) {
    XCloseDisplay(m.display);
    throw std::runtime_error("the window has gone");
  }
  m.visual = attributes.visual;
  m.depth = attributes.depth;
  if (m.visual->c_class != TrueColor && m.visual->c_class != DirectColor) {
    XCloseDisplay(m.display);
    throw std::runtime_error("the window's visual has no true colours");
  }
  m.red = Channel(m.visual->red_mask);
  m.green = Channel(m.visual->green_mask);
  m.blue = Channel(m.visual->blue_mask);
  const unsigned long all = m.depth >= 32 ? ~0ul : (1ul << m.depth) - 1;
  m.spare = all & ~(m.visual->red_mask | m.visual->green_mask | m.visual->blue_mask) & 0xFFFFFFFFul;
  m.gc = XCreateGC(m.display, m.window, 0, nullptr);
  XSetForeground(m.display, m.gc, WhitePixel(m.display, DefaultScreen(m.display)));
  XSetBackground(m.display, m.gc, BlackPixel(m.display, DefaultScreen(m.display)));

  const Bitmap& pixels = canvas.Pixels();
  try {
    m.MakeImage(std::max(pixels.Width(), 1), std::max(pixels.Height(), 1),
                options.allowSharedMemory && !SharedMemoryRefused());
  } catch (...) {
    XFreeGC(m.display, m.gc);
    XCloseDisplay(m.display);
    throw;
  }
  m.bgrx = m.image->bits_per_pixel == 32 && m.image->byte_order == LSBFirst && m.visual->red_mask == 0xFF0000 &&
           m.visual->green_mask == 0xFF00 && m.visual->blue_mask == 0xFF && m.spare == 0;
  {
    std::lock_guard<std::mutex> hold(canvas.Lock());
    m.Convert(pixels.Bounds());
  }
  if (options.pace) m.pacer = std::make_unique<FramePacer>(m.clock, options.refreshHz);
  m.showFrameRate = options.showFrameRate;
  m.countedSinceUs = m.clock.NowMicroseconds();
}

X11Presenter::~X11Presenter() {
  Impl& m = *impl_;
  std::lock_guard<std::mutex> hold(m.lock);
  if (m.sharedMemory) {
    XShmDetach(m.display, &m.shm);
    XSync(m.display, False);
    shmdt(m.shm.shmaddr);
    m.image->data = nullptr;
  }
  if (m.image != nullptr) XDestroyImage(m.image);
  XFreeGC(m.display, m.gc);
  XCloseDisplay(m.display);
}

void X11Presenter::Present(const TRect& changed) {
  Impl& m = *impl_;
  if (!changed.IsEmpty()) {
    std::lock_guard<std::mutex> canvasHold(m.canvas.Lock());
    std::lock_guard<std::mutex> hold(m.lock);
    m.Convert(changed);
  }
  if (m.pacer) m.pacer->BeforeFrame();
  ++m.framesCounted;
  std::lock_guard<std::mutex> hold(m.lock);
  if (!changed.IsEmpty()) m.Put(changed);
}

void X11Presenter::Repaint(const TRect& area) {
  Impl& m = *impl_;
  {
    std::lock_guard<std::mutex> canvasHold(m.canvas.Lock());
    std::lock_guard<std::mutex> hold(m.lock);
    m.Convert(area);
  }
  std::lock_guard<std::mutex> hold(m.lock);
  m.Put(area);
  if (m.showFrameRate) {
    m.DrawFrameRate();
    XSync(m.display, False);
  }
}

void X11Presenter::ShowFrameRate() {
  Impl& m = *impl_;
  if (!m.showFrameRate) return;
  const int64_t now = m.clock.NowMicroseconds();
  const int32_t frames = m.framesCounted.exchange(0);
  const double seconds = static_cast<double>(now - m.countedSinceUs) / 1e6;
  m.countedSinceUs = now;
  std::lock_guard<std::mutex> hold(m.lock);
  std::snprintf(m.rateText, sizeof m.rateText, "FPS: %.1f ", seconds > 0 ? frames / seconds : 0.0);
  m.DrawFrameRate();
  XFlush(m.display);
}

bool X11Presenter::UsesSharedMemory() const { return impl_->sharedMemory; }

int64_t X11Presenter::RefreshIntervalUs() const { return impl_->pacer ? impl_->pacer->IntervalMicroseconds() : 0; }

}  // namespace pavonix::x11
